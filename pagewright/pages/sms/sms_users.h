// The SMS users page.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_sms_users(int argc, char** argv);

}  // namespace pagewright
