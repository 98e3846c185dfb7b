#include "sms_users.h"

#include "pagewright/constants.h"

#include <cstdio>

namespace pagewright {
namespace {

// Appends the word list to the trace file; skipped when it cannot be opened.
void trace_words(int argc, char** argv) {
  std::FILE* f = std::fopen(sms_users_trace_file, "a");
  if (f == nullptr) return;
  std::fprintf(f, "sms_users\n");
  for (int i = 0; i < argc; ++i) std::fprintf(f, "argv[%d] -  %s\n", i, argv[i]);
  std::fclose(f);
}

}  // namespace

void gen_sms_users(int argc, char** argv) { trace_words(argc, argv); }

}  // namespace pagewright
