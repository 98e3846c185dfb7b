/*
 * Splits control-channel lines into words and reads integers from text. parse_records cuts a reply
 * at its bars and hands each part to parse_words, which leaves hexadecimal values undecoded.
 */
#include "bench/modem-sim/wire.h"

#include <charconv>

namespace modem_sim {

std::string Words::get(const std::string& key, const std::string& fallback) const {
  const auto it = values.find(key);
  return it == values.end() ? fallback : it->second;
}

Words parse_words(std::string_view line) {
  Words w;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    if (at >= line.size()) break;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    const std::string_view word = line.substr(at, end - at);
    const std::size_t eq = word.find('=');
    // "=x" has no key and stays a bare word. Just the first "=" splits, so "a=b=c" gives a the
    // value "b=c"; a repeated key keeps its last value.
    if (eq == std::string_view::npos || eq == 0)
      w.bare.emplace_back(word);
    else
      w.values[std::string(word.substr(0, eq))] = std::string(word.substr(eq + 1));
    at = end;
  }
  return w;
}

std::vector<Words> parse_records(std::string_view reply) {
  std::vector<Words> out;
  std::size_t at = 0;
  for (;;) {
    // A bar separates records only with a blank on both sides.
    const std::size_t bar = reply.find(" | ", at);
    const std::string_view part = reply.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at);
    out.push_back(parse_words(part));
    if (bar == std::string_view::npos) break;
    at = bar + 3;
  }
  return out;
}

std::optional<std::int64_t> to_integer(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  // from_chars stops at the first non-digit, so "12x" is caught by the end test and overflow by
  // ec.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace modem_sim
