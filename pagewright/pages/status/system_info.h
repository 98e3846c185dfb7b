// System and product information.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_interface_info(int argc, char** argv);
void gen_product_info(int argc, char** argv);
void gen_system_info(int argc, char** argv);

}  // namespace pagewright
