#include "logs.h"

namespace pagewright {

void gen_logs(int, char**) {}

}  // namespace pagewright
