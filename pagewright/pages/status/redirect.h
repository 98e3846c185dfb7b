// Redirect and HTTP access.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_redirect(int argc, char** argv);
void gen_ip_redirect(int argc, char** argv);
void gen_http_access(int argc, char** argv);

}  // namespace pagewright
