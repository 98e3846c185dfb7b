#include "bench_rig.h"

#include "appliance_setup.h"
#include "bench_paths.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// 0 gives "a" and 2 gives "c", as in modem-c.ctl.
std::string letter(int index) { return std::string(1, char('a' + index)); }

// A file that cannot be read counts as empty, so queries made before anything was recorded return
// empty lists.
std::string read_or_empty(const std::string& path) { return read_whole_file(path).value_or(""); }

// The last max_bytes of text, starting at a line.
std::string tail(const std::string& text, std::size_t max_bytes) {
  // With "aaa\nbbb\n" and a limit of 5, the cut falls at 3, moves past the line feed found there
  // to 4, and "bbb\n" is kept. If no line feed follows the cut, the text starts in mid-line.
  if (text.size() <= max_bytes) return text;
  std::size_t start = text.size() - max_bytes;
  const std::size_t nl = text.find('\n', start);
  if (nl != std::string::npos) start = nl + 1;
  return "[... " + std::to_string(start) + " bytes before ...]\n" + text.substr(start);
}

std::string time_scale_text(double scale) {
  char buf[64];
  // 17 significant digits are enough for a double to be read back unchanged.
  std::snprintf(buf, sizeof buf, "%.17g", scale);
  return buf;
}

constexpr std::size_t diagnostics_part_max = std::size_t{24} * 1024;

}  // namespace

std::optional<ProcessUsage> process_usage(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  // Either file is gone once the process has been reaped, and then there is nothing to report.
  const auto stat = read_whole_file("/proc/" + std::to_string(pid) + "/stat");
  const auto status = read_whole_file("/proc/" + std::to_string(pid) + "/status");
  if (!stat || !status) return std::nullopt;
  ProcessUsage u;
  // Fields after the command name (which may hold blanks) start at ") ".
  const std::size_t close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // The search ran from the end because the name may itself hold a ")". Skipping ") " puts the
  // state first, which is field 3 in proc's numbering, hence the loop's start; 14 and 15 are user
  // and system time in clock ticks.
  std::istringstream fields(stat->substr(close + 2));
  std::string field;
  const double tick = double(::sysconf(_SC_CLK_TCK));
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) u.user_seconds = std::stod(field) / tick;
    if (i == 15) {
      u.system_seconds = std::stod(field) / tick;
      break;
    }
  }
  u.cpu_seconds = u.user_seconds + u.system_seconds;
  // The first number in schedstat is the time on the CPU in nanoseconds. Where the kernel provides
  // it, it replaces the coarser sum of ticks, so cpu_seconds need not equal user plus system time.
  if (const auto sched = read_whole_file("/proc/" + std::to_string(pid) + "/schedstat")) {
    char* end = nullptr;
    const double ns = std::strtod(sched->c_str(), &end);
    if (end != sched->c_str()) u.cpu_seconds = ns / 1e9;
  }
  std::istringstream lines(*status);
  std::string line;
  while (std::getline(lines, line)) {
    // Both names are six characters long with the colon; atol() skips the blanks after it and
    // stops before "kB".
    if (line.rfind("VmHWM:", 0) == 0) u.peak_rss_kib = std::atol(line.c_str() + 6);
    if (line.rfind("VmRSS:", 0) == 0) u.rss_kib = std::atol(line.c_str() + 6);
  }
  return u;
}

Rig::Rig(std::string build_dir, RigOptions options) : build_dir_(std::move(build_dir)), options_(std::move(options)) {
  // Loops up to options_.modems index the arrays of daemons and simulators unchecked, so the count
  // is forced into 1 to max_modems here.
  if (options_.modems < 1) options_.modems = 1;
  if (options_.modems > max_modems) options_.modems = max_modems;
}

// Also ends the children of a start() that failed halfway, since start() returns its error without
// stopping what it has launched.
Rig::~Rig() { stop_all(); }

std::string Rig::program(const std::string& relative) const { return build_dir_ + "/" + relative; }

std::string Rig::sim_control_path(int index) const {
  return std::string(bench_dir) + "/modem-" + letter(index) + ".ctl";
}

