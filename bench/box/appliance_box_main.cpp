// appliance-box: runs a command inside the appliance box.
//
//   appliance-box [--host-network] [--var DIR] -- COMMAND [ARG...]
//
// --var DIR copies the tree DIR into the box's /var first.
#include "bench/common/options.h"
#include "box.h"

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* usage_text = "usage: appliance-box [--host-network] [--var DIR] -- COMMAND [ARG...]\n";

}  // namespace

int main(int argc, char** argv) {
  box::Options options;
  std::string fixture;
  const bench::Option table[] = {
      bench::flag("--host-network", options.private_network, false),
      bench::text("--var", fixture),
  };
  const bench::OptionsRead read = bench::read_options(argc, argv, table, bench::Operands::after_options);
  if (const auto refused = bench::refusal("appliance-box", read, usage_text)) return *refused;
  const int i = read.next;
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
