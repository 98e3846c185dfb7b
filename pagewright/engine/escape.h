// Escapers for outside text (SMS texts, numbers, names, log lines, request
// words, file contents) printed into a page. Each takes bytes as they are
// and returns text safe in its one context; pick the context the value is
// printed into:
//
//   html_text   element content:             <td>%s</td>
//   html_attr   a quoted attribute value:    value="%s"  or  value='%s'
//   js_string   a JavaScript string literal, '...' or "...", inside an
//               attribute (onclick="f('%s')") or inside a script element
//
// Bytes above 0x7f pass unchanged (pages are sent as they are stored);
// NUL bytes are dropped. Output (output.h) escapes straight into the page
// with the same rules.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pagewright {

// & < > become &amp; &lt; &gt;
std::string html_text(std::string_view text);

// & < > " ' become &amp; &lt; &gt; &quot; &#39;
std::string html_attr(std::string_view text);

// \ becomes \\; ' " & < > become \x27 \x22 \x26 \x3c \x3e (so neither
// the string, the attribute nor a script element can be closed); newline, carriage return
// and tab become \n \r \t, other control bytes \xHH; the line separators
// U+2028 and U+2029 become \u2028 and \u2029. The result holds no character
// that is special to HTML, so it needs no further attribute escaping.
std::string js_string(std::string_view text);

// html_text() of text into into (replacing what it held): a buffer kept
// from row to row builds nothing new.
void html_text_into(std::string& into, std::string_view text);

// --- The rules, one character at a time ---------------------------------------

// What c becomes in HTML text (quotes false) or an attribute (true): a
// view with a null data() when it stays as it is; an empty one when it is
// dropped.
constexpr std::string_view html_replacement(char c, bool quotes) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return quotes ? "&quot;" : std::string_view();
    case '\'':
      return quotes ? "&#39;" : std::string_view();
    case '\0':
      return "";
    default:
      return {};
  }
}

// The bytes html_replacement() changes, by context: bit 1 in HTML text,
// bit 2 in an attribute. A run of bytes without either is copied whole.
inline constexpr unsigned char html_text_change = 1;
inline constexpr unsigned char html_attr_change = 2;
inline constexpr auto html_changes = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if (html_replacement(char(c), false).data() != nullptr) table[std::size_t(c)] |= html_text_change;
    if (html_replacement(char(c), true).data() != nullptr) table[std::size_t(c)] |= html_attr_change;
  }
  return table;
}();

// What each byte becomes, padded to eight bytes so that it is copied in
// one move: html_text_bytes for HTML text, html_attr_bytes in attributes.
struct PaddedReplacement {
  char bytes[8] = {};
  std::size_t length = 1;
};
using PaddedReplacements = std::array<PaddedReplacement, 256>;
constexpr PaddedReplacements padded_replacements(bool quotes) {
  PaddedReplacements table{};
  for (int c = 0; c < 256; ++c) {
    PaddedReplacement& r = table[std::size_t(c)];
    const std::string_view replacement = html_replacement(char(c), quotes);
    if (replacement.data() == nullptr) {
      r.bytes[0] = char(c);
      continue;
    }
    r.length = replacement.size();
    for (std::size_t i = 0; i < replacement.size(); ++i) r.bytes[i] = replacement[i];
  }
  return table;
}
inline constexpr PaddedReplacements html_text_bytes = padded_replacements(false);
inline constexpr PaddedReplacements html_attr_bytes = padded_replacements(true);

