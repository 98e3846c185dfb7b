#pragma once
// The escapes of the bench's record, replies, answer and values files:
// printable ASCII as it is, "\\" for a backslash, "\xhh" (lower-case hex)
// for every other byte; the named form also writes "\n", "\r", "\t".
// Reading accepts "\\ \t \n \r \0 \xHH" (either case of hex).

#include <optional>
#include <string>
#include <string_view>

namespace bench {

enum class EscapeStyle {
  hex_only,        // "\\" and "\xhh": the stand-ins' record files
  named_controls,  // also "\n", "\r", "\t": the bench's own records
};

std::string escape(std::string_view bytes, EscapeStyle style = EscapeStyle::named_controls);

// The bytes the escaped text stands for; nothing when it holds an escape
// not listed above or ends in a lone backslash.
std::optional<std::string> unescape(std::string_view text);

// As unescape, but an escape it does not know stays as written (backslash
// and all): for files a person edits by hand.
std::string unescape_lenient(std::string_view text);

}  // namespace bench
