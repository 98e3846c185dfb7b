// Sends as the SMS server queues them: one number is a direct message, more
// (or a group) a job file; either goes to the load distributor with the
// modem asked for and its priority. Used by the send request and by the
// broadcast triggers.
#pragma once

#include "store.h"

#include "bench/load-distributor/job_link.h"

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

// How many numbers each modem's job of a bulk send gets: numbers shared in
// proportion to the weights (one a modem, 0 for a modem that takes
// nothing), largest first; shares of 0 are left out. No weight above 0:
// one share of all. Pure.
std::vector<std::size_t> split_shares(std::size_t numbers, const std::vector<unsigned>& weights);

// What each modem is free to do, from the load distributor's state file
// ("<index> <free|busy|unknown> ..." lines): a free modem 2, a busy one 1
// (it takes its share once its current job is done), one whose daemon has
// not said free 0. Pure.
std::vector<unsigned> modem_weights(std::string_view state_text, int modems);

struct SendResult {
  std::string answer;  // "OK ..." or a text holding "ERROR"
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

// The load distributor's account of the modems, the split's weights.
inline constexpr const char* modem_state_file = "/var/run/ld_modem_state";
// modem_weights() of that file as it stands (no file: no weights).
std::vector<unsigned> current_modem_weights();

// One datagram to the load distributor; "" or why not. It never waits.
std::string to_load_distributor(std::string_view datagram);

}  // namespace sms_server