std::string Rig::sim_transcript_path(int index) const {
  return std::string(bench_dir) + "/modem-" + letter(index) + ".transcript";
}

std::string Rig::daemon_stderr_path(int index) const {
  return std::string(bench_dir) + "/mdmrelay-" + std::to_string(index) + ".stderr";
}

std::string Rig::daemon_stdout_path(int index) const {
  return std::string(bench_dir) + "/mdmrelay-" + std::to_string(index) + ".stdout";
}

std::string Rig::job_dir() const { return options_.job_dir.empty() ? default_job_dir : options_.job_dir; }

std::string Rig::start() {
  std::error_code ec;
  std::filesystem::create_directories(bench_dir, ec);
  std::filesystem::create_directories(job_dir(), ec);
  SetupOptions s;
  s.model = options_.model.empty() ? model_for(options_.modems) : options_.model;
  s.model_file = options_.write_model_file;
  s.pid_file = options_.create_pid_file;
  s.status_segment = options_.create_status_segment;
  s.hint_segment = options_.create_hint_segment;
  s.encoding_hint = options_.encoding_hint;
  // Must come before any launch, so that the children find the appliance's environment in place.
  if (std::string err = setup_appliance(s); !err.empty()) return "appliance set-up: " + err;

  // Leaves stdout_path empty, which gives the child the pipe that ready() needs for its "ready"
  // line. The name also forms the path of the standard error file, which ready() and diagnostics()
  // read back.
  auto launch = [&](Process& p, const std::string& name, std::vector<std::string> argv) -> std::string {
    Launch l;
    l.argv = std::move(argv);
    l.stderr_path = std::string(bench_dir) + "/" + name + ".stderr";
    if (std::string err = p.start(l); !err.empty()) return name + ": " + err;
    return "";
  };
  auto ready = [&](Process& p, const std::string& name) -> std::string {
    if (p.wait_for_line("ready", options_.ready_timeout)) return "";
    return name + " did not get ready: " + read_or_empty(std::string(bench_dir) + "/" + name + ".stderr");
  };
  // Start everything first, then wait: the simulators come up in parallel.
  struct Pending {
    Process* p;
    std::string name;
  };
  // Holds just the children that the options asked for. Each gets the full ready_timeout in its
  // turn, so the whole wait can last longer than one timeout.
  std::vector<Pending> pending;
  if (options_.start_sms_listener) {
    if (auto e = launch(sms_listener_, "sms-report-listener",
                        {program("bench/doubles/sms-report-listener/sms-report-listener")});
        !e.empty())
      return e;
    pending.push_back({&sms_listener_, "sms-report-listener"});
  }
  if (options_.start_load_distributor) {
    std::vector<std::string> argv = {program("bench/stand-ins/load-distributor/load-distributor")};
    argv.insert(argv.end(), options_.load_distributor_args.begin(), options_.load_distributor_args.end());
    if (auto e = launch(load_distributor_, "load-distributor", argv); !e.empty()) return e;
    pending.push_back({&load_distributor_, "load-distributor"});
  }
  if (options_.start_syslog_listener) {
    if (auto e =
            launch(syslog_listener_, "syslog-listener", {program("bench/stand-ins/syslog-listener/syslog-listener")});
        !e.empty())
      return e;
    pending.push_back({&syslog_listener_, "syslog-listener"});
  }
  if (options_.start_simulators) {
    for (int i = 0; i < options_.modems; ++i) {
      std::vector<std::string> argv = {program("bench/modem-sim/modem-sim"),
                                       "--link",
                                       device_of(i),
                                       "--control",
                                       sim_control_path(i),
                                       "--transcript",
                                       sim_transcript_path(i)};
      argv.insert(argv.end(), options_.simulator_args.begin(), options_.simulator_args.end());
      // The modem's own arguments follow the ones shared by all simulators.
      const auto& own = options_.simulator_args_of[std::size_t(i)];
      argv.insert(argv.end(), own.begin(), own.end());
      const std::string name = "modem-sim-" + letter(i);
      if (auto e = launch(sims_[std::size_t(i)], name, argv); !e.empty()) return e;
      pending.push_back({&sims_[std::size_t(i)], name});
    }
  }
  for (auto& p : pending)
    if (auto e = ready(*p.p, p.name); !e.empty()) return e;
  return "";
}

