#include "action_triggers.h"

namespace pagewright {

void gen_action_triggers_list(int, char**) {}
void gen_edit_action_trigger(int, char**) {}

}  // namespace pagewright
