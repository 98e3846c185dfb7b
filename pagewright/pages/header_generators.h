// The role headers, the access check and the signal and sent-total lines.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_disp_smssend(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_disp_smsinbox(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_disp_smsoutbox(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_check_user_level(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_disp_homepage(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_signal_display(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_totSentMsg(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
