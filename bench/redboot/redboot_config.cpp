// redboot_config: the boot-loader configuration tool as the pages run it
// ("redboot_config -r -n model_number"), for tests and the demo.
//
// Prints the content of /var/bench/redboot_model byte for byte to standard
// output (so a test decides the answer exactly, newline or not) and exits 0;
// without that file it prints nothing and exits 1. Each call appends its
// arguments, each followed by one blank, and a newline to
// /var/bench/redboot_config.calls.
#include <cstdio>

int main(int argc, char** argv) {
  if (std::FILE* calls = std::fopen("/var/bench/redboot_config.calls", "a")) {
    for (int i = 1; i < argc; ++i) std::fprintf(calls, "%s ", argv[i]);
    std::fprintf(calls, "\n");
    std::fclose(calls);
  }
  std::FILE* model = std::fopen("/var/bench/redboot_model", "rb");
  if (model == nullptr) return 1;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, model)) > 0) std::fwrite(buffer, 1, n, stdout);
  std::fclose(model);
  return 0;
}
