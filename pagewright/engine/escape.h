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
// NUL bytes are dropped.
#pragma once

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

}  // namespace pagewright
