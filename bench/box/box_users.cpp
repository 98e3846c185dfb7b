/*
 * Tells a real root from a namespace's by the first uid_map line, whose count must exceed web_uid.
 */
#include "box_users.h"

#include <unistd.h>
#include <fstream>

namespace box {

bool can_switch_users() {
  if (::geteuid() != 0) return false;
  std::ifstream in("/proc/self/uid_map");
  unsigned long inside = 1, outside = 1, count = 0;
  in >> inside >> outside >> count;
  return inside == 0 && outside == 0 && count >= web_uid + 1;
}

}  // namespace box
