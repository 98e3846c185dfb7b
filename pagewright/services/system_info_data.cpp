#include "system_info_data.h"

#include "network_lists_data.h"

#include "product_identity.h"

#include "common-corvane/parsing/appliance_paths.h"

#include <cctype>

namespace pagewright {
namespace {

constexpr std::string_view memory_total = "MemTotal:";
constexpr std::string_view memory_free = "MemFree:";
// The memory lines the free-blocks value is taken from hold this text.
constexpr std::string_view free_block_mark = "kB)";
// Model number of a four-modem box in the product identity.
constexpr unsigned four_modem_model_number = 4;

// The words of text separated by white space.
std::vector<std::string_view> space_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const std::size_t begin = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at > begin) words.push_back(text.substr(begin, at - begin));
  }
  return words;
}

// The lines of text each with its line break (a last line without one as
// it is).
std::vector<std::string_view> lines_with_breaks(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

}  // namespace

std::string squeeze_blanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

unsigned long uptime_seconds(std::string_view proc_uptime) {
  unsigned long seconds = 0;
  for (const char c : proc_uptime) {
    if (c < '0' || c > '9') break;
    seconds = seconds * 10 + unsigned(c - '0');
  }
  return seconds;
}

std::vector<std::string> memory_lines(std::string_view proc_meminfo) {
  const std::string squeezed = squeeze_blanks(proc_meminfo);
  std::vector<std::string> out;
  for (const std::string_view prefix : {memory_total, memory_free})
    for (const std::string_view line : lines_with_breaks(squeezed))
      if (line.starts_with(prefix)) out.emplace_back(line);
  return out;
}

std::vector<std::string> free_block_words(std::string_view proc_meminfo) {
  for (const std::string_view line : text_lines(proc_meminfo)) {
    if (line.find(free_block_mark) == std::string_view::npos) continue;
    std::vector<std::string> out;
    for (const std::string_view word : blank_words(line.substr(0, line.find('=')))) out.emplace_back(word);
    return out;
  }
  return {};
}

std::vector<std::string> interface_reads(std::string_view proc_net_dev, std::string_view interface) {
  std::vector<std::string> out;
  const std::string squeezed = squeeze_blanks(proc_net_dev);
  for (std::string_view line : lines_with_breaks(squeezed)) {
    if (line.find(interface) == std::string_view::npos) continue;
    while (line.size() > info_line_read - 1) {
      out.emplace_back(line.substr(0, info_line_read - 1));
      line.remove_prefix(info_line_read - 1);
    }
    if (!line.empty()) out.emplace_back(line);
  }
  return out;
}

std::optional<InterfaceCounters> interface_counters(std::string_view read) {
  std::string_view line = without_newline(read);
  if (line.starts_with(' ')) line.remove_prefix(1);
  const std::size_t colon = line.find(':');
  if (!line.starts_with('e') || colon == std::string_view::npos) return std::nullopt;
  InterfaceCounters c;
  c.name.assign(line.substr(0, colon));
  const std::vector<std::string_view> counters = blank_words(line.substr(colon + 1));
  const auto counter = [&](std::size_t number) {
    return number <= counters.size() ? std::string(counters[number - 1]) : std::string();
  };
  c.bytes_received = counter(1);
  c.packets_received = counter(2);
  c.bytes_sent = counter(9);
  c.packets_sent = counter(10);
  return c;
}

std::optional<std::string> version_of_read(std::string_view read) {
  if (!read.starts_with(version_line_prefix)) return std::nullopt;
  const std::size_t skipped = version_line_prefix.size() + 1;
  const std::vector<std::string_view> words =
      space_words(read.size() > skipped ? read.substr(skipped) : std::string_view());
  return words.empty() ? std::string(version_without_line) : std::string(words.front());
}

std::string product_model(std::string_view model_string, std::string_view boot_loader_model, unsigned model_number) {
  for (const std::string_view known : {corvane::model_four_modems, corvane::model_eight_modems})
    if (model_string.starts_with(known)) return std::string(known);
  if (boot_loader_model == boot_loader_auto || boot_loader_model.starts_with(corvane::model_eight_modems))
    return std::string(model_number == four_modem_model_number ? corvane::model_four_modems
                                                               : corvane::model_eight_modems);
  return std::string(boot_loader_model);
}

std::string date_line(const std::tm& local) {
  char text[128];
  const std::size_t n = std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Z %Y", &local);
  return std::string(text, n);
}

}  // namespace pagewright
