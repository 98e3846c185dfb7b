#include "admin_settings_data.h"

#include "file_text.h"
#include "line_reader.h"
#include "network_names.h"

#include <array>
#include <cstdio>
#include <iterator>
#include <limits>

namespace pagewright {
namespace {

constexpr char comment_mark = '#';
constexpr std::string_view blank = " ";
constexpr std::string_view white_space = " \t\n\r\v\f";

constexpr std::array<std::string_view, 12> month_abbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string_view without_newline(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  return line;
}

// Lines of text, each without its newline; a final newline ends the last.
template <typename Line>
std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  for (const std::string_view read : line_reads(text, text.size())) lines.emplace_back(without_newline(read));
  return lines;
}

}  // namespace

std::optional<std::string> read_text_file(const char* path) {
  return read_file_text(path, std::numeric_limits<std::size_t>::max());
}

std::optional<std::string_view> network_name_of_read(std::string_view read) {
  if (read.starts_with(comment_mark)) return std::nullopt;
  read = without_newline(read);
  const std::string_view name = read.substr(0, read.find(blank));
  if (name.empty()) return std::nullopt;
  return name;
}

bool network_shown(std::string_view name, bool second_wan, bool separate_wireless) {
  if (name == wan2_short_network || name == wan2_network) return second_wan;
  if (name == wlan_short_network || name == wlan_network) return separate_wireless;
  return true;
}

std::vector<std::string> admin_network_lines(std::string_view text) { return lines_of<std::string>(text); }

std::vector<std::pair<std::string, std::string>> allowed_network_pairs(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(white_space, at)) != std::string_view::npos) {
    std::size_t end = text.find_first_of(white_space, at);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(at, std::min(end - at, allowed_network_word_max)));
    at = end;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) pairs.emplace_back(words[i], words[i + 1]);
  return pairs;
}

std::vector<std::string_view> email_address_lines(std::string_view text) {
  std::vector<std::string_view> addresses;
  for (const std::string_view line : lines_of<std::string_view>(text))
    if (!line.starts_with(comment_mark)) addresses.push_back(line);
  return addresses;
}

std::string backup_file_name(std::string_view prefix, const std::tm& utc) {
  const std::string_view month = utc.tm_mon >= 0 && utc.tm_mon < int(month_abbreviations.size())
                                     ? month_abbreviations[std::size_t(utc.tm_mon)]
                                     : "???";
  std::array<char, 64> when{};
  std::snprintf(when.data(), when.size(), "%02d%.3s%04lld-%02d-%02d-%02d", utc.tm_mday, month.data(),
                static_cast<long long>(utc.tm_year) + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::string name(prefix);
  name += '-';
  name += when.data();
  name += ".tar";
  return name;
}

}  // namespace pagewright
