#include "modem_settings.h"

namespace pagewright {

void gen_get_cellModem(int, char**) {}
void gen_get_adminModem(int, char**) {}

}  // namespace pagewright
