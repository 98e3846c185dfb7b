// appliance: the whole gateway on this machine, in an appliance box of its
// own.
//
//   appliance --build DIR [--modems 1|4|8] [--port N] [--time-scale S]
//             [--exchange timed|complete]
//             [--admin-password TEXT] [--user-password TEXT] [--walkthrough]
//             [--session-idle SECONDS] [--session-lifetime SECONDS]
//             [--client-idle SECONDS]
//
// The host side listens on 127.0.0.1:N (default: a free port) and forwards
// every connection to the web server's Unix socket inside the box; the box
// side lays out the appliance (settings, model file, pid file, shared-memory
// segments 99 and 9, FIFO) and starts, in this order, the system logger
// (rsyslog), the load distributor, one simulated modem per modem, the SMS
// server, the value service, the web server (lighttpd with the CGI
// adapter that runs pagewright) and one mdmrelay per modem, and starts again
// a daemon that ended (as the appliance's start-up would). It serves until
// SIGINT or SIGTERM, then stops everything it started (the daemons first,
// the system logger last) and removes its shared-memory segments and its
// folder on the host.
//
// --exchange: the daemons' exchange with their modems, written to
// /var/config/mdmrelay.conf ("exchange=..."); without it the appliance's
// settings (bench/appliance/settings/config/mdmrelay.conf) hold it.
//
// --walkthrough: instead of serving, walks through the appliance (a job, a
// direct message and an incoming SMS through the real pages and forms),
// prints what every peer saw, stops everything and exits.
//
// Exit status 0 after a clean stop, 1 when the appliance could not come up,
// 2 for a bad command line.
#include "appliance_files.h"
#include "bench/common/usage.h"
#include "forwarder.h"
#include "option_values.h"
#include "walkthrough.h"

#include "bench/box/box.h"
#include "bench/box/box_users.h"
#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_rig.h"

#include <crypt.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#ifndef APPLIANCE_SOURCE_DIR
#error "APPLIANCE_SOURCE_DIR must name the source tree"
#endif

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* lighttpd_program = "/usr/sbin/lighttpd";
constexpr const char* rsyslog_program = "/usr/sbin/rsyslogd";
constexpr auto start_timeout = 30s;
constexpr auto stop_timeout = 20s;
constexpr auto socket_wait = 10s;
constexpr auto supervise_interval = 200ms;

struct Options {
  std::string build;
  int modems = 8;
  int port = 0;
  double time_scale = 0.05;
  std::string exchange;  // "timed", "complete", or "" for the settings' own
  std::string admin_password = "admin";
  std::string user_password = "user";
  bool walkthrough = false;
  long session_idle_seconds = 30L * 60;
  long session_lifetime_seconds = 12L * 3600;
  appliance::ForwardLimits forward_limits;
};

// Set by SIGINT and SIGTERM; stop_forwarding also when the box ends.
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t stop_forwarding = 0;
// Handlers only set flags, which is all that is safe to do in a signal handler here; the loops in
// read_report, main and forward look at them.
void on_stop(int) {
  interrupted = 1;
  stop_forwarding = 1;
}
// The box is the host side's only child, so its end makes forward() return instead of serving a
// dead socket.
void on_child(int) { stop_forwarding = 1; }

constexpr const char* usage_text =
    "usage: appliance --build DIR [--modems 1|4|8] [--port N] [--time-scale S] [--walkthrough]\n"
    "                 [--exchange timed|complete] [--admin-password TEXT] [--user-password TEXT]\n"
    "                 [--session-idle SECONDS] [--session-lifetime SECONDS] [--client-idle SECONDS]\n";

int usage() { return bench::refuse_usage(usage_text); }

// Flushed at once because the box is a fork that leaves through _exit: text still buffered would
// be lost there, and text buffered before the fork could be printed twice.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Waits for the path to exist, looking every 20 ms; false if it has not appeared by the timeout.
bool wait_for_path(const std::string& path, std::chrono::milliseconds timeout) {
  return bench::Rig::wait_until([&] { return ::access(path.c_str(), F_OK) == 0; }, timeout, 20ms);
}

