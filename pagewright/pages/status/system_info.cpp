#include "system_info.h"

namespace pagewright {

void gen_interface_info(int, char**) {}
void gen_product_info(int, char**) {}
void gen_system_info(int, char**) {}

}  // namespace pagewright
