#include "network_lists.h"

namespace pagewright {

void gen_networklist(int, char**) {}
void gen_servicelist(int, char**) {}
void gen_service_type_array(int, char**) {}
void gen_interface(int, char**) {}
void gen_interfacelist(int, char**) {}
void gen_networklist_wointerface(int, char**) {}

}  // namespace pagewright