// A SHA-512 crypt(3) hash with a random salt.
std::string password_hash(const std::string& password) {
  // Returns "" on any failure, which write_settings turns into an error, so no login is written
  // without a hash.
  char salt_bytes[16];
  if (::getrandom(salt_bytes, sizeof salt_bytes, 0) != ssize_t(sizeof salt_bytes)) return "";
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // A count of 0 takes the library's default number of rounds.
  if (::crypt_gensalt_rn("$6$", 0, salt_bytes, sizeof salt_bytes, setting, sizeof setting) == nullptr) return "";
  crypt_data data{};
  const char* h = ::crypt_r(password.c_str(), setting, &data);
  // crypt_r may report failure with a string that starts with '*' instead of a null pointer, so
  // only a result starting with '$' counts as a hash.
  return h != nullptr && h[0] == '$' ? h : "";
}

// What runs inside the box, in start order (stopped in reverse).
class Appliance {
 public:
  Appliance(Options o, std::string host_dir) : o_(std::move(o)), host_dir_(std::move(host_dir)) {}
  // Cleans up after a start() that failed halfway: run_box just returns then, and what was already
  // running is stopped here.
  ~Appliance() { stop(); }

  // Returns "" once everything is up, otherwise the reason, leaving the parts already started to
  // stop().
  std::string start();
  void stop();
  // Valid only after start() has created the rig; before that there is nothing to refer to.
  bench::Rig& rig() { return *rig_; }

 private:
  std::string write_settings();
  std::string program(const std::string& relative) const { return o_.build + "/" + relative; }
  std::string start_logger();
  std::string confine_web_server();
  std::string start_web_server();

  Options o_;
  std::string host_dir_;
  bench::Process logger_;
  bench::Process value_service_;
  bench::Process sms_server_;
  bench::Process web_server_;
  std::unique_ptr<bench::Rig> rig_;
  bool stopped_ = false;
  bool confined_ = false;  // the web server runs as the web user
};

// mode and group of path (its owner root); "" or what failed.
std::string set_mode(const std::string& path, gid_t group, mode_t mode) {
  if (::chown(path.c_str(), 0, group) != 0 || ::chmod(path.c_str(), mode) != 0)
    return path + ": " + std::strerror(errno);
  return "";
}

// Creates path (empty) for the web user, or takes it over.
std::string web_user_file(const std::string& path, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return path + ": " + std::strerror(errno);
  ::close(fd);
  if (::chown(path.c_str(), box::web_uid, box::web_gid) != 0 || ::chmod(path.c_str(), mode) != 0)
    return path + ": " + std::strerror(errno);
  return "";
}

std::string Appliance::write_settings() {
  for (const char* d : {"/var/bench", "/var/log", "/var/run", "/var/spool/sms", "/var/AddressBook", "/var/Inbox",
                        "/var/Outbox", "/var/bench/rsyslog", "/var/bench/lighttpd"})
    fs::create_directories(d);
  for (int i = 0; i < o_.modems; ++i)
    if (auto e = bench::write_config_file("mdm" + std::to_string(i) + "_initstrings", appliance::initstrings(i));
        !e.empty())
      return e;
  if (!o_.exchange.empty())
    if (auto e = bench::write_config_file("mdmrelay.conf", appliance::mdmrelay_conf(o_.exchange)); !e.empty()) return e;
  const std::string admin = password_hash(o_.admin_password), user = password_hash(o_.user_password);
  if (admin.empty() || user.empty()) return "crypt(3) gives no SHA-512 hash";
  const std::string users = "# The web front's logins: name:role:user id:crypt(3) hash\nadmin:admin:1:" + admin +
                            "\nuser:user:2:" + user + "\n";
  if (auto e = bench::write_file_atomically("/var/config/web_users", users); !e.empty()) return e;
  ::chmod("/var/config/web_users", 0600);
  if (auto e = bench::write_config_file("boa.conf", appliance::boa_conf(o_.port)); !e.empty()) return e;
  appliance::WebFrontSettings front;
  front.templates = std::string(APPLIANCE_SOURCE_DIR) + "/bench/appliance/templates";
  front.pagewright = program("pagewright/pagewright");
  front.bin = program("bench/bin");
  front.time_scale = o_.time_scale;
  front.session_idle_seconds = o_.session_idle_seconds;
  front.session_lifetime_seconds = o_.session_lifetime_seconds;
  if (auto e = bench::write_file_atomically("/var/bench/web-front.conf", appliance::web_front_conf(front)); !e.empty())
    return e;
  return "";
}

