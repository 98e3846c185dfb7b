// The group pages.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_group_list(int argc, char** argv);
void gen_group(int argc, char** argv);
void gen_group_display(int argc, char** argv);

}  // namespace pagewright
