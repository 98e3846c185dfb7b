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

#include <cstddef>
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
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return quotes ? "&quot;" : std::string_view();
    case '\'': return quotes ? "&#39;" : std::string_view();
    case '\0': return "";
    default: return {};
  }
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

}  // namespace pagewright
