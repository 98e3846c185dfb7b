// appliance-box: runs a command inside the appliance box.
//
//   appliance-box [--host-network] [--var DIR] -- COMMAND [ARG...]
//
// --var DIR copies the tree DIR into the box's /var first.
#include "bench/common/usage.h"
#include "box.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* usage_text = "usage: appliance-box [--host-network] [--var DIR] -- COMMAND [ARG...]\n";

}  // namespace

int main(int argc, char** argv) {
  box::Options options;
  std::string fixture;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--host-network") == 0) {
      options.private_network = false;
    } else if (std::strcmp(argv[i], "--var") == 0 && i + 1 < argc) {
      fixture = argv[++i];
    } else if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    } else if (std::strncmp(argv[i], "--", 2) == 0) {
      return bench::refuse_option("appliance-box", argv[i], usage_text);
    } else {
      break;
    }
  }
  if (i >= argc) return bench::refuse_usage(usage_text);
  if (std::string err = box::enter(options); !err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 3;
  }
  if (std::string err = box::reset(fixture); !err.empty()) {
    std::fprintf(stderr, "appliance-box: %s\n", err.c_str());
    return 3;
  }
  ::execvp(argv[i], argv + i);
  std::perror(argv[i]);
  return 127;
}
