// The modem settings and admin tools pages.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_get_cellModem(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_get_adminModem(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
