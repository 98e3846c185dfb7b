// The network, service and interface selections.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_networklist(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_servicelist(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_service_type_array(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_interface(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_interfacelist(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_networklist_wointerface(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
