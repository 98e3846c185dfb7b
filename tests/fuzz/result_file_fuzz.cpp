// Fuzz target of the result-file readers (fuzz_target.h).
//
// Beyond not crashing, every input must keep the readers' promises: bodies
// of at most 511 bytes without zero bytes, no more entries than the input
// has bytes, and an end reason once reading stops.
#include "fuzz_target.h"

#include "pagewright/services/result_file.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzzing::promise;

template <typename Reader>
void read_through(Reader& reader, std::size_t input_size, std::size_t entry_limit) {
  std::size_t entries = 0;
  while (const auto entry = reader.next()) {
    promise(entry->size() <= entry_limit, "entry within its limit");
    promise(entry->find('\0') == std::string::npos, "entry text without zero bytes");
    promise(++entries <= input_size, "no more entries than bytes");
  }
  promise(reader.end() != pagewright::ReadEnd::reading, "an end reason");
  promise(!reader.next(), "nothing after the end");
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
