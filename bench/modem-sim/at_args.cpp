/*
 * Helpers that cut an AT command's parameter text into pieces and read each piece. split_args
 * leaves quotes and blanks in place, so a piece still has to go through unquote or parse_int.
 */
#include "bench/modem-sim/at_args.h"

#include <cctype>
#include <charconv>

namespace modem_sim {

std::string upper(std::string_view s) {
  std::string out(s);
  // The cast matters: toupper is undefined for a negative char other than EOF.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::optional<int> parse_int(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The end check refuses "12a" and "1 2"; ec refuses values outside int. A leading '-' is read, a
  // leading '+' is not.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::vector<std::string> split_args(std::string_view args) {
  // Starts with one empty piece, so empty args give one empty parameter and "1,,3" gives three.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (const char c : args) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      out.emplace_back();
      continue;
    }
    out.back().push_back(c);
  }
  return out;
}

std::string unquote(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // The size check keeps a lone quote from counting as both ends. Blanks inside the quotes stay.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return std::string(s.substr(1, s.size() - 2));
  return std::string(s);
}

}  // namespace modem_sim
