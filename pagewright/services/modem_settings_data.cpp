/*
 * Picks values for display out of settings text. dialout_port walks the service table line by
 * line, counting the lines that match the service name until it reaches the wanted modem's.
 */
#include "modem_settings_data.h"

#include "settings_files.h"

#include <string_view>

namespace pagewright {
namespace {

constexpr std::string_view dialout_service = "telnet-dialout";

// The service name is compared over its first 13 letters.
constexpr std::size_t dialout_service_compared = 13;
constexpr char comment_mark = '#';
constexpr char port_mark = ',';
constexpr std::string_view port_end = " \n";

}  // namespace

std::string_view shown_setting(std::string_view value) { return value.substr(0, modem_setting_shown_max); }

bool modem_status_enabled(std::string_view status) { return status.starts_with(setting_enable); }

std::string dialout_port(std::string_view table, int modem_number) {
  int line_owner = 1;
  while (!table.empty()) {
    const std::size_t newline = table.find('\n');
    const std::string_view line = table.substr(0, newline);
    table.remove_prefix(newline == std::string_view::npos ? table.size() : newline + 1);
    // Comparing 13 letters means "telnet-dialou" is enough, so names such as "telnet-dialout2"
    // match too.
    if (line.starts_with(comment_mark) || !line.starts_with(dialout_service.substr(0, dialout_service_compared)))
      continue;
    // The count moves on for each matching line, whichever modem it belongs to. A modem number
    // below 1 finds no line.
    if (line_owner++ != modem_number) continue;
    const std::size_t mark = line.find(port_mark);
    // A line without a comma still uses up its modem's place; later lines are not tried.
    if (mark == std::string_view::npos) return {};
    const std::string_view rest = line.substr(mark + 1);
    return std::string(rest.substr(0, rest.find_first_of(port_end)));
  }
  return {};
}

}  // namespace pagewright
