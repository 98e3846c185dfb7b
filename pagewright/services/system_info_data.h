// Readers of the facts the system information pages show: the kernel's
// uptime, memory and interface counters, the firmware version file and the
// product model.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

// Lines of these files are read 255 characters at a time.
inline constexpr std::size_t info_line_read = 256;

// Blank runs squeezed to one blank ("tr -s ' '").
std::string squeeze_blanks(std::string_view text);

// The whole seconds of /proc/uptime's first line: its leading digits up to
// any '.'; 0 without digits.
unsigned long uptime_seconds(std::string_view proc_uptime);

// The "MemTotal:" lines of /proc/meminfo, then its "MemFree:" lines, blank
// runs squeezed, each with its line break.
std::vector<std::string> memory_lines(std::string_view proc_meminfo);

// The words of the first /proc/meminfo line holding "kB)", cut at its first
// '=', split at blanks; none without such a line.
std::vector<std::string> free_block_words(std::string_view proc_meminfo);

// The lines of /proc/net/dev that mention interface anywhere (its name as
// a plain text search), blank runs squeezed, as the page reads them back:
// each line with its line break, a line longer than info_line_read - 1
// characters in parts of that length.
std::vector<std::string> interface_reads(std::string_view proc_net_dev, std::string_view interface);

// The counters of one /proc/net/dev line as the interface rows show them:
// after one leading blank the line begins with 'e' and holds ':'; the name
// is the text before ':', then blank-separated counters. A counter the
// line does not have is empty.
struct InterfaceCounters {
  std::string name;
  std::string bytes_received, packets_received;
  std::string bytes_sent, packets_sent;
};
std::optional<InterfaceCounters> interface_counters(std::string_view read);

// The firmware version of a version-file read that begins with
// "Version :": the first word after those nine characters and one more;
// "0" when it holds no word. nullopt for any other read.
inline constexpr std::string_view version_line_prefix = "Version :";
inline constexpr const char* version_without_line = "0";
inline constexpr const char* version_without_file = "0.0";
std::optional<std::string> version_of_read(std::string_view read);

// The product model shown: the four- or eight-modem model of the model
// string (its first line), else the boot loader's model, where "AUTO" or an
// eight-modem boot-loader model gives the four-modem model on a box whose
// model number is 4 and the eight-modem model on any other.
std::string product_model(std::string_view model_string, std::string_view boot_loader_model, unsigned model_number);

// The clock's local time as the date tool prints it by default in the C
// locale: "Mon Dec 21 04:22:49 UTC 2026".
std::string date_line(const std::tm& local);

}  // namespace pagewright
