// The network, service and interface selections.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_networklist(int argc, char** argv);
void gen_servicelist(int argc, char** argv);
void gen_service_type_array(int argc, char** argv);
void gen_interface(int argc, char** argv);
void gen_interfacelist(int argc, char** argv);
void gen_networklist_wointerface(int argc, char** argv);

}  // namespace pagewright
