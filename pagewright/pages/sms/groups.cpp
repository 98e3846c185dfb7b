#include "groups.h"

namespace pagewright {

void gen_group_list(int, char**) {}
void gen_group(int, char**) {}
void gen_group_display(int, char**) {}

}  // namespace pagewright
