// System and product information.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_interface_info(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_product_info(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_system_info(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
