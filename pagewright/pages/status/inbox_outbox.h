// The inbox and outbox pages.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_get_sms_inbox(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_get_sms_outbox(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
