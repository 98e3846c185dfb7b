// Small text helpers of the daemon: printf-style formatting checked by the
// compiler, numbers read the way the daemon reads them, a tokenizer over
// views, line reading with a length limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mdmrelay {

// printf into a std::string; the format is checked against the arguments.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

inline bool contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

// A decimal number: leading blanks, an optional sign, then digits; 0
// without digits. Saturates at the int range.
int read_int(std::string_view text);
// Like read_int, but tells whether any digit was there.
std::optional<int> read_int_strict(std::string_view text);
// An unsigned 32-bit decimal (job ids): leading blanks, digits; 0 without;
// saturates at 4294967295.
std::uint32_t read_u32(std::string_view text);
// An integer in the base its prefix gives: decimal, octal with a leading 0,
// hexadecimal with a leading 0x (leading blanks and a sign allowed; the
// first 64 characters read).
long read_prefixed_integer(std::string_view text);

// The text up to its first NUL byte (the daemon's texts are C strings on
// the wire and in files).
std::string_view up_to_nul(std::string_view text);

// The tokens of a text: delimiters before a token are skipped, the token
// runs up to the next delimiter, and that one delimiter is consumed.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> next(std::string_view delimiters);
  // What follows the last consumed delimiter, as it stands; nothing when
  // that is empty or the text is used up.
  std::optional<std::string_view> remainder();
  // Consumes c when the rest begins with it.
  bool skip(char c);

 private:
  std::string_view rest_;
  bool done_ = false;
};

// Splits content into lines of at most max_chars characters, each keeping
// its newline; a longer line goes on in the next piece.
std::vector<std::string_view> line_pieces(std::string_view content, std::size_t max_chars);

// Every occurrence of from replaced by to.
void replace_all(std::string& text, char from, char to);

}  // namespace mdmrelay