namespace escape_detail {
// Sixteen bytes compared at once (the compiler's vector types: SIMD where
// the target has it, plain code elsewhere).
using Bytes16 = unsigned char __attribute__((vector_size(16)));
inline bool any_set(Bytes16 hits) {
  std::uint64_t halves[2];
  __builtin_memcpy(halves, &hits, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}
}  // namespace escape_detail

// The position of the first byte of text that html_replacement() changes
// (text.size() when none): sixteen bytes compared at a time.
inline std::size_t next_html_change(std::string_view text, bool quotes) {
  using namespace escape_detail;
  const unsigned char context = quotes ? html_attr_change : html_text_change;
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
  const auto changes_in = [quotes](const char* bytes) {
    Bytes16 v;
    __builtin_memcpy(&v, bytes, sizeof v);
    auto hits = (v == 0) | (v == '&') | (v == '<') | (v == '>');
    if (quotes) hits |= (v == '"') | (v == '\'');
    return any_set(Bytes16(hits));
  };
  for (; i + sizeof(Bytes16) <= size; i += sizeof(Bytes16))
    if (changes_in(data + i)) break;
  if (i + sizeof(Bytes16) > size && i < size) {
    // The last bytes: the sixteen that end the text when it has them
    // (those before i were already found unchanged), else padded with a
    // byte nothing changes.
    if (size >= sizeof(Bytes16)) {
      if (!changes_in(data + size - sizeof(Bytes16))) return size;
    } else {
      char tail[sizeof(Bytes16)];
      __builtin_memset(tail, 'x', sizeof tail);
      __builtin_memcpy(tail, data + i, size - i);
      if (!changes_in(tail)) return size;
    }
  }
  for (; i < size; ++i)
    if ((html_changes[static_cast<unsigned char>(data[i])] & context) != 0) return i;
  return size;
}

// What the character at text[at] becomes in a JavaScript string: replaced
// false when it stays as it is; else text() replaces the consumed bytes
// (one, or three for U+2028 and U+2029).
struct JsReplacement {
  bool replaced = false;
  std::size_t consumed = 1;
  char bytes[7] = {};
  std::size_t length = 0;
  std::string_view text() const { return {bytes, length}; }
};
JsReplacement js_replacement(std::string_view text, std::size_t at);

// The bytes at which js_replacement() may replace something: every other
// byte stays as it is.
inline constexpr auto js_may_change = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[std::size_t(c)] = true;
  for (const unsigned char c : {'\\', '\'', '"', '&', '<', '>'}) table[c] = true;
  table[0x7f] = true;
  table[0xe2] = true;  // the first byte of U+2028 and U+2029
  return table;
}();

// What each byte but 0xe2 becomes in a JavaScript string (js_replacement()
// for that byte alone), padded to eight bytes so that it is copied in one
// move; 0xe2 may begin U+2028 or U+2029 and is marked to be looked at with
// the bytes after it.
struct PaddedJsReplacement {
  char bytes[8] = {};
  std::uint8_t length = 1;
  bool looks_ahead = false;
};
inline constexpr auto js_padded_bytes = [] {
  constexpr char hex[] = "0123456789abcdef";
  std::array<PaddedJsReplacement, 256> table{};
  for (int c = 0; c < 256; ++c) {
    PaddedJsReplacement& r = table[std::size_t(c)];
    const auto put = [&r](std::string_view text) {
      r.length = std::uint8_t(text.size());
      for (std::size_t i = 0; i < text.size(); ++i) r.bytes[i] = text[i];
    };
    switch (c) {
      case '\\':
        put("\\\\");
        continue;
      case '\n':
        put("\\n");
        continue;
      case '\r':
        put("\\r");
        continue;
      case '\t':
        put("\\t");
        continue;
      case '\0':
        put("");
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7f || c == '\'' || c == '"' || c == '&' || c == '<' || c == '>') {
      const char text[] = {'\\', 'x', hex[c >> 4], hex[c & 0x0f]};
      put(std::string_view(text, sizeof text));
      continue;
    }
    r.bytes[0] = char(c);
    r.looks_ahead = c == 0xe2;
  }
  return table;
}();

// The position of the first byte at or after from that js_may_change
// marks (text.size() when none): sixteen bytes compared at a time.
inline std::size_t next_js_candidate(std::string_view text, std::size_t from) {
  using namespace escape_detail;
  const char* const data = text.data();
  const std::size_t size = text.size();
  const auto candidates_in = [](const char* bytes) {
    Bytes16 v;
    __builtin_memcpy(&v, bytes, sizeof v);
    const auto hits = (v < 0x20) | (v == '\\') | (v == '\'') | (v == '"') | (v == '&') | (v == '<') | (v == '>') |
                      (v == 0x7f) | (v == 0xe2);
    return any_set(Bytes16(hits));
  };
  std::size_t i = from;
  for (; i + sizeof(Bytes16) <= size; i += sizeof(Bytes16))
    if (candidates_in(data + i)) break;
  if (i + sizeof(Bytes16) > size && i < size && size >= sizeof(Bytes16) &&
      !candidates_in(data + size - sizeof(Bytes16)))
    return size;
  for (; i < size; ++i)
    if (js_may_change[static_cast<unsigned char>(data[i])]) return i;
  return size;
}

}  // namespace pagewright
