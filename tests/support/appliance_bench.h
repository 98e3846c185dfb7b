// The daemon's appliance bench for scenario tests: inside the appliance box
// it lays out what the appliance's start-up provides (model file, pid file,
// shared-memory segments 99 and 9, settings), starts the stand-ins (SMS
// server socket, load-distributor FIFO, system log) and one simulated modem
// per modem index, runs real mdmrelay processes against them and reads back
// what each peer received.
//
// Typical use:
//
//   class SendTest : public testsupport::ApplianceBenchTest {
//     testsupport::BenchOptions bench_options() const override {
//       testsupport::BenchOptions o;
//       o.modems = 2;
//       return o;
//     }
//   };
//   TEST_F(SendTest, JobIsReported) {
//     ASSERT_TRUE(bench().start_daemon(1));
//     ASSERT_TRUE(bench().sim(1).wait_for_command("AT+CNMI=2,2,0,0,0", 5s));
//     ASSERT_TRUE(bench().wait_for_ld_line("free:1\n"));
//     const std::string job = bench().write_job("job-1", 0, "Hello", {"+4912345"});
//     ASSERT_TRUE(bench().send_command(1, job));
//     EXPECT_TRUE(bench().wait_for_ld_line("Msg_Modem:1:1:0\n"));
//   }
//
// Every wait is bounded; nothing here blocks without a time-out. When a test
// fails, the fixture prints the simulators' transcripts, the daemons'
// standard error and the system-log lines.
//
// Files of the bench, all below /var/bench inside the box (the forms are
// described in bench/common/appliance-setup/bench_records.h):
//   sms-reports            datagrams received on /var/run/UNIXSOCKET
//   ld-lines               lines read from /var/run/LD_FIFO, with times
//   syslog, syslog.raw     messages received on /dev/log
//   modem-<l>.ctl          control socket of the simulator of modem <l>
//   modem-<l>.transcript   its transcript
//   mdmrelay-<i>.stderr    standard error of the daemon of index <i>
//   mdmrelay-<i>.stdout    its standard output
#pragma once

#include "bench/modem-sim/client.h"
#include "tests/support/box_test.h"

#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

using namespace std::chrono_literals;

inline constexpr int bench_max_modems = 8;

// The directory that write_job() puts job files in unless the options name
// another: the daemon's default job directory.
extern const char* const bench_default_job_dir;

struct BenchOptions {
  // Simulated modems (and daemon slots), indices 0 .. modems-1, 1 to 8.
  int modems = 1;
  // First line of /var/run/model-no. Empty: "GW1-MDM" for one modem,
  // "GW4-MDM" for up to four, "GW8-MDM" above.
  std::string model;
  // Start-up pieces; switch one off to test the daemon without it.
  bool write_model_file = true;
  bool create_pid_file = true;        // zeroed 20-byte records, one per modem of the model
  bool create_status_segment = true;  // key 99, one "0" byte per modem of the model
  bool create_hint_segment = true;    // key 9, 5 bytes
  int encoding_hint = -1;             // the 32-bit integer at the start of segment 9
  // Stand-ins.
  bool start_sms_listener = true;
  bool start_load_distributor = true;
  bool start_syslog_listener = true;
  bool start_simulators = true;
  // Extra command-line options for every simulator (bench/modem-sim).
  std::vector<std::string> simulator_args;
  // MDMRELAY_TIME_SCALE of the daemons; 0 or less leaves it unset.
  double time_scale = 0.01;
  // Where write_job() writes; empty: bench_default_job_dir.
  std::string job_dir;
  // Above 0: /var/run is a file system of its own of this many KiB (a
  // tmpfs), so that a test can fill it.
  int run_fs_kib = 0;
};

// How to start one daemon; the defaults start "mdmrelay /dev/ttyMU1<l>".
struct DaemonLaunch {
  std::vector<std::string> args;     // arguments before the device path
  std::string device;                // empty: the device of the index
  std::vector<std::string> env;      // extra "NAME=value" entries
  std::optional<double> time_scale;  // overrides BenchOptions::time_scale
};

// One datagram received on the SMS server's socket, byte for byte.
struct SmsReport {
  double time = 0;  // CLOCK_MONOTONIC seconds at receipt
  std::string bytes;
};

