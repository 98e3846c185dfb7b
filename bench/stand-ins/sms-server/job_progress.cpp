/*
 * Works out from log text which of a job's numbers were sent and whether each has an outcome.
 * logged_numbers extracts the numbers of one event, and job_progress pairs them with the job's
 * list, using up each logged entry once.
 */
#include "job_progress.h"

#include <map>

namespace sms_server {

std::vector<std::string> logged_numbers(std::string_view log_text, LogEvent event) {
  const std::string_view marker = event == LogEvent::sent ? "sentlog: [SENT TO] : " : "faillog: [FAILED TO] : ";
  std::vector<std::string> out;
  for (std::size_t start = 0; start < log_text.size();) {
    const std::size_t end = log_text.find('\n', start);
    if (end == std::string_view::npos) break;  // a line still being written
    const std::string_view line = log_text.substr(start, end - start);
    start = end + 1;
    const std::size_t at = line.find(marker);
    if (at == std::string_view::npos) continue;
    const std::string_view rest = line.substr(at + marker.size());
    const std::size_t stop = rest.find(" : [MSG] : ");
    if (stop == std::string_view::npos) continue;
    out.emplace_back(rest.substr(0, stop));
  }
  return out;
}

JobProgress job_progress(const std::vector<std::string>& numbers, const std::vector<std::string>& sent_lines,
                         const std::vector<std::string>& failed_lines) {
  // Counts, not sets, because a number can be listed twice: with one sent and one failed entry,
  // the first occurrence becomes true, the second false, and both are accounted for. Without the
  // failed entry all_accounted turns false.
  std::map<std::string, std::size_t> sent, failed;
  for (const auto& n : sent_lines) ++sent[n];
  for (const auto& n : failed_lines) ++failed[n];
  JobProgress p;
  // Stays true for an empty list of numbers.
  p.all_accounted = true;
  for (const auto& n : numbers) {
    auto s = sent.find(n);
    const bool was_sent = s != sent.end() && s->second > 0;
    if (was_sent) {
      --s->second;
    } else if (auto f = failed.find(n); f != failed.end() && f->second > 0) {
      --f->second;
    } else {
      p.all_accounted = false;
    }
    p.sent.push_back(was_sent);
  }
  return p;
}

}  // namespace sms_server
