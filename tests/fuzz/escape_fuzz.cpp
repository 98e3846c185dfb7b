// Fuzz target of the escapers: whatever the bytes, the escaped text cannot
// open or close markup, an attribute or a script string.
#include "fuzz_target.h"

#include "pagewright/engine/escape.h"

#include <string>

using fuzzing::promise;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::bytes_of(data, size);
  const std::string html = pagewright::html_text(text);
  promise(html.find_first_of("<>") == std::string::npos, "no markup in HTML text");
  const std::string attr = pagewright::html_attr(text);
  promise(attr.find_first_of("<>\"'") == std::string::npos, "nothing that ends an attribute");
  const std::string js = pagewright::js_string(text);
  promise(js.find_first_of("<>\"'&\n\r") == std::string::npos, "nothing that ends a script string");
  promise(js.find('\0') == std::string::npos && attr.find('\0') == std::string::npos, "no zero bytes");
  // A backslash in the result always begins an escape.
  for (std::size_t i = 0; i < js.size(); ++i) {
    if (js[i] != '\\') continue;
    promise(i + 1 < js.size(), "no backslash at the end");
    ++i;
  }
  return 0;
}
