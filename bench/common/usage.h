#pragma once
// How every bench tool answers an option it does not take: "--help" prints
// the usage on standard output and succeeds; anything else is named on
// standard error, followed by the usage, and ends with exit_usage.

#include <cstdio>
#include <string_view>

namespace bench {

enum ExitCode : int { exit_ok = 0, exit_failure = 1, exit_usage = 2 };

inline int answer_option(const char* program, std::string_view arg, const char* usage_text) {
  if (arg == "--help") {
    std::fputs(usage_text, stdout);
    return exit_ok;
  }
  std::fprintf(stderr, "%s: unknown option or missing value: %.*s\n", program, int(arg.size()), arg.data());
  std::fputs(usage_text, stderr);
  return exit_usage;
}

}  // namespace bench
