// The words of the control channel. A request is one line of words
// separated by blanks: a verb, then bare words and key=value words. Values
// that may hold any byte (texts, numbers, patterns) are hexadecimal. A
// reply is one line: "ok" or "error <reason>", then words; a list reply is
// "ok n=<count>" followed by one record per item, each introduced by the
// word "|".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modem_sim {

// Longest request line the simulator accepts, and longest reply line the
// client reads (transcripts are long).
inline constexpr std::size_t kMaxRequestLine = 1u << 20;
inline constexpr std::size_t kMaxReplyLine = 256u << 20;

struct Words {
  std::vector<std::string> bare;              // in order; bare[0] the verb
  std::map<std::string, std::string> values;  // key=value words
  bool has(const std::string& key) const { return values.count(key) != 0; }
  std::string get(const std::string& key, const std::string& fallback = "") const;
};

Words parse_words(std::string_view line);
// Splits a reply at its "|" words: element 0 the head, then the records.
std::vector<Words> parse_records(std::string_view reply);

// A decimal integer, all of the text; nullopt otherwise.
std::optional<std::int64_t> to_integer(std::string_view text);

}  // namespace modem_sim
