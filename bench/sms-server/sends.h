// Sends as the SMS server queues them: one number is a direct message, more
// (or a group) a job file; either goes to the load distributor with the
// modem asked for and its priority. Used by the send request and by the
// broadcast triggers.
#pragma once

#include "store.h"

#include "bench/load-distributor/job_link.h"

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

// Stores the job with its outbox rows, writes its job file and hands it to
// the load distributor. "OK job <id> queued for ..." ("OK message ..." for a
// direct message) or an error text holding "ERROR"; a job the load
// distributor does not take is marked failed and leaves no file.
std::string queue_send(Store& store, const SendOrder& order);

// One datagram to the load distributor; "" or why not. It never waits.
std::string to_load_distributor(std::string_view datagram);

}  // namespace sms_server
