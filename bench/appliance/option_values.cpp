/*
 * Checks one option and its value at a time: the text is parsed strictly, held against that
 * option's range or word list, and answered with nullopt or a complete sentence of refusal. The
 * two parsers return nullopt for text that is not entirely a number, so each range test also
 * covers malformed input.
 */
#include "option_values.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace appliance {
namespace {

std::optional<long> whole_number(std::string_view v) {
  long n = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole text must be consumed: "4x", "+4", " 4", an empty value and a number too large for
  // long are all refused.
  if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size()) return std::nullopt;
  return n;
}

std::optional<double> positive_number(std::string_view v) {
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string s(v);
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  // Written as !(d > 0) rather than d <= 0 so that "nan", which strtod accepts, is refused too.
  if (s.empty() || *end != '\0' || !(d > 0)) return std::nullopt;
  return d;
}

std::string refusal(std::string_view option, std::string_view value, std::string_view accepted) {
  return std::string(option) + " " + std::string(value) + " is not taken: " + std::string(accepted);
}

}  // namespace

std::optional<std::string> refused_value(std::string_view option, std::string_view value) {
  if (option == "--modems") {
    const auto n = whole_number(value);
    if (n && (*n == 1 || *n == 4 || *n == 8)) return std::nullopt;
    return refusal(option, value, "the modems are 1, 4 or 8 (the models GW1-MDM, GW4-MDM, GW8-MDM)");
  }
  if (option == "--port") {
    // The sign is parsed as well, so "-1" gets as far as the range test and fails there.
    const auto n = whole_number(value);
    if (n && *n >= 0 && *n <= 65535) return std::nullopt;
    return refusal(option, value, "the port is 1 to 65535, or 0 for a free one");
  }
  if (option == "--exchange") {
    if (value == "timed" || value == "complete") return std::nullopt;
    return refusal(option, value, "the exchange is timed or complete");
  }
  if (option == "--time-scale") {
    if (positive_number(value)) return std::nullopt;
    return refusal(option, value, "the time scale is a number above 0 (0.05: twenty times faster than life)");
  }
  if (option == "--session-idle" || option == "--session-lifetime") {
    const auto n = whole_number(value);
    if (n && *n >= 1) return std::nullopt;
    return refusal(option, value, "a whole number of seconds, 1 or more");
  }
  if (option == "--client-idle") {
    const auto d = positive_number(value);
    if (d && *d <= 55) return std::nullopt;
    return refusal(option, value, "seconds above 0, at most 55");
  }
  // An option without a rule above passes with whatever value it has.
  return std::nullopt;
}

}  // namespace appliance
