// The statistics of one modem: signal value, sent count, rates and SIM
// status, shared between the main loop (which changes them) and the signal
// thread (which writes the file on SIGUSR1 and at termination, and runs the
// timer's tick). Every access takes the lock; the three counters are also
// kept as atomics for the crash handler, which may not lock.
#pragma once

#include "mdmrelay/wire/builders.h"

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mdmrelay {

class Stats {
 public:
  Stats();

  // Takes the values of a statistics file back (missing keys keep theirs).
  // smsCount and the rates are counts: read as decimals the daemon's way,
  // a negative one is refused and keeps the initial value. Returns the
  // refused lines ("send_rate=-4").
  std::vector<std::string> load(const std::string& path);
  // Replaces the file whole (temporary file and rename); false when it
  // could not be written.
  bool write(const std::string& path) const;
  // At termination: the signal value "0" and the status "Disabled - SIM
  // Inactive", written in the same locked step so that nothing changes them
  // in between.
  bool write_final(const std::string& path);
  StatsValues snapshot() const;

  void set_sig_val(int value);
  void set_sig_val_text(std::string_view value);
  void set_sim_status(std::string_view status);
  std::string sim_status() const;
  void count_sent();
  void count_received();

  // The timer's tick: advances the tick counter by 2, computes the rates
  // from the counters of the interval (halved) and resets them. Returns true
  // when the unread-message sweep falls due (tick counter a multiple of 30).
  bool tick();

  // For the crash handler (no lock): the integers as last set.
  int sms_count_now() const { return sms_count_.load(); }
  int send_rate_now() const { return send_rate_.load(); }
  int recv_rate_now() const { return recv_rate_.load(); }

 private:
  void mirror();  // under the lock
  mutable std::mutex lock_;
  StatsValues values_;
  int sent_ = 0;
  int received_ = 0;
  int tick_counter_ = 2;
  std::atomic<int> sms_count_{0};
  std::atomic<int> send_rate_{0};
  std::atomic<int> recv_rate_{0};
};

}  // namespace mdmrelay
