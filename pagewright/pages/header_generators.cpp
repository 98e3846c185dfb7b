#include "header_generators.h"

namespace pagewright {

void gen_disp_smssend(int, char**) {}
void gen_disp_smsinbox(int, char**) {}
void gen_disp_smsoutbox(int, char**) {}
void gen_check_user_level(int, char**) {}
void gen_disp_homepage(int, char**) {}
void gen_signal_display(int, char**) {}
void gen_totSentMsg(int, char**) {}

}  // namespace pagewright
