// The webscript generators that show the product identity to page scripts.
// Each has the generator form of pagewright/pages/page_context.h and adds
// no newline.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

// The model number in decimal.
void gen_modelno(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
// argv[2] "wireless": "1" for the Wi-Fi model, else "0";
// "wifi-independant": "1" for the Wi-Fi model with the Wi-Fi independence
// flag set, else "0"; any other word or none: nothing.
void gen_model_info(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
// The hidden input "prod_variant": "GW1MD" on a single-modem box, else
// "GW4MD-8MD".
void gen_get_prod_variant(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
// The hidden input "spec_prod_variant": "GW1MD", "GW4MD" or "GW8MD" by the
// modem count.
void gen_get_spec_prod_variant(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