// One line read from the load-distributor FIFO, with its line feed (missing
// only when the writers closed in the middle of a line).
struct LdLine {
  double time = 0;  // CLOCK_MONOTONIC seconds at receipt
  std::string text;
};

// One message received on /dev/log.
struct SyslogEntry {
  double time = 0;    // CLOCK_MONOTONIC seconds at receipt
  int facility = -1;  // as the LOG_* facility constants (LOG_LOCAL0, ...); -1 unparsed
  int priority = -1;  // LOG_EMERG .. LOG_DEBUG; -1 unparsed
  std::string ident;  // the identity before ":" or "[pid]:"
  int pid = -1;       // the "[pid]" if present
  std::string text;   // the message after ": "
  std::string raw;    // the datagram as received
};

// One 20-byte record of /var/run/mdmrelay_pid_file.
struct PidRecord {
  std::string device;     // the 16-byte device field up to its first NUL
  unsigned pid = 0;       // unsigned 16-bit, the programs' byte order
  bool tail_zero = true;  // the last 2 bytes are zero
  std::string raw;        // the 20 bytes
};

// A daemon's CPU time and memory, from /proc while it runs.
struct DaemonUsage {
  double user_seconds = 0;
  double system_seconds = 0;
  long peak_rss_kib = 0;  // VmHWM
};

class ApplianceBench {
 public:
  explicit ApplianceBench(BenchOptions options = {});
  ~ApplianceBench();  // stops the daemons, then the simulators and stand-ins
  ApplianceBench(const ApplianceBench&) = delete;
  ApplianceBench& operator=(const ApplianceBench&) = delete;

  // Inside the box, on a fresh /var: writes the start-up pieces, starts the
  // stand-ins and simulators and waits until each said "ready". Returns ""
  // or what failed.
  std::string start();
  const BenchOptions& options() const;

  // Appliance names of an index: "/dev/ttyMU1a".., "modem" or
  // "mdmrelay<i>-modem", command port 40403 + index (40411 for 7).
  static std::string device(int index);
  static std::string identity(int index);
  static int command_port(int index);

  // --- simulated modems ---------------------------------------------------
  // The control client of the simulator of index (bench/modem-sim/client.h).
  modem_sim::Client& sim(int index);
  std::string sim_control_path(int index) const;
  std::string sim_transcript_path(int index) const;
  std::string sim_transcript(int index) const;  // "" when none
  bool sim_running(int index);

  // --- daemons ------------------------------------------------------------
  // Starts mdmrelay for index (binary("mdmrelay/mdmrelay")) with standard
  // error and output captured; false when it could not be started or one
  // of that index still runs.
  bool start_daemon(int index, const DaemonLaunch& launch = {});
  // SIGTERM and wait up to grace; then SIGKILL. Returns the exit status,
  // -1 when a signal ended it, -2 when it had to be killed, -3 when none ran.
  int stop_daemon(int index, std::chrono::milliseconds grace = 5s);
  // SIGKILL (a crash or power loss in the middle of work) and reap.
  void kill_daemon(int index);
  // stop_daemon() and start_daemon() with the same launch.
  bool restart_daemon(int index, std::chrono::milliseconds grace = 5s);
  bool signal_daemon(int index, int sig) const;
  // False once the daemon exited (it is reaped then; see daemon_exit()).
  bool daemon_running(int index);
  // Waits up to timeout for the daemon to exit on its own; its exit status,
  // -1 for a signal (daemon_exit_signal()), -2 when it still runs.
  int wait_daemon_exit(int index, std::chrono::milliseconds timeout = 5s);
  int daemon_exit_signal(int index) const;
  pid_t daemon_pid(int index) const;  // -1 when not running
  std::string daemon_stderr(int index) const;
  std::string daemon_stderr_path(int index) const;
  DaemonUsage daemon_usage(int index) const;

  // --- command port -------------------------------------------------------
  // Sends one datagram to 127.0.0.1:command_port(index); true when sent.
  bool send_command(int index, std::string_view datagram) const;
  // "message <id>^|^<number>^|^<encoding>^|^<N>^|^<text>", N the text's
  // length unless declared_length is given.
  static std::string direct_message(std::uint32_t job_id, std::string_view number, int encoding, std::string_view text,
                                    std::optional<std::uint32_t> declared_length = {});

