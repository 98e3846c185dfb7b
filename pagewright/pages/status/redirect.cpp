#include "redirect.h"

namespace pagewright {

void gen_redirect(int, char**) {}
void gen_ip_redirect(int, char**) {}
void gen_http_access(int, char**) {}

}  // namespace pagewright
