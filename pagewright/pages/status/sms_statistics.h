// The SMS statistics and signal pages.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_sms_stats(int argc, char** argv);
void gen_get_sms_stats(int argc, char** argv);
void gen_international_dialing(int argc, char** argv);

}  // namespace pagewright
