// The receive-API and load-balancing pages.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_lb_slave_config(int argc, char** argv);
void gen_existing_ips(int argc, char** argv);
void gen_lb_ldjob_stats(int argc, char** argv);
void gen_display_recvapi_state(int argc, char** argv);

}  // namespace pagewright
