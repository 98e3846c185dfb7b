// Building expected page text from the pages' own fragment formats.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pagecase {

// A printf-style fragment format with its %d and %s places filled in order
// by the given texts; %% stands for one percent sign. Too few or too many
// texts fail the test.
inline std::string fill(std::string_view format, std::initializer_list<std::string> values = {}) {
  std::string out;
  auto value = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      const char c = format[++i];
      if (c == '%') {
        out += '%';
      } else if (value != values.end()) {
        out += *value++;
      } else {
        ADD_FAILURE() << "too few values for " << format;
      }
    } else {
      out += format[i];
    }
  }
  EXPECT_EQ(value, values.end()) << "too many values for " << format;
  return out;
}

// The text of a printf-style format and its arguments, checked by the
// compiler like the pages' own out(); sized to the text, never cut.
inline std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? std::size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// A number as the pages print it.
inline std::string n(long long number) { return std::to_string(number); }

// One record of a result file: the length of the three skipped bytes and
// the body, the three skipped bytes, the body.
inline std::string result_record(std::string_view body, std::string_view skipped = "^|^") {
  return std::to_string(body.size() + 3) + std::string(skipped) + std::string(body);
}

}  // namespace pagecase
