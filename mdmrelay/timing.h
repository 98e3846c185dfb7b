// Every sleep and time-out of the daemon, in one table.
//
// The values are the modem's and the appliance's timings in seconds. The
// environment variable MDMRELAY_TIME_SCALE (a positive decimal, default 1)
// multiplies them all, for simulation and tests; unset, they hold exactly.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace mdmrelay {

enum class Delay {
  reply_settle,       // sleep after the port became readable, before reading
  reply_timeout,      // silence that ends a reply read
  send_timeout,       // silence after AT+CMGS or the text that resets the modem
  cmt_wait,           // wait for modem output after a failed send attempt
  init_reply,         // sleep before reading the reply to an init command
  init_retry,         // sleep before repeating a failed init command
  ind_look_interval,  // between two looks for "IND: 4" (nine looks)
  initstring_reply,   // sleep before reading the reply to an init string
  reset_settle,       // sleep after the driver reset, before run_init_table
  readmsg_settle,     // sleep after AT+CMGR before reading
  sweep_settle,       // sleep after AT+CMGL and after AT+CMGD=1,4
  loop_wait,          // longest wait of one main-loop pass
  open_retry,         // retry of a port open that gave EAGAIN
  timer_first,        // first tick of the signal-strength timer
  timer_interval,     // interval of the signal-strength timer
  quiet_gap,          // complete exchange: silence after whole unsolicited lines
  count_
};

struct DelayEntry {
  Delay delay;
  std::string_view name;
  double seconds;
};

inline constexpr std::array<DelayEntry, static_cast<std::size_t>(Delay::count_)> delay_table = {{
    // clang-format off
    {Delay::reply_settle, "reply_settle", 1},
    {Delay::reply_timeout, "reply_timeout", 30},
    {Delay::send_timeout, "send_timeout", 60},
    {Delay::cmt_wait, "cmt_wait", 30},
    {Delay::init_reply, "init_reply", 3},
    {Delay::init_retry, "init_retry", 3},
    {Delay::ind_look_interval, "ind_look_interval", 20},
    {Delay::initstring_reply, "initstring_reply", 2},
    {Delay::reset_settle, "reset_settle", 3},
    {Delay::readmsg_settle, "readmsg_settle", 3},
    {Delay::sweep_settle, "sweep_settle", 1},
    {Delay::loop_wait, "loop_wait", 1},
    {Delay::open_retry, "open_retry", 1},
    {Delay::timer_first, "timer_first", 180},
    {Delay::timer_interval, "timer_interval", 120},
    {Delay::quiet_gap, "quiet_gap", 0.02},
    // clang-format on
}};

// Looks for "IND: 4" before the second init command.
inline constexpr int ind_looks = 9;

// The environment variable that scales the table.
inline constexpr const char* time_scale_variable = "MDMRELAY_TIME_SCALE";

// Reads a scale: a positive, finite decimal number, nothing else around it.
// Returns false for anything else (the caller keeps 1).
bool parse_time_scale(std::string_view text, double& scale);

class TimeTable {
 public:
  explicit TimeTable(double scale = 1.0) : scale_(scale) {}
  // From the environment; an invalid value is reported in *complaint (when
  // given) and ignored.
  static TimeTable from_environment(std::string* complaint = nullptr);

  double scale() const { return scale_; }
  // The scaled delay in seconds.
  double seconds(Delay d) const;
  std::chrono::microseconds duration(Delay d) const;

 private:
  double scale_;
};

}  // namespace mdmrelay
