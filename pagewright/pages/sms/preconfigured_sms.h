// The pre-configured SMS pages.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_pre_conf_sms(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_edit_pre_conf_sms(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_pop_up_pre_conf_sms(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
