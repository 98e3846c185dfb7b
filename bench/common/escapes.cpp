/*
 * Turns arbitrary bytes into printable ASCII and back. Both readers walk the text with an index
 * and leave each backslash to one shared decoder, differing only in what they do when it refuses.
 * What escape() writes in either style, unescape() turns back into the same bytes.
 */
#include "bench/common/escapes.h"

#include <cstddef>

namespace bench {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the escape starting at text[i] (a backslash) into out; the
// number of characters it took, or 0 when it is not a known escape.
std::size_t decode_one(std::string_view text, std::size_t i, std::string& out) {
  // A zero return also promises that out is untouched, since each case appends only once the whole
  // escape is known to be good; unescape_lenient() relies on that.
  if (i + 1 >= text.size()) return 0;
  switch (text[i + 1]) {
    case '\\':
      out += '\\';
      return 2;
    case 't':
      out += '\t';
      return 2;
    case 'n':
      out += '\n';
      return 2;
    case 'r':
      out += '\r';
      return 2;
    case '0':
      out += '\0';
      return 2;
    case 'x': {
      // Both digits must be there: for "\x4" at the end of the text, i + 3 equals the size and the
      // escape is refused.
      if (i + 3 >= text.size()) return 0;
      const int hi = hex_value(text[i + 2]);
      const int lo = hex_value(text[i + 3]);
      if (hi < 0 || lo < 0) return 0;
      out += static_cast<char>(hi * 16 + lo);
      return 4;
    }
    default:
      return 0;
  }
}

}  // namespace

std::string escape(std::string_view bytes, EscapeStyle style) {
  const bool named = style == EscapeStyle::named_controls;
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    // As a signed char, a byte from 0x80 up would give a negative table index below. Unsigned,
    // 0xE9 gives digits 14 and 9, written "\xe9".
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (named && c == '\n') {
      out += "\\n";
    } else if (named && c == '\r') {
      out += "\\r";
    } else if (named && c == '\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      out += "\\x";
      out += hex_digits[c >> 4];
      out += hex_digits[c & 0xf];
    }
  }
  return out;
}

std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\\') {
      out += text[i++];
      continue;
    }
    const std::size_t taken = decode_one(text, i, out);
    if (taken == 0) return std::nullopt;
    i += taken;
  }
  return out;
}

std::string unescape_lenient(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\\') {
      out += text[i++];
      continue;
    }
    const std::size_t taken = decode_one(text, i, out);
    if (taken == 0) {
      // Only the backslash is copied; the characters after it pass as plain text on the next
      // rounds, so "\q" comes out as "\q".
      out += text[i++];
      continue;
    }
    i += taken;
  }
  return out;
}

}  // namespace bench
