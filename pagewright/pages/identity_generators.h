// The webscript generators that show the product identity to page scripts.
// Each takes the dispatcher's word list (dispatcher.h) and adds no newline.
#pragma once

namespace pagewright {

// The model number in decimal.
void gen_modelno(int argc, char** argv);
// argv[2] "wireless": "1" for the Wi-Fi model, else "0";
// "wifi-independant": "1" for the Wi-Fi model with the Wi-Fi independence
// flag set, else "0"; any other word or none: nothing.
void gen_model_info(int argc, char** argv);
// The hidden input "prod_variant": "GW1MD" on a single-modem box, else
// "GW4MD-8MD".
void gen_get_prod_variant(int argc, char** argv);
// The hidden input "spec_prod_variant": "GW1MD", "GW4MD" or "GW8MD" by the
// modem count.
void gen_get_spec_prod_variant(int argc, char** argv);

}  // namespace pagewright