std::string Appliance::start_logger() {
  const std::string conf = "/var/bench/rsyslog.conf";
  if (auto e = bench::write_file_atomically(
          conf, appliance::rsyslog_conf(o_.modems, "/var/bench/rsyslog", "/var/run/rsyslogd.pid"));
      !e.empty())
    return e;
  bench::Launch l;
  // -n keeps rsyslogd in the foreground. Otherwise it would fork away, and logger_ would hold a
  // process that has already ended and could not stop the real one.
  l.argv = {rsyslog_program, "-n", "-f", conf, "-i", "/var/run/rsyslogd.pid"};
  l.stdout_path = "/var/bench/rsyslog.out";
  l.stderr_path = "/var/bench/rsyslog.out";
  if (auto e = logger_.start(l); !e.empty()) return "rsyslog: " + e;
  // The programs started next log through this socket, so start-up goes on only when it exists. On
  // a timeout rsyslogd's own output becomes part of the error.
  if (!wait_for_path(bench::syslog_socket, socket_wait))
    return "rsyslog did not open /dev/log: " + bench::read_whole_file("/var/bench/rsyslog.out").value_or("");
  return "";
}

// The web server, the CGI adapter and pagewright run as the web user. The
// Unix sockets are their owners' and the group's that needs them, 0660: the
// SQL display service's and the simulated modems' controls the web user's
// group, the SMS server's reports and the load distributor's jobs root's
// (the daemons and stand-ins that post to them run as root). /var/run is
// writable by the web user's group, as pagewright creates its trace, access
// and client socket files there and deletes the SQL display service's
// reply files. Without the ids to switch to (an unprivileged box) it all
// stays root's, and the start-up says so.
std::string Appliance::confine_web_server() {
  confined_ = box::can_switch_users();
  const gid_t pages = confined_ ? box::pages_sockets_gid : 0;
  for (const std::string& s : {std::string("/var/run/INBOXSQL_HTML_CM"), std::string("/var/run/SQL_HTML_CM")})
    if (auto e = set_mode(s, pages, 0660); !e.empty()) return e;
  for (int i = 0; i < o_.modems; ++i)
    if (auto e = set_mode("/var/bench/modem-" + std::string(1, char('a' + i)) + ".ctl", pages, 0660); !e.empty())
      return e;
  for (const char* s : {"/var/run/UNIXSOCKET", bench::ld_jobs_socket, "/var/run/LD_FIFO"})
    if (auto e = set_mode(s, 0, 0660); !e.empty()) return e;
  if (!confined_) return "";
  if (auto e = set_mode("/var/run", box::web_gid, 0775); !e.empty()) return e;
  if (auto e = set_mode("/var/config/web_users", box::web_gid, 0640); !e.empty()) return e;
  for (const char* f : {"/var/bench/pagewright.stderr", "/var/bench/lighttpd.log"})
    if (auto e = web_user_file(f, 0640); !e.empty()) return e;
  for (const std::string& d : {std::string("/var/bench/lighttpd"), host_dir_})
    if (::chown(d.c_str(), box::web_uid, box::web_gid) != 0) return d + ": " + std::strerror(errno);
  return "";
}

