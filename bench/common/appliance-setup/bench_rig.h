// The rig of the daemon's bench: inside the appliance box it lays out the
// start-up pieces, runs the stand-ins (SMS report listener, load
// distributor, system-log listener), one modem simulator per modem index
// and mdmrelay processes, all programs of one build directory, and reads
// back what the peers received. The scenario harness
// (tests/support/appliance_bench.h), the daemon benchmark and the demo are
// thin layers over it. Every wait is bounded.
#pragma once

#include "bench_process.h"
#include "bench_records.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct RigOptions {
  int modems = 1;     // simulators / daemon slots 0 .. modems-1 (1 to 8)
  std::string model;  // empty: model_for(modems)
  bool write_model_file = true;
  bool create_pid_file = true;
  bool create_status_segment = true;
  bool create_hint_segment = true;
  int encoding_hint = -1;
  bool start_sms_listener = true;
  bool start_load_distributor = true;
  std::vector<std::string> load_distributor_args;  // more options for it
  bool start_syslog_listener = true;
  bool start_simulators = true;
  std::vector<std::string> simulator_args;
  // More options for the simulator of one index (after simulator_args).
  std::array<std::vector<std::string>, 8> simulator_args_of;
  double time_scale = 0.01;  // MDMRELAY_TIME_SCALE; <= 0 leaves it unset
  std::string job_dir;       // empty: the daemon's default (/var/spool/sms)
  std::chrono::milliseconds ready_timeout = std::chrono::seconds(10);
  // The command that starts mdmrelay, before its arguments; empty: the
  // build directory's mdmrelay/mdmrelay. Tests of a cross build start it
  // through the emulator.
  std::vector<std::string> daemon_command;
  // supervise_daemons() starts a daemon again no sooner than this after its
  // last start, so that one that cannot start does not spin.
  std::chrono::milliseconds restart_interval = std::chrono::seconds(1);
};

struct DaemonStart {
  std::vector<std::string> args;     // before the device path
  std::string device;                // empty: device_of(index)
  std::vector<std::string> env;      // extra "NAME=value"
  std::optional<double> time_scale;  // overrides RigOptions::time_scale
};

// CPU time and peak memory of a running process, from /proc.
struct ProcessUsage {
  double user_seconds = 0;
  double system_seconds = 0;
  // CPU time in nanosecond resolution (the scheduler's count) where the
  // kernel keeps it, else user + system in clock ticks.
  double cpu_seconds = 0;
  long peak_rss_kib = 0;  // VmHWM
  long rss_kib = 0;       // VmRSS
};
// nullopt when the process is gone.
std::optional<ProcessUsage> process_usage(pid_t pid);

inline constexpr const char* default_job_dir = "/var/spool/sms";

class Rig {
 public:
  // build_dir: the build whose programs run (mdmrelay/mdmrelay,
  // bench/modem-sim/modem-sim, the stand-ins).
  Rig(std::string build_dir, RigOptions options);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  std::string start();
  void stop_all();
  const RigOptions& options() const { return options_; }
  std::string program(const std::string& relative) const;

  std::string sim_control_path(int index) const;
  std::string sim_transcript_path(int index) const;
  bool sim_running(int index);

  std::string start_daemon(int index, const DaemonStart& start = {});
  int stop_daemon(int index, std::chrono::milliseconds grace);
  void kill_daemon(int index);
  bool restart_daemon(int index, std::chrono::milliseconds grace);
  // The appliance's supervisor: every daemon that was started and has
  // ended since, other than by stop_daemon() or stop_all() (killed, crashed,
  // or stopped with status 1 by a start-up failure), is started again as it
  // was, once restart_interval has passed since its last start. Returns how
  // many were started; their ends so far are counted in daemon_restarts().
  int supervise_daemons();
  int daemon_restarts(int index) const;
  bool signal_daemon(int index, int sig) const;
  bool daemon_running(int index);
  int wait_daemon_exit(int index, std::chrono::milliseconds timeout);
  int daemon_exit_signal(int index) const;
  pid_t daemon_pid(int index) const;
  std::string daemon_stderr_path(int index) const;
  std::string daemon_stdout_path(int index) const;
  // Resource use of the daemon: from /proc while it runs, from its reaping
  // after it ended (peak memory then from the kernel's maximum RSS).
  std::optional<ProcessUsage> daemon_usage(int index) const;

  std::string job_dir() const;
  std::string write_job(const std::string& name, int encoding, std::string_view text,
                        const std::vector<std::string>& numbers, std::optional<std::uint32_t> declared_length = {});

  std::vector<SmsReportRecord> sms_reports() const;
  std::vector<LdLineRecord> ld_lines() const;
  // The system log as recorded so far (without the markers of
  // sync_syslog()).
  std::vector<SyslogRecord> syslog_records() const;
  // Every message sent to the system log before the call is recorded when
  // it returns: a marker sent after them, behind them in the socket's queue,
  // is waited for (up to 2 s; at once when the listener does not run). The
  // listeners are separate processes, so a message logged before a report
  // may be recorded after the report.
  void sync_syslog();
  void clear_records();
  bool ld_go_away();
  bool ld_come_back();

  static bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout,
                         std::chrono::milliseconds poll = std::chrono::milliseconds(10));
  // Lines equal to text among the load distributor's, counted.
  std::size_t count_ld_lines(std::string_view text) const;

  std::string diagnostics() const;

 private:
  struct Daemon {
    Process process;
    DaemonStart start;
    bool started = false;
    bool wanted = false;  // started and not stopped on purpose
    std::chrono::steady_clock::time_point last_start{};
    int restarts = 0;
  };
  bool valid(int index) const { return index >= 0 && index < options_.modems; }
  std::string build_dir_;
  RigOptions options_;
  Process sms_listener_;
  Process load_distributor_;
  Process syslog_listener_;
  std::array<Process, 8> sims_;
  std::array<Daemon, 8> daemons_;
  int ld_away_count_ = 0;
  int ld_back_count_ = 0;
};

}  // namespace bench
