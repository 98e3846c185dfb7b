#include "mdmrelay/daemon/statistics.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon/files.h"
#include "mdmrelay/wire/text.h"

#include <limits>

namespace mdmrelay {

namespace {

// Counters stop at their maximum instead of overflowing.
void count_up(int& counter) {
  if (counter < std::numeric_limits<int>::max()) ++counter;
}

}  // namespace

Stats::Stats() { values_.sim_status = std::string(status_no_sim); }

void Stats::mirror() {
  sms_count_.store(values_.sms_count);
  send_rate_.store(values_.send_rate);
  recv_rate_.store(values_.recv_rate);
}

std::vector<std::string> Stats::load(const std::string& path) {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<std::string> refused;
  auto get = [&](const char* key, std::size_t max) { return read_setting(path, key, max); };
  // A count is what the daemon's counters can hold: 0 or more.
  auto count = [&](const char* key, int& into) {
    const auto v = get(key, 64);
    if (!v) return;
    const int n = read_int(*v);
    if (n < 0) {
      refused.push_back(format("%s=%s", key, v->c_str()));
      return;
    }
    into = n;
  };
  if (auto v = get("sigVal", sig_val_max)) values_.sig_val = *v;
  count("smsCount", values_.sms_count);
  count("send_rate", values_.send_rate);
  count("recv_rate", values_.recv_rate);
  if (auto v = get("sim_status", sim_status_max)) values_.sim_status = *v;
  mirror();
  return refused;
}

bool Stats::write(const std::string& path) const {
  std::lock_guard<std::mutex> g(lock_);
  return replace_file(path, stats_text(values_));
}

bool Stats::write_final(const std::string& path) {
  std::lock_guard<std::mutex> g(lock_);
  values_.sig_val.assign(1, '0');
  values_.sim_status = std::string(status_inactive);
  return replace_file(path, stats_text(values_));
}

StatsValues Stats::snapshot() const {
  std::lock_guard<std::mutex> g(lock_);
  return values_;
}

// Takes no lock itself: set_sig_val_text locks, and a std::mutex must not be locked twice by one
// thread.
void Stats::set_sig_val(int value) { set_sig_val_text(format("%d", value)); }

void Stats::set_sig_val_text(std::string_view value) {
  std::lock_guard<std::mutex> g(lock_);
  values_.sig_val = std::string(value.substr(0, sig_val_max));
}

void Stats::set_sim_status(std::string_view status) {
  std::lock_guard<std::mutex> g(lock_);
  values_.sim_status = std::string(status.substr(0, sim_status_max));
}

std::string Stats::sim_status() const {
  std::lock_guard<std::mutex> g(lock_);
  return values_.sim_status;
}

void Stats::count_sent() {
  std::lock_guard<std::mutex> g(lock_);
  count_up(sent_);
  count_up(values_.sms_count);
  mirror();
}

void Stats::count_received() {
  std::lock_guard<std::mutex> g(lock_);
  count_up(received_);
}

bool Stats::tick() {
  std::lock_guard<std::mutex> g(lock_);
  // The tick count only marks every fifteenth tick.
  tick_counter_ = tick_counter_ % 30 + 2;
  // The shift drops the remainder: 5 texts sent give a rate of 2, a single one gives 0.
  values_.send_rate = sent_ >> 1;
  values_.recv_rate = received_ >> 1;
  sent_ = 0;
  received_ = 0;
  mirror();
  // From its initial 2 the counter reaches 30 on the fourteenth call; the next call wraps it to 2,
  // so the following true comes fifteen calls later.
  return tick_counter_ % 30 == 0;
}

}  // namespace mdmrelay