std::string Appliance::start_web_server() {
  if (auto e = confine_web_server(); !e.empty()) return "least privilege: " + e;
  appliance::WebServerPaths p;
  p.socket = host_dir_ + "/web.sock";
  p.cgi = program("bench/web-front/web-cgi");
  p.document_root = "/var/bench/lighttpd";
  p.error_log = "/var/bench/lighttpd.log";
  p.pid_file = "/var/run/lighttpd.pid";
  p.upload_dir = "/var/bench/lighttpd";
  const std::string conf = "/var/bench/lighttpd.conf";
  if (auto e = bench::write_file_atomically(conf, appliance::lighttpd_conf(p)); !e.empty()) return e;
  bench::Launch l;
  l.argv = {lighttpd_program, "-D", "-f", conf};
  l.stdout_path = "/var/bench/lighttpd.out";
  l.stderr_path = "/var/bench/lighttpd.out";
  // pagewright signals the root daemons for their statistics: CAP_KILL is
  // the one privilege the web user keeps.
  std::optional<bench::RunAs> web_user;
  if (confined_) web_user = bench::RunAs{box::web_uid, box::web_gid, {box::pages_sockets_gid}, true};
  if (auto e = web_server_.start(l, web_user); !e.empty()) return "lighttpd: " + e;
  if (!wait_for_path(p.socket, socket_wait))
    return "lighttpd did not open its socket: " + bench::read_whole_file("/var/bench/lighttpd.out").value_or("") +
           bench::read_whole_file(p.error_log).value_or("");
  return "";
}

std::string Appliance::start() {
  if (auto e = write_settings(); !e.empty()) return "settings: " + e;
  say("   settings under /var/config, the web logins hashed with crypt(3)");
  if (auto e = start_logger(); !e.empty()) return e;
  say("   rsyslog on /dev/log: LOCAL0 lines of each mdmrelay into /var/log/modem<N>_{sent,recv,fail,live}.log");

  bench::RigOptions ro;
  ro.modems = o_.modems;
  ro.time_scale = o_.time_scale;
  ro.start_syslog_listener = false;  // rsyslog owns /dev/log
  ro.start_sms_listener = false;     // the SMS server owns /var/run/UNIXSOCKET
  ro.load_distributor_args = {"--state", "/var/run/ld_modem_state", "--distribute"};
  ro.simulator_args = {"--ready-delay", std::to_string(std::max(1L, long(7500 * o_.time_scale)))};
  ro.ready_timeout = start_timeout;
  rig_ = std::make_unique<bench::Rig>(o_.build, ro);
  if (auto e = rig_->start(); !e.empty()) return e;
  say("   model file, zeroed pid file, shared memory 99 and 9, FIFO /var/run/LD_FIFO; load distributor; " +
      std::to_string(o_.modems) + " simulated modem(s) on /dev/ttyMU1a..");

  bench::Launch sms;
  sms.argv = {program("bench/stand-ins/sms-server/sms-server"), "--modems", std::to_string(o_.modems)};
  sms.stderr_path = "/var/bench/sms-server.stderr";
  if (auto e = sms_server_.start(sms); !e.empty()) return "SMS server: " + e;
  if (!sms_server_.wait_for_line("ready", start_timeout))
    return "the SMS server did not get ready: " + bench::read_whole_file(sms.stderr_path).value_or("");
  say("   SMS server (SQLite) on UDP 127.0.0.1:20205 and /var/run/UNIXSOCKET");

  bench::Launch v;
  v.argv = {program("bench/stand-ins/value-service/value-service")};
  v.stderr_path = "/var/bench/value-service.stderr";
  if (auto e = value_service_.start(v); !e.empty()) return "value service: " + e;
  if (!value_service_.wait_for_line("ready", start_timeout)) return "the value service did not get ready";
  say("   value service on UDP 127.0.0.1:32000");

  if (auto e = start_web_server(); !e.empty()) return e;
  say(confined_ ? "   lighttpd with the CGI adapter that runs pagewright for every page, as user " +
                      std::to_string(box::web_uid) + " (CAP_KILL only)"
                : "   lighttpd with the CGI adapter that runs pagewright for every page, as root (this box cannot "
                  "switch users)");

  for (int i = 0; i < o_.modems; ++i)
    if (auto e = rig_->start_daemon(i); !e.empty()) return "mdmrelay " + std::to_string(i) + ": " + e;
  say("   one mdmrelay per modem (times scaled by " + std::to_string(o_.time_scale) + ", " +
      appliance::exchange_of(bench::read_whole_file("/var/config/mdmrelay.conf").value_or("")) + " exchange)");
  return "";
}

