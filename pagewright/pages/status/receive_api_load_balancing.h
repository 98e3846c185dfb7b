// The receive-API and load-balancing pages.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_lb_slave_config(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_existing_ips(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_lb_ldjob_stats(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_display_recvapi_state(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
