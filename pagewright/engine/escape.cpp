/*
 * Rewrites outside text byte by byte for the place it is printed in. The two HTML escapers share
 * html_escape and differ only in how they treat quotes, while js_string has its own loop and turns
 * HTML's special characters into \x escapes. Each returns a new string and leaves its input alone.
 */
#include "escape.h"

namespace pagewright {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void append_hex_escape(std::string& out, unsigned char c) {
  out += "\\x";
  // The high four bits pick the first digit and the low four the second, so 0x27 becomes \x27.
  // With c unsigned, the index stays within 0 to 15.
  out += hex_digits[c >> 4];
  out += hex_digits[c & 0x0f];
}

std::string html_escape(std::string_view text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (quotes) out += "&quot;";
        else out += c;
        break;
      case '\'':
        if (quotes) out += "&#39;";
        else out += c;
        break;
      case '\0': break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string html_text(std::string_view text) { return html_escape(text, false); }

std::string html_attr(std::string_view text) { return html_escape(text, true); }

std::string js_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\'':
      case '"':
      case '&':
      case '<':
      case '>': append_hex_escape(out, c); break;
      case '\0': break;
      default:
        if (c < 0x20 || c == 0x7f) {
          append_hex_escape(out, c);
        } else if (c == 0xe2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xa8' || text[i + 2] == '\xa9')) {
          // U+2028 / U+2029 end a line inside a script.
          out += text[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
          // Skips two of the three UTF-8 bytes; the loop's own ++i passes the remaining one.
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace pagewright
