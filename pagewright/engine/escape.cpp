#include "escape.h"

#include <cstdint>
#include <cstring>

namespace pagewright {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

JsReplacement replaced_by(std::string_view text, std::size_t consumed = 1) {
  JsReplacement r;
  r.replaced = true;
  r.consumed = consumed;
  r.length = text.size();
  std::memcpy(r.bytes, text.data(), text.size());
  return r;
}

JsReplacement hex_escape(unsigned char c) {
  const char text[] = {'\\', 'x', hex_digits[c >> 4], hex_digits[c & 0x0f]};
  return replaced_by(std::string_view(text, sizeof text));
}

// Appends text escaped to out: the length is counted first, so out grows
// once and is filled in place.
void html_escape_into(std::string& out, std::string_view text, bool quotes) {
  const std::size_t first = next_html_change(text, quotes);
  if (first == text.size()) {  // the common case: nothing to change
    out.append(text.data(), text.size());
    return;
  }
  const PaddedReplacements& replacements = quotes ? html_attr_bytes : html_text_bytes;
  constexpr std::size_t widest = sizeof(PaddedReplacement::bytes);
  std::size_t length = text.size();
  for (std::string_view rest = text;;) {
    const std::size_t run = next_html_change(rest, quotes);
    if (run == rest.size()) break;
    length += replacements[static_cast<unsigned char>(rest[run])].length - 1;
    rest.remove_prefix(run + 1);
  }
  const std::size_t start = out.size();
  // Room for the last padded copy; cut to the length at the end.
  out.resize(start + length + widest);
  char* at = out.data() + start;
  for (std::string_view rest = text;;) {
    const std::size_t run = next_html_change(rest, quotes);
    if (run > 0) std::memcpy(at, rest.data(), run);
    at += run;
    if (run == rest.size()) break;
    const PaddedReplacement& r = replacements[static_cast<unsigned char>(rest[run])];
    std::memcpy(at, r.bytes, widest);
    at += r.length;
    rest.remove_prefix(run + 1);
  }
  out.resize(start + length);
}

}  // namespace

JsReplacement js_replacement(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  switch (c) {
    case '\\':
      return replaced_by("\\\\");
    case '\n':
      return replaced_by("\\n");
    case '\r':
      return replaced_by("\\r");
    case '\t':
      return replaced_by("\\t");
    case '\'':
    case '"':
    case '&':
    case '<':
    case '>':
      return hex_escape(c);
    case '\0':
      return replaced_by("");
    default:
      break;
  }
  if (c < 0x20 || c == 0x7f) return hex_escape(c);
  if (c == 0xe2 && at + 2 < text.size() && text[at + 1] == '\x80' && (text[at + 2] == '\xa8' || text[at + 2] == '\xa9'))
    // U+2028 / U+2029 end a line inside a script.
    return replaced_by(text[at + 2] == '\xa8' ? "\\u2028" : "\\u2029", 3);
  return {};
}

std::string html_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  html_escape_into(out, text, false);
  return out;
}

std::string html_attr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  html_escape_into(out, text, true);
  return out;
}

void html_text_into(std::string& into, std::string_view text) {
  into.clear();
  html_escape_into(into, text, false);
}

std::string js_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!js_may_change[static_cast<unsigned char>(text[i])]) continue;
    const JsReplacement r = js_replacement(text, i);
    if (!r.replaced) continue;
    out.append(text, run, i - run);
    out.append(r.text());
    i += r.consumed - 1;
    run = i + 1;
  }
  out.append(text, run);
  return out;
}

}  // namespace pagewright
