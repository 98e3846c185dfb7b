#include "part_sends.h"

#include "job_progress.h"
#include "sends.h"
#include "sent_logs.h"

namespace sms_server {

void PartSends::add(std::uint32_t job, int modem, Clock::time_point now) {
  held_.push_back({job, modem, now + log_wait});
}

std::vector<std::string> PartSends::settle(Store& store, Clock::time_point now) {
  std::vector<std::string> lines;
  for (auto h = held_.begin(); h != held_.end();) {
    const auto logged = logged_since_mark(h->job, h->modem);
    if (!logged) {
      h = held_.erase(h);
      continue;
    }
    const JobProgress p = job_progress(store.job_numbers(h->job), logged->sent, logged->failed);
    if (!p.all_accounted && now < h->until) {
      ++h;
      continue;
    }
    if (auto e = store.numbers_done(h->job, p.sent); !e.empty())
      lines.push_back("job " + std::to_string(h->job) + ": " + e);
    else if (std::string r = retry_failed_share(store, h->job, current_modem_weights()); !r.empty())
      lines.push_back(std::move(r));
    forget_marks(h->job);
    h = held_.erase(h);
  }
  return lines;
}

}  // namespace sms_server
