#include "receive_api_load_balancing.h"

namespace pagewright {

void gen_lb_slave_config(int, char**) {}
void gen_existing_ips(int, char**) {}
void gen_lb_ldjob_stats(int, char**) {}
void gen_display_recvapi_state(int, char**) {}

}  // namespace pagewright
