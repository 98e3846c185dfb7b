// Which numbers of a job its modem sent, from the daemon's own sent and
// failure logs as the system logger writes them
// ("<time> <identity>: sentlog: [SENT TO] : <number> : [MSG] : <text>"). Pure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sms_server {

enum class LogEvent { sent, failed };

// The numbers of the complete lines of a sent or failure log text that
// record the event, in order (a number sent in parts once a part).
std::vector<std::string> logged_numbers(std::string_view log_text, LogEvent event);

// Where a job of numbers stands by its logs: each number is sent when a
// sent line names it (one line a row: a number twice in the job needs two),
// accounted when a sent or failure line names it.
struct JobProgress {
  std::vector<bool> sent;      // one a number of the job
  bool all_accounted = false;  // every number has a line
};
JobProgress job_progress(const std::vector<std::string>& numbers, const std::vector<std::string>& sent_lines,
                         const std::vector<std::string>& failed_lines);

}  // namespace sms_server
