#include "sms_statistics.h"

namespace pagewright {

void gen_sms_stats(int, char**) {}
void gen_get_sms_stats(int, char**) {}
void gen_international_dialing(int, char**) {}

}  // namespace pagewright