void Rig::stop_all() {
  // Goes over all max_modems places, whatever the number of modems in use. Clearing wanted keeps
  // supervise_daemons() from bringing a daemon back, and the simulators still run while the
  // daemons shut down.
  for (int i = 0; i < max_modems; ++i) {
    auto& d = daemons_[std::size_t(i)];
    d.wanted = false;
    if (d.process.running()) d.process.stop(std::chrono::seconds(5));
  }
  for (auto& s : sims_) s.stop();
  // The stand-ins last, so they keep what the daemons sent at the end.
  sms_listener_.stop();
  load_distributor_.stop();
  syslog_listener_.stop();
}

bool Rig::sim_running(int index) { return valid(index) && sims_[std::size_t(index)].running(); }

std::string Rig::start_daemon(int index, const DaemonStart& start) {
  if (!valid(index)) return "no modem " + std::to_string(index) + " in this bench";
  Daemon& d = daemons_[std::size_t(index)];
  if (d.process.running()) return "the daemon of modem " + std::to_string(index) + " runs already";
  Launch l;
  if (options_.daemon_command.empty())
    l.argv.push_back(program("mdmrelay/mdmrelay"));
  else
    l.argv = options_.daemon_command;
  l.argv.insert(l.argv.end(), start.args.begin(), start.args.end());
  // The device always comes last, after the command and the extra arguments.
  l.argv.push_back(start.device.empty() ? device_of(index) : start.device);
  const double scale = start.time_scale.value_or(options_.time_scale);
  if (scale > 0) {
    l.env.push_back("MDMRELAY_TIME_SCALE=" + time_scale_text(scale));
  } else {
    // A scale of zero or less means none: the name is removed so that the daemon does not inherit
    // a value from the bench's own environment.
    l.unset_env.push_back("MDMRELAY_TIME_SCALE");
  }
  l.env.insert(l.env.end(), start.env.begin(), start.env.end());
  l.stdout_path = daemon_stdout_path(index);
  l.stderr_path = daemon_stderr_path(index);
  if (std::string err = d.process.start(l); !err.empty()) return err;
  // Recorded only after a successful start. A failed one leaves start, wanted and last_start as
  // they were, so supervise_daemons() can try again with the old settings.
  d.start = start;
  d.started = true;
  d.wanted = true;
  d.last_start = std::chrono::steady_clock::now();
  return "";
}

int Rig::stop_daemon(int index, std::chrono::milliseconds grace) {
  // -3 means no such modem or a daemon never started; other results are those of Process::stop()
  // or, if it had already ended, of Process::wait().
  if (!valid(index)) return -3;
  Daemon& d = daemons_[std::size_t(index)];
  if (!d.started) return -3;
  d.wanted = false;
  if (!d.process.running()) return d.process.wait(std::chrono::milliseconds(0));
  return d.process.stop(grace);
}

// Leaves wanted set, unlike stop_daemon(), so to supervise_daemons() this looks like a crash and
// the daemon is started again. The wait reaps the process.
void Rig::kill_daemon(int index) {
  if (!valid(index)) return;
  Daemon& d = daemons_[std::size_t(index)];
  if (!d.process.running()) return;
  d.process.signal(SIGKILL);
  d.process.wait(std::chrono::seconds(5));
}

bool Rig::restart_daemon(int index, std::chrono::milliseconds grace) {
  if (!valid(index)) return false;
  // Copied, because start_daemon() takes its argument by reference and assigns to this very field.
  // If the new start fails, wanted stays false from stop_daemon() and supervision leaves the
  // daemon alone.
  const DaemonStart start = daemons_[std::size_t(index)].start;
  stop_daemon(index, grace);
  return start_daemon(index, start).empty();
}

