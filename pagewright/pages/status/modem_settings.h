// The modem settings and admin tools pages.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_get_cellModem(int argc, char** argv);
void gen_get_adminModem(int argc, char** argv);

}  // namespace pagewright