// Safe to call after a partial start and more than once. The web server goes first, so no page
// request arrives while its peers disappear; the logger goes after all the others, so their last
// lines are still written. The shared-memory segments are removed at the end, when the processes
// started here have been stopped.
void Appliance::stop() {
  if (stopped_) return;
  stopped_ = true;
  web_server_.stop();
  // rig_ is still null when start() failed at the settings or the logger.
  if (rig_) rig_->stop_all();  // the daemons first, then the modems and the stand-ins
  value_service_.stop();
  sms_server_.stop();
  logger_.stop();
  bench::remove_segment(bench::status_segment_key);
  bench::remove_segment(bench::hint_segment_key);
}

// The box side: reports "ready" or "error: ..." on the pipe, then serves
// until SIGTERM or SIGINT.
int run_box(const Options& o, const std::string& host_dir, int report) {
  auto tell = [&](const std::string& line) {
    const std::string l = line + "\n";
    if (::write(report, l.data(), l.size()) < 0) {
    }
  };
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  ::sigprocmask(SIG_BLOCK, &mask, nullptr);
  const int sfd = ::signalfd(-1, &mask, SFD_CLOEXEC);
  if (auto e = box::enter(); !e.empty()) {
    tell("error: " + e);
    return 1;
  }
  if (auto e = box::reset(std::string(APPLIANCE_SOURCE_DIR) + "/bench/appliance/settings"); !e.empty()) {
    tell("error: " + e);
    return 1;
  }
  Appliance a(o, host_dir);
  if (auto e = a.start(); !e.empty()) {
    tell("error: " + e);
    return 1;
  }
  if (o.walkthrough) {
    tell("walk");
    const int status = appliance::walkthrough(host_dir + "/web.sock", o.modems, a.rig());
    say("\n== stopping: the daemons, the modems, the stand-ins, the web server and the system logger");
    a.stop();
    return status;
  }
  tell("ready");
  // The appliance's supervisor: a daemon that ended (killed, crashed) is
  // started again.
  pollfd p{sfd, POLLIN, 0};
  for (;;) {
    const int n = ::poll(&p, 1, int(supervise_interval.count()));
    if (n > 0) break;
    if (n < 0 && errno != EINTR) break;
    a.rig().supervise_daemons();
  }
  say("== stopping: the daemons, the modems, the stand-ins, the web server and the system logger");
  a.stop();
  return 0;
}

// Reads the box's report line, bounded.
std::string read_report(int fd, std::chrono::seconds timeout) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Ends at a full line or at an interrupt. After an interrupt the result may be empty, which main
  // treats as a stop and not as an error.
  while (line.find('\n') == std::string::npos && interrupted == 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "error: the appliance did not come up in time";
    pollfd p{fd, POLLIN, 0};
    // Waits at most 200 ms at a time: a signal that lands just before poll would not wake it, and
    // is noticed at the next turn instead.
    if (::poll(&p, 1, int(std::min<long long>(left.count(), 200))) <= 0) continue;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // End of file means that the box has gone. Part of a line, if there is one, is returned as the
    // more telling message.
    if (n <= 0) return line.empty() ? "error: the appliance stopped while coming up" : line;
    line.append(buf, std::size_t(n));
  }
  return line.substr(0, line.find('\n'));
}