  // --- job files ----------------------------------------------------------
  // The job-file bytes: 4 unused bytes, encoding, N (32-bit, the programs' byte order), N
  // bytes of text, one 50-byte NUL-padded record per number (longer
  // numbers are cut to 50 bytes). N is the text's length unless
  // declared_length is given.
  static std::string job_file_bytes(int encoding, std::string_view text, const std::vector<std::string>& numbers,
                                    std::optional<std::uint32_t> declared_length = {});
  // Writes a job file named name in the job directory (a name starting
  // with "/" is taken as the whole path) and returns its path.
  std::string write_job(const std::string& name, int encoding, std::string_view text,
                        const std::vector<std::string>& numbers, std::optional<std::uint32_t> declared_length = {});
  std::string job_dir() const;

  // --- what the peers received -------------------------------------------
  std::vector<SmsReport> sms_reports() const;
  std::vector<LdLine> ld_lines() const;
  std::vector<std::string> ld_texts() const;  // the lines' texts only
  // The system log with every message sent to it before the call (the
  // logger is a process of its own, so a line logged before a report the
  // test waited for may still be on its way: it is waited for).
  std::vector<SyslogEntry> syslog_entries() const;
  // Entries of one identity (empty: any), of one priority (-1: any).
  std::vector<SyslogEntry> syslog_entries(std::string_view ident, int priority = -1) const;
  // The texts of those entries.
  std::vector<std::string> syslog_texts(std::string_view ident, int priority = -1) const;
  // Forgets what was recorded so far (the stand-ins keep running).
  void clear_records();

  // The load distributor closes the read side of its FIFO and stays away
  // (the daemon's writes then fail), or opens it again.
  bool ld_go_away();
  bool ld_come_back();

  // --- appliance state ----------------------------------------------------
  std::vector<PidRecord> pid_records() const;  // empty when the file is missing
  // The bytes of segment 99 ("" when it is missing).
  std::string status_bytes() const;
  std::optional<int> encoding_hint() const;
  bool set_encoding_hint(int value);
  // Settings files under /var/config, replaced whole.
  void write_initstrings(int index, const std::string& content);  // mdm<i>_initstrings
  void write_international_dialing(const std::string& content);
  void write_mung_conf(const std::string& content);
  void write_http_server_conf(const std::string& content);
  // The daemon's statistics file /var/run/sms_stats_modem<i> ("" if none).
  std::string stats_file(int index) const;

  // Fills the file system of path with a file there until no byte more
  // fits; "" or what failed. free_filler() removes it again.
  std::string fill_file_system(const std::string& filler);
  static void free_filler(const std::string& filler);

  // --- waiting ------------------------------------------------------------
  // Polls pred every poll interval until it holds or timeout passed; true
  // when it held.
  static bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 10s,
                         std::chrono::milliseconds poll = 10ms);
  // Until the load distributor has read text as a whole line count times.
  bool wait_for_ld_line(std::string_view text, std::size_t count = 1, std::chrono::milliseconds timeout = 10s) const;
  // Until path is gone: the daemon removes a finished job's file and list
  // after it reported the result.
  static bool wait_for_file_gone(const std::string& path, std::chrono::milliseconds timeout = 5s);
  // Until count datagrams reached the SMS server's socket.
  bool wait_for_sms_reports(std::size_t count, std::chrono::milliseconds timeout = 10s) const;
  // Until a syslog entry of ident (empty: any) whose text contains part.
  bool wait_for_syslog(std::string_view ident, std::string_view part, std::chrono::milliseconds timeout = 10s) const;

  // Everything that helps understand a failure: simulator transcripts,
  // daemons' standard error, stand-ins' records, system-log lines.
  std::string diagnostics() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A box test with a bench: SetUp starts bench_options()'s bench (skipping
// when the box is unavailable); TearDown prints diagnostics() when the test
// failed, then stops everything.
class ApplianceBenchTest : public BoxTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual BenchOptions bench_options() const { return {}; }
  ApplianceBench& bench() { return *bench_; }

 private:
  std::unique_ptr<ApplianceBench> bench_;
  bool run_mounted_ = false;
};

}  // namespace testsupport
