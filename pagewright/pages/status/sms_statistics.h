// The SMS statistics and signal pages.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_sms_stats(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_get_sms_stats(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_international_dialing(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
