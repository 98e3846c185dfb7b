// The broadcast trigger pages.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_sms_trigger_list(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_edit_broadcast_trigger(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_auth_list_broadcast(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
