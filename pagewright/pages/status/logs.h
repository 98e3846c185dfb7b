// The log viewer.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_logs(int argc, char** argv);

}  // namespace pagewright
