// Building expected page text from the pages' own fragment formats.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace pagecase