// Does one pass without waiting and returns how many daemons it restarted; the caller has to call
// it repeatedly.
int Rig::supervise_daemons() {
  int started = 0;
  const auto now = std::chrono::steady_clock::now();
  for (int i = 0; i < options_.modems; ++i) {
    Daemon& d = daemons_[std::size_t(i)];
    // The interval runs from the last start, not from the exit. With 10 s, a daemon started at 100
    // s that dies at 103 s returns at the first call from 110 s on, while one that dies at 130 s
    // returns at the next call.
    if (!d.wanted || d.process.running() || now - d.last_start < options_.restart_interval) continue;
    const DaemonStart start = d.start;
    if (start_daemon(i, start).empty()) {
      // Only restarts made here are counted, not those of restart_daemon().
      ++d.restarts;
      ++started;
    } else {
      d.last_start = now;  // tried: the next try waits its interval
    }
  }
  return started;
}

int Rig::daemon_restarts(int index) const { return valid(index) ? daemons_[std::size_t(index)].restarts : 0; }

bool Rig::signal_daemon(int index, int sig) const {
  return valid(index) && daemons_[std::size_t(index)].process.signal(sig);
}

bool Rig::daemon_running(int index) { return valid(index) && daemons_[std::size_t(index)].process.running(); }

// Does not clear wanted, so a daemon whose exit was seen here is still restarted by the next due
// supervise_daemons().
int Rig::wait_daemon_exit(int index, std::chrono::milliseconds timeout) {
  if (!valid(index) || !daemons_[std::size_t(index)].started) return -3;
  return daemons_[std::size_t(index)].process.wait(timeout);
}

int Rig::daemon_exit_signal(int index) const {
  return valid(index) ? daemons_[std::size_t(index)].process.exit_signal() : 0;
}

pid_t Rig::daemon_pid(int index) const { return valid(index) ? daemons_[std::size_t(index)].process.pid() : -1; }

std::optional<ProcessUsage> Rig::daemon_usage(int index) const {
  if (!valid(index)) return std::nullopt;
  const Process& p = daemons_[std::size_t(index)].process;
  // While there is a process id the figures come from /proc; afterwards they are the ones wait4
  // left at the reaping. Linux gives ru_maxrss in KiB, so it needs no conversion, and rss_kib is
  // not set on that path.
  if (p.pid() > 0) return process_usage(p.pid());
  if (!daemons_[std::size_t(index)].started) return std::nullopt;
  const rusage& ru = p.usage();
  ProcessUsage u;
  u.user_seconds = double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) / 1e6;
  u.system_seconds = double(ru.ru_stime.tv_sec) + double(ru.ru_stime.tv_usec) / 1e6;
  u.cpu_seconds = u.user_seconds + u.system_seconds;
  u.peak_rss_kib = ru.ru_maxrss;
  return u;
}

std::string Rig::write_job(const std::string& name, int encoding, std::string_view text,
                           const std::vector<std::string>& numbers, std::optional<std::uint32_t> declared_length) {
  // An absolute name is used as it is, any other is placed under job_dir(). Note the opposite
  // meanings of "": success from write_file_atomically(), failure from this method.
  std::string path = !name.empty() && name[0] == '/' ? name : job_dir() + "/" + name;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (!write_file_atomically(path, job_file_bytes(encoding, text, numbers, declared_length)).empty()) return "";
  return path;
}

std::vector<SmsReportRecord> Rig::sms_reports() const { return parse_sms_reports(read_or_empty(sms_reports_file)); }

std::vector<LdLineRecord> Rig::ld_lines() const { return parse_ld_lines(read_or_empty(ld_lines_file)); }

namespace {
constexpr std::string_view syslog_sync_ident = "bench-sync";
}

std::vector<SyslogRecord> Rig::syslog_records() const {
  auto records = parse_syslog_records(read_or_empty(syslog_file), read_or_empty(syslog_raw_file));
  // Removed only after parsing, because raw lines are matched to records by position and the sync
  // messages are in both files.
  std::erase_if(records, [](const SyslogRecord& r) { return r.ident == syslog_sync_ident; });
  return records;
}

