#include "inbox_outbox.h"

namespace pagewright {

void gen_get_sms_inbox(int, char**) {}
void gen_get_sms_outbox(int, char**) {}

}  // namespace pagewright
