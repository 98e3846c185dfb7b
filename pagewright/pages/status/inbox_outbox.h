// The inbox and outbox pages.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_get_sms_inbox(int argc, char** argv);
void gen_get_sms_outbox(int argc, char** argv);

}  // namespace pagewright
