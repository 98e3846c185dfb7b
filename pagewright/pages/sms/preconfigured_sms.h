// The pre-configured SMS pages.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_pre_conf_sms(int argc, char** argv);
void gen_edit_pre_conf_sms(int argc, char** argv);
void gen_pop_up_pre_conf_sms(int argc, char** argv);

}  // namespace pagewright
