// The counter files the home and statistics pages read, which the SMS
// server stand-in keeps: their contents as pure functions.
//
// The signal file "/var/run/sigStrength": line 1 the first modem's signal
// strength ("sigVal" of its statistics file), line 2 the messages sent by
// every modem ("smsCount" summed), each with its newline.
// "/var/Inbox/inbox_count": one 4-byte signed count in machine byte order
// per modem, in modem order. "/var/Inbox/smsinbox.dat" and
// "/var/Outbox/smsoutbox_new.dat": the count of the inbox and of the
// outbox as one such number. "/var/run/outbox_count": the outbox count as
// decimal text. "/var/run/sms_hours": the dashboard's counts (below).
#pragma once

#include "store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sms_server {

inline constexpr const char* signal_file = "/var/run/sigStrength";
inline constexpr const char* inbox_count_file = "/var/Inbox/inbox_count";
inline constexpr const char* inbox_total_file = "/var/Inbox/smsinbox.dat";
inline constexpr const char* outbox_total_file = "/var/Outbox/smsoutbox_new.dat";
inline constexpr const char* outbox_count_file = "/var/run/outbox_count";
inline constexpr const char* hours_file = "/var/run/sms_hours";
// The statistics file of modem index i: this prefix and i.
inline constexpr const char* modem_stats_prefix = "/var/run/sms_stats_modem";

// stats[i] is modem index i's statistics file ("key=value" lines), nullopt
// when it is missing. Without the first modem's file there is nothing to
// show: nullopt (the page then shows its fallbacks).
std::optional<std::string> signal_file_text(const std::vector<std::optional<std::string>>& stats);

// Counts as 4-byte signed numbers in machine byte order, one after the
// other (a count beyond the range stays at its largest value).
std::string count_records(const std::vector<std::size_t>& counts);

// The dashboard's counts: a line "queue <modem> <rows>" per modem (outbox
// rows a modem took without a result yet), then a line
// "hour <modem> <hour start, seconds since the epoch> <sent> <received>"
// per modem and hour that has any.
std::string hours_file_text(const std::vector<std::size_t>& at_modem, const std::vector<HourCount>& hours);

// The process ids of a pid file's records that are not 0, in record order.
std::vector<unsigned> daemon_pids(std::string_view pid_file);

}  // namespace sms_server
