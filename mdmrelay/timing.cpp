#include "mdmrelay/timing.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace mdmrelay {

bool parse_time_scale(std::string_view text, double& scale) {
  if (text.empty() || text.size() > 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return false;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(copy.c_str(), &end);
  if (errno != 0 || end != copy.c_str() + copy.size()) return false;
  if (!std::isfinite(v) || v <= 0) return false;
  scale = v;
  return true;
}

TimeTable TimeTable::from_environment(std::string* complaint) {
  const char* value = std::getenv(time_scale_variable);
  if (value == nullptr) return TimeTable(1.0);
  double scale = 1.0;
  if (!parse_time_scale(value, scale)) {
    if (complaint != nullptr)
      *complaint =
          std::string(time_scale_variable) + "=\"" + value + "\" is not a positive decimal; the time scale stays 1";
    return TimeTable(1.0);
  }
  return TimeTable(scale);
}

double TimeTable::seconds(Delay d) const { return delay_table[static_cast<std::size_t>(d)].seconds * scale_; }

std::chrono::microseconds TimeTable::duration(Delay d) const {
  const double us = seconds(d) * 1e6;
  // A scale so small that a delay rounds to nothing still waits a little,
  // so that no wait becomes a busy loop; an absurdly large one is capped.
  if (us < 1000.0) return std::chrono::microseconds(1000);
  if (us > 1e15) return std::chrono::microseconds(static_cast<long long>(1e15));
  return std::chrono::microseconds(static_cast<long long>(us));
}

}  // namespace mdmrelay
