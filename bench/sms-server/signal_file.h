// The signal file "/var/run/sigStrength" the home page shows: the SMS
// server stand-in writes it from the daemons' statistics files. Pure.
//
// Line 1 the first modem's signal strength ("sigVal"), line 2 the messages
// sent by every modem ("smsCount" summed), each with its newline.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sms_server {

inline constexpr const char* signal_file = "/var/run/sigStrength";
// The statistics file of modem index i: this prefix and i.
inline constexpr const char* modem_stats_prefix = "/var/run/sms_stats_modem";

// stats[i] is modem index i's statistics file ("key=value" lines), nullopt
// when it is missing. Without the first modem's file there is nothing to
// show: nullopt (the page then shows its fallbacks).
std::optional<std::string> signal_file_text(const std::vector<std::optional<std::string>>& stats);

}  // namespace sms_server
