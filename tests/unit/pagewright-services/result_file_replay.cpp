// Fuzz target of the result-file readers. Built here as an ordinary program
// that replays every file of the corpus directories given as arguments;
// linked with a fuzzing engine, LLVMFuzzerTestOneInput is its entry point.
//
// Beyond not crashing, every input must keep the readers' promises: bodies
// of at most 511 bytes without zero bytes, no more entries than the input
// has bytes, and an end reason once reading stops.
#include "pagewright/services/result_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

void check(bool ok, const char* promise) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

template <typename Reader>
void read_through(Reader& reader, std::size_t input_size, std::size_t entry_limit) {
  std::size_t entries = 0;
  while (const auto entry = reader.next()) {
    check(entry->size() <= entry_limit, "entry within its limit");
    check(entry->find('\0') == std::string::npos, "entry text without zero bytes");
    check(++entries <= input_size, "no more entries than bytes");
  }
  check(reader.end() != pagewright::ReadEnd::reading, "an end reason");
  check(!reader.next(), "nothing after the end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    pagewright::TextSource source(bytes);
    pagewright::RecordReader reader(source);
    read_through(reader, size, pagewright::result_body_limit);
  }
  {
    pagewright::TextSource source(bytes);
    pagewright::LineReader reader(source);
    read_through(reader, size, pagewright::group_line_limit);
  }
  return 0;
}

#ifndef GW_FUZZING_ENGINE
int main(int argc, char** argv) {
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      const std::string input = content.str();
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
      ++replayed;
    }
  }
  std::printf("replayed %d inputs\n", replayed);
  return replayed > 0 ? 0 : 1;
}
#endif
