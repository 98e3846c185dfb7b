/*
 * Reads settings text as lines or words and decides which networks, services and aliases in it may
 * be listed. Lines come from a file through SettingsLines or from memory through settings_reads_of
 * and text_lines. The selecting functions then take one line each, mostly splitting it with
 * blank_words, and give nullopt for a line to leave out. Names come back as views into the
 * caller's line, so that text must outlive them.
 */
#include "network_lists_data.h"

#include "line_reader.h"
#include "network_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace pagewright {

namespace {

// The short name of WAN1 that the settings files also use, and the word
// for any network.
constexpr std::string_view wan1_short_network = "WAN1";
constexpr std::string_view any_network = "Any";

}  // namespace

SettingsLines::SettingsLines(const char* path) : file_(std::fopen(path, "r")) {}

SettingsLines::SettingsLines(const char* path, const char* fallback) : SettingsLines(path) {
  // The fallback is tried only when the first path can't be opened. If both fail, file_ stays null
  // and next() reports the end at once.
  if (file_ == nullptr) file_ = std::fopen(fallback, "r");
}

SettingsLines::~SettingsLines() {
  // The check is needed because fclose must not be given a null pointer.
  if (file_ != nullptr) std::fclose(file_);
}

std::optional<std::string_view> SettingsLines::next() {
  if (file_ == nullptr) return std::nullopt;
  buffer_.fill('\0');
  if (std::fgets(buffer_.data(), int(buffer_.size()), file_) == nullptr) return std::nullopt;
  // The view points into buffer_, so the next call overwrites it. It ends at the first zero byte,
  // even if the read went on past it.
  return std::string_view(buffer_.data());
}

std::vector<std::string_view> settings_reads_of(std::string_view text) {
  // One less than the read size, because fgets keeps one place of its buffer for the ending zero.
  std::vector<std::string_view> reads = line_reads(text, settings_line_read - 1);
  // A zero byte ends what a read gives.
  for (std::string_view& read : reads) read = read.substr(0, read.find('\0'));
  return reads;
}

FileWords::FileWords(const char* path) : file_(std::fopen(path, "r")) {}

FileWords::~FileWords() {
  if (file_ != nullptr) std::fclose(file_);
}

std::optional<std::string> FileWords::next() {
  if (file_ == nullptr) return std::nullopt;
  // An int, not a char, so that EOF stays distinct from every byte value and isspace gets a value
  // it accepts.
  int c;
  while ((c = std::getc(file_)) != EOF && std::isspace(c)) {
  }
  if (c == EOF) return std::nullopt;
  std::string word;
  // c already holds the word's first character, so it is added before the next is read. The space
  // that ends the word is consumed; a word ended by EOF is still returned, and the next call gives
  // nullopt.
  do {
    word += char(c);
  } while ((c = std::getc(file_)) != EOF && !std::isspace(c));
  return word;
}

std::string_view without_newline(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  return line;
}

// Only the blank separates words, and runs of blanks count as one. Tabs and newlines stay in the
// word: "a  b\n" gives "a" and "b\n".
std::vector<std::string_view> blank_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    // Must leave before end + 1, which would wrap to 0 for npos, remove nothing and loop forever.
    // A final newline adds no empty line, but "a\n\nb" gives "a", "" and "b".
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool is_reserved_network(std::string_view name) {
  return std::find(reserved_network_names.begin(), reserved_network_names.end(), name) != reserved_network_names.end();
}

NetworkFilter network_filter_of(const char* argument) {
  // Checked first, because a string_view can't be built from a null pointer. Unknown words filter
  // nothing, just like no argument.
  if (argument == nullptr) return NetworkFilter::none;
  const std::string_view word = argument;
  if (word == "host") return NetworkFilter::hosts;
  if (word == "no_any") return NetworkFilter::no_any;
  return NetworkFilter::none;
}

namespace {

bool is_comment(std::string_view line) { return line.starts_with(comment_mark); }

// The size test must come first, since the third word may not exist.
bool is_host(const std::vector<std::string_view>& words) { return words.size() >= 3 && words[2] == host_mask; }

}  // namespace

std::optional<std::string_view> listed_network(std::string_view line, const InterfacePresence& has,
                                               NetworkFilter filter) {
  if (is_comment(line)) return std::nullopt;
  const std::vector<std::string_view> words = blank_words(line);
  if (words.empty()) return std::nullopt;
  const std::string_view name = words[0];
  // Networks of an interface that isn't present are dropped under both their short and full names,
  // before the filter is looked at.
  if (!has.second_wan && (name == wan2_short_network || name == wan2_network)) return std::nullopt;
  if (!has.separate_wlan() && (name == wlan_short_network || name == wlan_network)) return std::nullopt;
  switch (filter) {
    case NetworkFilter::hosts:
      // The interfaces' short names are refused here even when their third word is the host mask.
      if (name == wan1_short_network || name == wan2_short_network || name == wlan_short_network || !is_host(words))
        return std::nullopt;
      break;
    case NetworkFilter::no_any:
      if (name == any_network) return std::nullopt;
      break;
    case NetworkFilter::none:
      break;
  }
  return name;
}

std::optional<std::string_view> user_network(std::string_view line) {
  if (is_comment(line)) return std::nullopt;
  const std::vector<std::string_view> words = blank_words(line);
  // The reverse of the hosts filter: lines with the host mask are left out, as are reserved names
  // and lines with fewer than three words. Interface presence plays no part.
  if (words.size() < 3 || is_reserved_network(words[0]) || is_host(words)) return std::nullopt;
  return words[0];
}

std::optional<std::string_view> listed_service(std::string_view line) {
  if (is_comment(line)) return std::nullopt;
  const std::vector<std::string_view> words = blank_words(line);
  if (words.empty()) return std::nullopt;
  return words[0];
}

std::optional<std::string_view> service_protocol(std::string_view line) {
  // Comment lines are not skipped here, unlike in listed_service: "# a" gives "a".
  const std::vector<std::string_view> words = blank_words(line);
  if (words.size() < 2) return std::nullopt;
  return words[1];
}

std::optional<ListedAlias> listed_alias(std::string_view read, const InterfacePresence& has, unsigned wan_count) {
  const std::string_view line = without_newline(read);
  // These two tests look only at how the line begins, before it is split.
  if (line.starts_with("ra0") && !has.separate_wlan()) return std::nullopt;
  if (line.starts_with("eth2") && wan_count == 1) return std::nullopt;
  std::array<std::string_view, 4> fields;
  std::string_view rest = line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t end = rest.find(alias_separator);
    // The first three fields must each end in a separator, or the line is refused. The fourth runs
    // to the next separator or to the end of the line, and anything after it is ignored.
    if (end == std::string_view::npos && i + 1 < fields.size()) return std::nullopt;
    fields[i] = rest.substr(0, end);
    if (end != std::string_view::npos) rest.remove_prefix(end + 1);
  }
  // The interface name must match in full here. The second field is split off only to reach the
  // third and fourth.
  const std::string_view name = fields[0];
  AliasInterface interface;
  if (name == "eth0")
    interface = AliasInterface::wan1;
  else if (name == "eth1" || name == "br0")
    interface = AliasInterface::lan;
  else if (name == "eth2")
    interface = AliasInterface::wan2;
  else if (name == "ra0")
    interface = AliasInterface::wlan;
  else
    return std::nullopt;
  return ListedAlias{{name, fields[2], fields[3]}, interface};
}

}  // namespace pagewright
