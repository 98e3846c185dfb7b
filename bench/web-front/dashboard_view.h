// The home page's dashboard as its page script reads it (GET
// /data/dashboard): each modem's SIM state, signal, queue and today's sent
// and received messages, and the messages sent and received per modem and
// hour over the last day, as pure functions of the files they come from.
// dashboard_data.cpp is the thin layer that reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web_front {

enum class SignalBars { none = 0, one, two, three, four };
// Bars for a signal value as the modem gave it (0 to 31, 99 unknown):
// none below 2 and for anything that is no such value, then one from 2,
// two from 10, three from 15, four from 20.
SignalBars signal_bars(std::string_view sig_val);

// The value of key in "key=value" lines (the key ends at the first blank
// or "="); nullopt when no line has it.
std::optional<std::string> stats_value(std::string_view text, std::string_view key);

// The SMS server's hourly counts ("queue <modem> <rows>" and
// "hour <modem> <hour start> <sent> <received>" lines); malformed lines and
// modems outside 1 to modems are left out.
struct HourCounts {
  int modem = 0;
  std::int64_t hour = 0;
  std::size_t sent = 0, received = 0;
};
struct ServerCounts {
  std::vector<std::size_t> queue;  // per modem
  std::vector<HourCounts> hours;
};
ServerCounts parse_server_counts(std::string_view file, int modems);

// The load distributor's account of the modems
// ("<index> <free|busy|unknown> ..." lines, index from 0): each modem's
// state, "unknown" for a modem without a line.
std::vector<std::string> modem_states_of(std::string_view file, int modems);

// Jobs waiting for a modem: lines 2 to 4 of the pending-jobs file (low,
// normal, high priority), 0 for a missing or malformed line.
std::size_t jobs_waiting_of(std::string_view job_stats);

struct DashboardInput {
  int modems = 1;
  std::vector<std::optional<std::string>> stats;  // per modem: its statistics file
  std::string server_counts, modem_states, job_stats;
  std::int64_t now = 0;        // seconds since the epoch
  std::int64_t day_start = 0;  // today's local midnight, seconds since the epoch
};
// {"now":..,"waiting":..,"hours":[24 hour starts, oldest first],
//  "modems":[{"modem":1,"sim":"..","signal":"..","bars":0-4,"state":"..",
//  "queue":..,"sentToday":..,"receivedToday":..,"sentTotal":..,
//  "sent":[24],"received":[24]}]}: the last of the 24 hours is the one now.
std::string dashboard_json(const DashboardInput& in);

}  // namespace web_front