// Asks the box to stop and returns its exit status, or 1 if it was ended by a signal, could not be
// waited for or had to be killed. If the box has already ended by itself, the first waitpid
// collects its status.
int stop_box(pid_t child) {
  ::kill(child, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + stop_timeout;
  int status = 0;
  for (;;) {
    // WNOHANG returns at once while the box is still running, which lets the loop check the
    // deadline every 50 ms.
    const pid_t r = ::waitpid(child, &status, WNOHANG);
    if (r == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (r < 0 && errno != EINTR) return 1;
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "appliance: the box did not stop in time; killed\n");
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return 1;
    }
    std::this_thread::sleep_for(50ms);
  }
}

// How an option's value was read.
enum class ValueRead { taken, refused, not_an_option };

ValueRead read_port(const char* text, int& port) {
  char* end = nullptr;
  const long p = std::strtol(text, &end, 10);
  if (*end != '\0' || p < 0 || p > 65535) return ValueRead::refused;
  port = int(p);
  return ValueRead::taken;
}

ValueRead read_seconds(const char* text, long& seconds) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end != '\0' || v < 1) return ValueRead::refused;
  seconds = v;
  return ValueRead::taken;
}

// How long the forwarder lets a client sit on an unfinished request.
ValueRead read_client_idle(const char* text, appliance::ForwardLimits& limits) {
  const double seconds = std::strtod(text, nullptr);
  if (!(seconds > 0) || seconds > 55) return ValueRead::refused;
  limits.client_idle = std::chrono::milliseconds(long(seconds * 1000));
  return ValueRead::taken;
}

ValueRead read_exchange(const char* text, std::string& exchange) {
  exchange = text;
  return exchange == "timed" || exchange == "complete" ? ValueRead::taken : ValueRead::refused;
}

// The option a that takes a value, with that value, into o.
ValueRead read_value(const std::string& a, const char* value, Options& o) {
  if (a == "--port") return read_port(value, o.port);
  if (a == "--exchange") return read_exchange(value, o.exchange);
  if (a == "--session-idle") return read_seconds(value, o.session_idle_seconds);
  if (a == "--session-lifetime") return read_seconds(value, o.session_lifetime_seconds);
  if (a == "--client-idle") return read_client_idle(value, o.forward_limits);
  if (a == "--build") {
    o.build = value;
  } else if (a == "--modems") {
    o.modems = std::atoi(value);
  } else if (a == "--time-scale") {
    o.time_scale = std::strtod(value, nullptr);
  } else if (a == "--admin-password") {
    o.admin_password = value;
  } else if (a == "--user-password") {
    o.user_password = value;
  } else {
    return ValueRead::not_an_option;
  }
  return ValueRead::taken;
}

// Reads the option at argv[i] into o, moving i onto its value; the exit
// status when the command ends here (--help, a bad command line).
std::optional<int> read_option(int argc, char** argv, int& i, Options& o) {
  const std::string a = argv[i];
  const bool has_value = i + 1 < argc;
  if (a == "--help") return bench::show_help(usage_text);
  if (has_value) {
    if (const auto why = appliance::refused_value(a, argv[i + 1])) {
      std::fprintf(stderr, "appliance: %s\n", why->c_str());
      return bench::exit_usage;
    }
  }
  if (a == "--walkthrough") {
    o.walkthrough = true;
    return std::nullopt;
  }
  if (has_value) {
    switch (read_value(a, argv[i + 1], o)) {
      case ValueRead::taken:
        ++i;
        return std::nullopt;
      case ValueRead::refused:
        return usage();
      case ValueRead::not_an_option:
        break;
    }
  }
  return bench::refuse_option("appliance", a, usage_text);
}

// The command line into o; the exit status when the command ends there.
std::optional<int> read_options(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i)
    if (auto status = read_option(argc, argv, i, o)) return status;
  if (o.build.empty() || (o.modems != 1 && o.modems != 4 && o.modems != 8) || !(o.time_scale > 0)) return usage();
  o.build = fs::absolute(o.build).string();
  return std::nullopt;
}

