// The modems' sent and failure logs (the system logger's
// "/var/log/modem<index>_sent.log" and "_fail.log"), read from where they
// stood when a job was handed on: the lines its modem wrote for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sms_server {

// Notes where every modem's logs end now, for the job just handed on.
void mark_logs(std::uint32_t job);
void forget_marks(std::uint32_t job);

struct LoggedSince {
  std::vector<std::string> sent, failed;  // numbers, as logged_numbers() gives them
};
// What modem (1 to 8) logged since the job's mark; none without a mark.
std::optional<LoggedSince> logged_since_mark(std::uint32_t job, int modem);

}  // namespace sms_server
