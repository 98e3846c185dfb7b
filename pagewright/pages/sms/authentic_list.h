// The authentic list pages.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_auth_users_list(int argc, char** argv);
void gen_pop_auth_list(int argc, char** argv);

}  // namespace pagewright
