// Sends as the SMS server queues them: one number is a direct message, more
// (or a group) a job file; either goes to the load distributor with the
// modem asked for and its priority. Used by the send request and by the
// broadcast triggers.
#pragma once

#include "shares.h"
#include "store.h"

#include "bench/stand-ins/load-distributor/job_link.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sms_server {

inline constexpr const char* job_dir = "/var/spool/sms";

struct SendOrder {
  int modem = 0;     // 0 any, else 1 to 8
  int encoding = 0;  // as the daemons send: 0, 1, or 2 (four hex digits of UCS-2 a character)
  std::string text;
  std::vector<std::string> numbers;
  std::string user = "admin";  // the outbox's sender
  load_distributor::Priority priority = load_distributor::Priority::normal;
  bool direct = false;  // one number sent as a direct message, not a job file
};

// The members of group appended to numbers; "" or an error naming the cause
// (no such group, or a group without members).
std::string add_group_members(Store& store, const std::string& group, std::vector<std::string>& numbers);

struct SendResult {
  std::string answer;                              // "OK ..." or a text holding "ERROR"
  std::int64_t first_outbox = 0, last_outbox = 0;  // the outbox rows made
};

// Stores the job with its outbox rows, writes its job file and hands it to
// the load distributor. "OK job <id> queued for ..." ("OK message ..." for a
// direct message) or an error text holding "ERROR"; a job the load
// distributor does not take is marked failed and leaves no file. A job of
// many numbers for any modem is split into one job for any modem per share
// of split_shares() by the weights given ("OK jobs <first> to <last>
// queued for any modem"): the load distributor hands each to the next free
// modem, so the shares go out side by side.
SendResult queue_send(Store& store, const SendOrder& order, const std::vector<unsigned>& weights = {});

// A share of a bulk send that its modem sent none of (or sent in part,
// once its rows say which) goes once to the modem most free to take it by
// the weights, the failed one aside; its outbox rows not sent follow it. What was done, for the log, or "" when
// nothing was (no share, retried before, or no other modem).
std::string retry_failed_share(Store& store, std::uint32_t id, const std::vector<unsigned>& weights);

// The load distributor's account of the modems, the split's weights.
inline constexpr const char* modem_state_file = "/var/run/ld_modem_state";
// modem_weights() of that file as it stands (no file: no weights).
std::vector<unsigned> current_modem_weights();

// One datagram to the load distributor; "" or why not. It never waits.
std::string to_load_distributor(std::string_view datagram);

}  // namespace sms_server
