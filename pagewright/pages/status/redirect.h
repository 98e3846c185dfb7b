// Redirect and HTTP access.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_redirect(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_ip_redirect(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_http_access(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
