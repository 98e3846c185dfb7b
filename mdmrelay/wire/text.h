// Small text helpers of the daemon: printf-style formatting checked by the
// compiler, numbers read the way the daemon reads them, a strtok-like
// tokenizer over views, line reading with a length limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mdmrelay {

// printf into a std::string; the format is checked against the arguments.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

inline bool contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// The daemon reads a decimal number as atoi does: leading blanks, an
// optional sign, then digits; 0 without digits. Saturates at the int range.
int read_int(std::string_view text);
// Like read_int, but tells whether any digit was there.
std::optional<int> read_int_strict(std::string_view text);
// An unsigned 32-bit decimal (job ids): leading blanks, digits; 0 without;
// saturates at 4294967295.
std::uint32_t read_u32(std::string_view text);
// An integer whose base follows its prefix, as strtol with base 0 reads it:
// decimal, octal with a leading 0, hexadecimal with a leading 0x.
long read_c_integer(std::string_view text);

// The text up to its first NUL byte (the daemon's texts are C strings on
// the wire and in files).
std::string_view up_to_nul(std::string_view text);

// Tokens as strtok gives them: skip delimiters, take up to the next one,
// consume that one delimiter.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> next(std::string_view delimiters);
  // What follows the last consumed delimiter (strtok with no delimiters).
  std::optional<std::string_view> remainder();
  // Consumes c when the rest begins with it.
  bool skip(char c);

 private:
  std::string_view rest_;
  bool done_ = false;
};

// Splits content as repeated fgets with a buffer of max_chars + 1 bytes
// would: each line keeps its newline; longer lines come in pieces.
std::vector<std::string_view> fgets_lines(std::string_view content, std::size_t max_chars);

// Every occurrence of from replaced by to.
void replace_all(std::string& text, char from, char to);

}  // namespace mdmrelay