// Sends a marker message and waits until it shows up in the record file; messages queued on the
// socket before it have then been recorded too, as the listener takes them in order. Nothing is
// reported if the listener is down, the send fails or two seconds pass.
void Rig::sync_syslog() {
  if (!syslog_listener_.running()) return;
  static unsigned serial = 0;
  // Process id and serial number, such as "4242-1", tell this marker from those of earlier calls
  // and of other processes.
  const std::string token = std::to_string(::getpid()) + "-" + std::to_string(++serial);
  // In syslog()'s own form: user.debug, a timestamp, the ident.
  const std::string message = "<15>Jan  1 00:00:00 " + std::string(syslog_sync_ident) + ": " + token;
  const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return;
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  std::snprintf(to.sun_path, sizeof to.sun_path, "%s", syslog_socket);
  const bool sent = ::sendto(s, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
                    static_cast<ssize_t>(message.size());
  ::close(s);
  if (!sent) return;
  wait_until(
      [&] {
        // Parses the file directly, since syslog_records() would drop the marker.
        for (const auto& r : parse_syslog_records(read_or_empty(syslog_file)))
          if (r.ident == syslog_sync_ident && r.text == token) return true;
        return false;
      },
      std::chrono::seconds(2), std::chrono::milliseconds(2));
}

// A missing file is as good as an empty one; other errors are printed and the remaining files
// still cleared. Messages still on their way are recorded after the cut, so call sync_syslog()
// first if old log messages must not turn up later.
void Rig::clear_records() {
  for (const char* f : {sms_reports_file, ld_lines_file, syslog_file, syslog_raw_file}) {
    // Truncate in place: the stand-ins append to the same open files.
    if (::truncate(f, 0) != 0 && errno != ENOENT) std::perror(f);
  }
}

bool Rig::ld_go_away() {
  if (!load_distributor_.signal(SIGUSR1)) return false;
  // wait_for_line() counts from the child's start, so the third call has to wait for three "away"
  // lines; a count of 1 would be met at once by the first. "back" has a counter of its own.
  return load_distributor_.wait_for_line("away", std::chrono::seconds(5), std::size_t(++ld_away_count_));
}

bool Rig::ld_come_back() {
  if (!load_distributor_.signal(SIGUSR2)) return false;
  return load_distributor_.wait_for_line("back", std::chrono::seconds(5), std::size_t(++ld_back_count_));
}

bool Rig::wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout,
                     std::chrono::milliseconds poll) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so pred runs at least once even with a zero timeout, and once
    // more after the last sleep.
    if (pred()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
}

std::size_t Rig::count_ld_lines(std::string_view text) const {
  std::size_t n = 0;
  for (const auto& l : ld_lines())
    if (l.text == text) ++n;
  return n;
}

std::string Rig::diagnostics() const {
  std::string out;
  auto section = [&](const std::string& title, const std::string& body) {
    out += "----- " + title + " -----\n";
    out += tail(body, diagnostics_part_max);
    if (!body.empty() && body.back() != '\n') out += '\n';
  };
  for (int i = 0; i < options_.modems; ++i) {
    if (options_.start_simulators)
      section("modem " + std::to_string(i) + " transcript (" + sim_transcript_path(i) + ")",
              read_or_empty(sim_transcript_path(i)));
    if (daemons_[std::size_t(i)].started)
      section("mdmrelay " + std::to_string(i) + " standard error", read_or_empty(daemon_stderr_path(i)));
  }
  std::string reports;
  // Escaped so that each datagram stays on one line, whatever bytes it holds.
  for (const auto& r : sms_reports()) reports += escape(r.bytes) + "\n";
  section("SMS server datagrams", reports);
  section("load-distributor lines", read_or_empty(ld_lines_file));
  std::string log;
  for (const auto& r : syslog_records()) {
    log += r.ident + " " + facility_name(r.facility) + "." + priority_name(r.priority) + ": " + escape(r.text) + "\n";
  }
  section("system log", log);
  // These must match the names given to launch() in start(), which form the file paths.
  for (const char* name : {"sms-report-listener", "load-distributor", "syslog-listener"}) {
    const std::string err = read_or_empty(std::string(bench_dir) + "/" + name + ".stderr");
    if (!err.empty()) section(std::string(name) + " standard error", err);
  }
  return out;
}

}  // namespace bench
