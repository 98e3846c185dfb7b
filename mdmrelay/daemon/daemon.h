// The modem daemon: the process-wide state and the parts that each do one
// job, wired together. The daemon object runs the start-up steps and the
// main loop's passes; the parts call down to the AT link and up through
// the daemon's ModemEvents (SIM indications, received SMS, a reset, the
// sweep).
//
//   CommandPort ──> Sender ──> JobQueue, Receiver, ModemSetup
//                       └────> CharsetSwitch ──> AtLink ──> ModemLine, Host
#pragma once

#include "mdmrelay/daemon/at_link.h"
#include "mdmrelay/daemon/charset_switch.h"
#include "mdmrelay/daemon/command_port.h"
#include "mdmrelay/daemon/config.h"
#include "mdmrelay/daemon/job_queue.h"
#include "mdmrelay/daemon/ld_reports.h"
#include "mdmrelay/daemon/modem_setup.h"
#include "mdmrelay/daemon/ports.h"
#include "mdmrelay/daemon/receiver.h"
#include "mdmrelay/daemon/sender.h"
#include "mdmrelay/daemon/state.h"
#include "mdmrelay/daemon/statistics.h"
#include "mdmrelay/timing.h"

#include <optional>
#include <string_view>

namespace mdmrelay {

class Daemon : private ModemEvents {
 public:
  Daemon(Config config, const TimeTable& times, ModemLine& line, Host& host, Stats& stats, SignalFlags& flags);
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  // ---- Start-up, in this order (the runtime does the rest around them).
  // The statistics file, international dialing, HTTP settings, the job
  // directory and the exchange.
  void load_settings();
  // The reset with "AT+CFUN=0" (after ending a text entry left open), the
  // signal query, the free report.
  void start_modem();
  void send_loopback_message() { sender_.send_loopback_message(); }
  void reload_unfinished_jobs() { jobs_.reload_unfinished_jobs(); }

  // ---- One main-loop pass.
  // Before the wait: what the timer made due, and the re-register file.
  void pass_before_wait();
  // After the wait: SIGUSR2, character-set check, modem output, one
  // datagram, the pending messages, one job number.
  void pass_after_wait(bool line_readable, const std::optional<Datagram>& datagram);
  // What the timer made due (also run after an interrupted wait).
  void carry_out_due();
  // Complete exchange: the next pass has work at once (a number, a marker
  // or a pending message it can serve), so the loop does not wait.
  bool work_waiting() const;
  Exchange exchange() const { return link_.exchange(); }

  // ---- The parts, for the tests.
  AtLink& link() { return link_; }
  ModemSetup& setup() { return setup_; }
  CharsetSwitch& charset() { return charset_; }
  Receiver& receiver() { return receiver_; }
  Sender& sender() { return sender_; }
  CommandPort& commands() { return commands_; }
  JobQueue& jobs() { return jobs_; }

  // ---- State, for the tests and the runtime.
  const DaemonState& state() const { return state_; }
  bool sim_ready() const { return state_.sim_ready; }
  bool free_reported() const { return state_.free_reported; }
  bool modem_busy() const { return state_.modem_busy; }
  std::size_t queue_length() const { return jobs_.length(); }
  std::size_t pending_count() const { return jobs_.pending().size(); }
  bool suspended() const { return suspended_; }
  const Config& config() const { return config_; }

 private:
  // ModemEvents.
  void sim_state_text(std::string_view text) override { setup_.handle_wind_indication(text); }
  void received_indications(std::string_view text, bool count) override { receiver_.report_messages_in(text, count); }
  void reset_modem(std::string_view command) override;
  void run_due_sweep() override { receiver_.run_due_sweep(); }
  void sweep_unread() override { receiver_.sweep_unread_messages(); }

  // SIGUSR2: the current job set aside (first) or taken up again (second).
  void toggle_suspension();

  Config config_;
  TimeTable times_;
  Host& host_;
  Stats& stats_;
  SignalFlags& flags_;
  DaemonState state_;
  bool suspended_ = false;

  AtLink link_;
  CharsetSwitch charset_;
  LdReports ld_;
  ModemSetup setup_;
  Receiver receiver_;
  JobQueue jobs_;
  Sender sender_;
  CommandPort commands_;
};

}  // namespace mdmrelay
