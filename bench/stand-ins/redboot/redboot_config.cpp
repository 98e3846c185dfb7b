// redboot_config: the boot-loader configuration tool as the pages run it,
// for tests and the demo.
//
//   redboot_config -s      the whole configuration, key=value lines: prints
//                          /var/bench/redboot_settings byte for byte
//   any other arguments    the model ("-r -n model_number"): prints
//                          /var/bench/redboot_model byte for byte
//
// A test decides each answer exactly (newline or not) by writing its file;
// without the file nothing is printed and the status is 1, else 0. Each call
// appends its arguments, each followed by one blank, and a newline to
// /var/bench/redboot_config.calls, or to the file REDBOOT_CONFIG_CALLS
// names when it is set ("" records nothing: the page benchmark, since the
// appliance's tool keeps no such record).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "bench/common/usage.h"

namespace {

constexpr const char* calls_file = "/var/bench/redboot_config.calls";
constexpr const char* calls_file_variable = "REDBOOT_CONFIG_CALLS";
constexpr const char* settings_file = "/var/bench/redboot_settings";
constexpr const char* model_file = "/var/bench/redboot_model";

int print_file(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return 1;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, n, stdout);
  std::fclose(in);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The pages' own arguments are all taken (see above), "--help" alone is
  // this stand-in's.
  if (bench::asks_for_help(argc, argv))
    return bench::show_help(
        "usage: redboot_config -s | redboot_config ARG...\n"
        "  prints /var/bench/redboot_settings (-s) or /var/bench/redboot_model\n");
  const char* named = std::getenv(calls_file_variable);
  const char* record = named != nullptr ? named : calls_file;
  if (std::FILE* calls = *record != '\0' ? std::fopen(record, "a") : nullptr) {
    for (int i = 1; i < argc; ++i) std::fprintf(calls, "%s ", argv[i]);
    std::fprintf(calls, "\n");
    std::fclose(calls);
  }
  const bool show_settings = argc == 2 && std::strcmp(argv[1], "-s") == 0;
  return print_file(show_settings ? settings_file : model_file);
}
