// The role headers, the access check and the signal and sent-total lines.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_disp_smssend(int argc, char** argv);
void gen_disp_smsinbox(int argc, char** argv);
void gen_disp_smsoutbox(int argc, char** argv);
void gen_check_user_level(int argc, char** argv);
void gen_disp_homepage(int argc, char** argv);
void gen_signal_display(int argc, char** argv);
void gen_totSentMsg(int argc, char** argv);

}  // namespace pagewright
