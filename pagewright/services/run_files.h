// Run files that both pages and services read: who the user is, and the
// statistics each modem daemon keeps.
#pragma once

#include <string_view>

namespace pagewright {

// The user id file: the numeric user id is the value of its key "id".
inline constexpr const char* user_id_file = "/var/run/user_id";
inline constexpr const char* user_id_key = "id";

// The session user file: lines of at most 49 characters, among them
// "RADDR=<client address>" and "username=<name>".
inline constexpr const char* session_user_file = "/var/run/tmp_ses_file";

// "/var/run/sms_stats_modem<modem number - 1>", written by the modem's daemon.
inline constexpr std::string_view statistics_file_prefix = "/var/run/sms_stats_modem";

}  // namespace pagewright
