#pragma once
// How every bench tool answers for its options: "tool --help" prints the
// usage on standard output and succeeds; an option it does not take (or
// one without its value) prints the usage on standard error and ends with
// exit_usage, naming the option where the tool knows it.

#include <cstdio>
#include <string_view>

namespace bench {

enum ExitCode : int { exit_ok = 0, exit_failure = 1, exit_usage = 2 };

inline bool asks_for_help(int argc, char** argv) { return argc == 2 && std::string_view(argv[1]) == "--help"; }

inline int show_help(const char* usage_text) {
  std::fputs(usage_text, stdout);
  return exit_ok;
}

inline int refuse_usage(const char* usage_text) {
  std::fputs(usage_text, stderr);
  return exit_usage;
}

inline int refuse_option(const char* program, std::string_view arg, const char* usage_text) {
  if (arg == "--help") return show_help(usage_text);
  std::fprintf(stderr, "%s: unknown option or missing value: %.*s\n", program, int(arg.size()), arg.data());
  return refuse_usage(usage_text);
}

}  // namespace bench
