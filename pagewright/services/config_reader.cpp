#include "config_reader.h"

#include "line_reader.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace pagewright {
namespace {

constexpr const char* boa_config_upgrade = "/var/upgrade/config/boa.conf";
constexpr const char* boa_config = "/var/config/boa.conf";
constexpr std::string_view boa_port_prefix = "Port ";
constexpr const char* default_web_port = "80";

// Not copyable, because a copy would close the same FILE twice. Test the object before calling
// next, since fgets needs an open file.
class ConfigFile {
 public:
  explicit ConfigFile(const char* path) : f_(std::fopen(path, "r")) {}
  // Opens path when no file is open.
  void open(const char* path) {
    if (f_ == nullptr) f_ = std::fopen(path, "r");
  }
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;
  ~ConfigFile() {
    if (f_ != nullptr) std::fclose(f_);
  }
  explicit operator bool() const { return f_ != nullptr; }

  // The next read of at most config_read_size - 1 characters (fgets).
  bool next(std::string_view& chunk) {
    chunk_.fill('\0');
    if (std::fgets(chunk_.data(), int(chunk_.size()), f_) == nullptr) return false;
    chunk = std::string_view(chunk_.data());
    return true;
  }

 private:
  std::FILE* f_;
  std::array<char, config_read_size> chunk_{};
};

std::string_view cut_at_newline(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace

std::optional<std::string_view> config_line_value(std::string_view chunk, std::string_view key) {
  if (!chunk.starts_with(key) || chunk.size() <= key.size() || chunk[key.size()] != '=') return std::nullopt;
  return cut_at_newline(chunk.substr(key.size() + 1));
}

int read_config(const char* path, std::string_view key, std::string& value) {
  ConfigFile file(path);
  if (!file) return 0;
  std::string_view chunk;
  while (file.next(chunk)) {
    if (const auto found = config_line_value(chunk, key)) {
      value.assign(*found);
      return 1;
    }
  }
  return 0;
}

std::optional<std::string_view> config_value_of(std::string_view text, std::string_view key) {
  // The reads of the file reader; a zero byte ends what a read gives.
  for (const std::string_view read : line_reads(text, config_read_size - 1))
    if (const auto found = config_line_value(read.substr(0, read.find('\0')), key)) return found;
  return std::nullopt;
}

std::optional<std::string_view> web_port_line(std::string_view chunk) {
  if (!chunk.starts_with(boa_port_prefix)) return std::nullopt;
  const std::string_view line = cut_at_newline(chunk);
  // "Port 8080" has its blank at index 4, so the text from index 5, "8080", is kept.
  return line.substr(line.find(' ') + 1).substr(0, web_port_max);
}

std::string web_server_port() {
  ConfigFile file(boa_config_upgrade);
  if (!file) file.open(boa_config);
  if (file) {
    std::string_view chunk;
    while (file.next(chunk)) {
      if (const auto found = web_port_line(chunk)) return std::string(*found);
    }
  }
  return default_web_port;
}

}  // namespace pagewright
