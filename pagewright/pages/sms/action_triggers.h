// The action trigger pages.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_action_triggers_list(int argc, char** argv);
void gen_edit_action_trigger(int argc, char** argv);

}  // namespace pagewright
