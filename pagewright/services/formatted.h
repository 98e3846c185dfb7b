// printf into a string, for texts built before they are printed or written.
#pragma once

#include <string>

namespace pagewright {

// The text of format and its arguments, sized to the text; the format is
// checked by the compiler.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pagewright
