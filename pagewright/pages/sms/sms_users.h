// The SMS users page.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_sms_users(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
