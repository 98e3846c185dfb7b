// The authentic list pages.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_auth_users_list(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_pop_auth_list(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
