// Readers of a modem's settings as the cellular-modem page shows them: the
// init-file values, the modem status, and the dial-out port of the service
// table. Pure: text in, values out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pagewright {

// Settings values are shown up to this many characters.
inline constexpr std::size_t modem_setting_shown_max = 55;

// value cut to modem_setting_shown_max characters.
std::string_view shown_setting(std::string_view value);

// True when the status value's first six characters are "enable".
bool modem_status_enabled(std::string_view status);

// The dial-out port of a modem (1-based) in the service table's text: the
// lines not beginning with '#' whose service name begins with the first 13
// letters of "telnet-dialout" belong, in order, to modems 1, 2, ...; the
// port is the text after the line's first ',' up to the next blank or the
// end of the line. "" without such a line or text.
std::string dialout_port(std::string_view service_table, int modem_number);

}  // namespace pagewright
