#include "authentic_list.h"

namespace pagewright {

void gen_auth_users_list(int, char**) {}
void gen_pop_auth_list(int, char**) {}

}  // namespace pagewright
