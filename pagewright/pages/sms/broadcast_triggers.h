// The broadcast trigger pages.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_sms_trigger_list(int argc, char** argv);
void gen_edit_broadcast_trigger(int argc, char** argv);
void gen_auth_list_broadcast(int argc, char** argv);

}  // namespace pagewright