bool tools_present() {
  for (const char* tool : {lighttpd_program, rsyslog_program})
    if (::access(tool, X_OK) != 0) {
      std::fprintf(stderr, "appliance: %s is missing (Debian packages lighttpd and rsyslog)\n", tool);
      return false;
    }
  return true;
}

void catch_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_stop;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  struct sigaction sc {};
  sc.sa_handler = on_child;
  ::sigaction(SIGCHLD, &sc, nullptr);
}

// Forks the box, which reports on the pipe's write end; the box's pid, or
// -1.
pid_t fork_box(const Options& o, const std::string& host_dir, int listener, const int report[2]) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The terminal's Ctrl-C reaches the host side only; it stops the box.
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::close(listener);
    ::close(report[0]);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &dfl, nullptr);
    ::_exit(run_box(o, host_dir, report[1]));
  }
  return child;
}

void remove_host_dir(const std::string& host_dir) {
  std::error_code ec;
  fs::remove_all(host_dir, ec);
  say("== the appliance has stopped");
}

// The box walks through the appliance and ends by itself.
int await_walkthrough(pid_t child, const std::string& host_dir) {
  int st = 0;
  while (::waitpid(child, &st, 0) < 0 && errno == EINTR) {
    if (interrupted) ::kill(child, SIGTERM);
  }
  remove_host_dir(host_dir);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 1;
}

// The box is ready: says how to reach it, then forwards the connections
// until the appliance stops.
void serve(const Options& o, const std::string& host_dir, int listener, pid_t child) {
  // For appliance-phone: the box's view of its /var is /proc/<pid>/root.
  if (auto e = bench::write_file_atomically(host_dir + "/box-pid", std::to_string(child) + "\n"); !e.empty())
    std::fprintf(stderr, "appliance: %s\n", e.c_str());
  say("");
  say("A simulated phone sends an SMS in: " + o.build + "/bench/appliance/appliance-phone " + host_dir +
      " send 1 +4915255501 'Hello'  (or use the Simulated phones page)");
  say("The appliance is up; Ctrl-C stops it.");
  say("Open http://127.0.0.1:" + std::to_string(o.port) + "/");
  say("  administrator: admin / " + o.admin_password);
  say("  ordinary user: user / " + o.user_password);
  if (auto e = appliance::forward(listener, host_dir + "/web.sock", stop_forwarding, o.forward_limits); !e.empty())
    std::fprintf(stderr, "appliance: %s\n", e.c_str());
}

// Brings up the box, serves (or walks through) it, and stops it.
int run_appliance(const Options& o, int listener, const std::string& host_dir) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return 1;
  say("== bringing up the appliance (" + std::to_string(o.modems) + " modem(s)) in a box of its own");
  const pid_t child = fork_box(o, host_dir, listener, report);
  if (child < 0) return 1;
  ::close(report[1]);
  const std::string r = read_report(report[0], std::chrono::duration_cast<std::chrono::seconds>(start_timeout * 2));
  int status = 0;
  if (r == "walk") return await_walkthrough(child, host_dir);
  if (r == "ready") {
    serve(o, host_dir, listener, child);
  } else if (interrupted == 0) {
    std::fprintf(stderr, "appliance: %s\n", r.c_str());
    status = 1;
  }
  ::close(listener);
  const int box_status = stop_box(child);
  remove_host_dir(host_dir);
  return status != 0 ? status : box_status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (auto status = read_options(argc, argv, o)) return *status;
  if (!tools_present()) return 1;

  std::string error;
  int listener = appliance::listen_loopback(o.port, o.port, error);
  if (listener < 0) {
    std::fprintf(stderr, "appliance: cannot listen on %s\n", error.c_str());
    return 1;
  }
  char dir_template[] = "/tmp/gw-appliance-XXXXXX";
  if (::mkdtemp(dir_template) == nullptr) {
    std::perror("appliance: mkdtemp");
    return 1;
  }
  const std::string host_dir = dir_template;
  catch_signals();
  return run_appliance(o, listener, host_dir);
}
