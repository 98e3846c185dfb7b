// The group pages.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_group_list(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_group(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_group_display(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
