#include "preconfigured_sms.h"

namespace pagewright {

void gen_pre_conf_sms(int, char**) {}
void gen_edit_pre_conf_sms(int, char**) {}
void gen_pop_up_pre_conf_sms(int, char**) {}

}  // namespace pagewright
