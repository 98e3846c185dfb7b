// appliance-box: runs a command inside the appliance box.
//
//   appliance-box [--host-network] [--var DIR] -- COMMAND [ARG...]
//
// --var DIR copies the tree DIR into the box's /var first.
#include "box.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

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
    } else {
      break;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: appliance-box [--host-network] [--var DIR] -- COMMAND [ARG...]\n");
    return 2;
  }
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
