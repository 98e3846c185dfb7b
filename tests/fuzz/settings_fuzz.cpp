// Fuzz target of the settings readers: the key=value line rule, the web
// server's Port line, the support library's key-value reader on a whole
// file, and the field splitter. The input is a key, a zero byte, the text.
#include "fuzz_target.h"

#include "common-corvane/parsing/parsing.h"
#include "pagewright/services/config_reader.h"

#include <sys/mman.h>
#include <unistd.h>
#include <array>
#include <cstring>
#include <string>

using fuzzing::promise;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [key, text] = fuzzing::split_at_zero(fuzzing::bytes_of(data, size));

  // One read of a settings file is at most 255 characters.
  const std::string_view chunk = text.substr(0, pagewright::config_read_size - 1);
  if (const auto value = pagewright::config_line_value(chunk, key)) {
    promise(value->find('\n') == std::string_view::npos, "a value ends at its newline");
    promise(value->size() < chunk.size(), "a value lies inside its line");
  }
  if (const auto port = pagewright::web_port_line(chunk))
    promise(port->size() <= pagewright::web_port_max, "the port text within its buffer");

  // The key-value reader on the text as a whole file.
  const int fd = ::memfd_create("settings", MFD_CLOEXEC);
  if (fd >= 0) {
    if (text.empty() || ::write(fd, text.data(), text.size()) == ssize_t(text.size())) {
      const std::string path = "/proc/self/fd/" + std::to_string(fd);
      const std::string key_text(key.substr(0, key.find('\0')));
      std::array<char, 64> dest{};
      dest.back() = 'X';
      const int found = corvane::read_key_value(path.c_str(), key_text.c_str(), dest.data(), int(dest.size() - 1));
      promise(dest.back() == 'X', "the reader stays inside its destination");
      if (found == corvane::kv_found) promise(std::strlen(dest.data()) < dest.size() - 1, "a terminated value");
    }
    ::close(fd);
  }

  // The field splitter over the text, with the key as the separator.
  std::string sep(key.substr(0, key.find('\0')));
  if (sep.empty()) sep = "^|^";
  std::string cut(text);
  cut.push_back('\0');
  std::size_t fields = 0;
  char* saved = nullptr;
  for (char* f = corvane::split_field_r(cut.data(), sep.c_str(), &saved); f != nullptr;
       f = corvane::split_field_r(nullptr, sep.c_str(), &saved)) {
    promise(f >= cut.data() && f < cut.data() + cut.size(), "a field inside the text");
    promise(++fields <= text.size() + 1, "no more fields than bytes");
  }
  return 0;
}
