// The action trigger pages.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_action_triggers_list(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_edit_action_trigger(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
