#include "broadcast_triggers.h"

namespace pagewright {

void gen_sms_trigger_list(int, char**) {}
void gen_edit_broadcast_trigger(int, char**) {}
void gen_auth_list_broadcast(int, char**) {}

}  // namespace pagewright
