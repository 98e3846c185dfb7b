#include "mdmrelay/runtime/runtime.h"

#include "common-corvane/fd/fd.h"
#include "common-corvane/parsing/parsing.h"
#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon/daemon.h"
#include "mdmrelay/runtime/appliance_host.h"
#include "mdmrelay/runtime/serial_port.h"
#include "mdmrelay/wire/text.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace mdmrelay {

namespace {

// What the fault handler needs, prepared at start-up: a fault handler may
// use async-signal-safe calls only and reaches nothing but this record.
struct CrashRecord {
  std::atomic<volatile char*> status_byte{nullptr};  // set once the segment is attached
  const Stats* stats = nullptr;
  char path[256] = {};
  char temporary[272] = {};
};
CrashRecord crash_record;

void append_text(char* buf, std::size_t& n, std::size_t cap, const char* text) {
  while (*text != '\0' && n + 1 < cap) buf[n++] = *text++;
}

void append_number(char* buf, std::size_t& n, std::size_t cap, int value) {
  char digits[16];
  std::size_t d = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[d++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && d < sizeof digits);
  if (value < 0 && n + 1 < cap) buf[n++] = '-';
  while (d > 0 && n + 1 < cap) buf[n++] = digits[--d];
}

// SIGSEGV: the modem is marked inactive and the statistics written, then
// the fault takes its default course (SA_RESETHAND), so that the crash is
// not reported as a clean exit.
void on_fault(int sig) {
  if (volatile char* b = crash_record.status_byte.load()) *b = '0';
  if (crash_record.stats != nullptr && crash_record.path[0] != '\0') {
    char text[512];
    std::size_t n = 0;
    const std::size_t cap = sizeof text;
    append_text(text, n, cap, "sigVal=0\nsmsCount=");
    append_number(text, n, cap, crash_record.stats->sms_count_now());
    append_text(text, n, cap, "\nsend_rate=");
    append_number(text, n, cap, crash_record.stats->send_rate_now());
    append_text(text, n, cap, "\nrecv_rate=");
    append_number(text, n, cap, crash_record.stats->recv_rate_now());
    append_text(text, n, cap, "\nsim_status=Disabled - SIM Inactive\n");
    const int fd = ::open(crash_record.temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      const bool written = ::write(fd, text, n) == static_cast<ssize_t>(n);
      ::close(fd);
      if (written) ::rename(crash_record.temporary, crash_record.path);
    }
  }
  ::raise(sig);
}

void install_fault_handler(const std::string& stats_path, const Stats& stats) {
  if (stats_path.size() < sizeof crash_record.path) {
    std::memcpy(crash_record.path, stats_path.c_str(), stats_path.size() + 1);
    const std::string tmp = stats_path + ".crash";
    std::memcpy(crash_record.temporary, tmp.c_str(), tmp.size() + 1);
  }
  crash_record.stats = &stats;
  // A fault from an overflowing stack still finds a stack to run on.
  static char alternate_stack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = alternate_stack;
  ss.ss_size = sizeof alternate_stack;
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_handler = on_fault;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  ::sigaction(SIGSEGV, &sa, nullptr);
}

sigset_t daemon_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR1);
  sigaddset(&set, SIGUSR2);
  sigaddset(&set, SIGALRM);
  sigaddset(&set, SIGTERM);
  return set;
}

// The signals are blocked in every thread; this one takes them with
// sigwait, so that nothing runs inside a signal handler:
//   SIGUSR1  rewrites the statistics file at once, also while the main
//            thread is in the middle of a modem exchange;
//   SIGUSR2  is noted for the main loop;
//   SIGALRM  is the timer's tick: rates, due markers, due sweep;
//   SIGTERM  marks the modem inactive, writes the statistics and ends the
//            process, wherever the main thread waits. It detaches and
//            closes nothing itself: the end of the process does that for
//            every thread at once, so the main thread never finds a
//            segment gone between its check and its write.
// What the thread reaches exists before it starts and lives as long as the
// process (ProcessParts below); the status byte, attached later, it reaches
// only through the host's lock.
struct SignalThreadArgs {
  Stats* stats;
  SignalFlags* flags;
  ApplianceHost* host;
  std::string stats_path;
  int wake_fd;
};

// A statistics file that cannot be written (a full file system) keeps its
// old content; said once until it is written again.
void write_statistics(const SignalThreadArgs& a, bool& unwritable) {
  if (a.stats->write(a.stats_path)) {
    if (unwritable) a.host->warn(format("the statistics file %s is written again", a.stats_path.c_str()));
    unwritable = false;
    return;
  }
  const int why = errno;
  if (!unwritable)
    a.host->warn(format("the statistics file %s cannot be written (%s); the old file stays", a.stats_path.c_str(),
                        std::strerror(why)));
  unwritable = true;
}

void signal_thread(SignalThreadArgs a) {
  const sigset_t set = daemon_signals();
  bool stats_unwritable = false;
  for (;;) {
    int sig = 0;
    if (::sigwait(&set, &sig) != 0) continue;
    switch (sig) {
      case SIGUSR1:
        write_statistics(a, stats_unwritable);
        break;
      case SIGUSR2:
        a.flags->usr2.fetch_add(1);
        break;
      case SIGALRM: {
        if (a.stats->tick()) a.flags->unread_sweep_due = true;
        a.flags->markers_due.fetch_add(1);
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(a.wake_fd, &byte, 1);
        break;
      }
      case SIGTERM:
        a.host->begin_termination();
        a.stats->write_final(a.stats_path);
        ::_exit(0);
      default:
        break;
    }
  }
}

int command_socket(int modem_index) {
  corvane::Fd endpoint(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!endpoint.valid()) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(command_port(modem_index)));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(endpoint.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    endpoint.reset();
    std::fputs("bind fails\n", stderr);
    return -1;
  }
  const int flags = ::fcntl(endpoint.get(), F_GETFL);
  ::fcntl(endpoint.get(), F_SETFL, flags | O_NONBLOCK);
  return endpoint.release();
}

std::optional<Datagram> read_datagram(int fd) {
  char buf[datagram_max + 1];
  const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_TRUNC | MSG_DONTWAIT);
  if (n <= 0) return std::nullopt;
  Datagram d;
  if (static_cast<std::size_t>(n) > datagram_max) {
    d.too_long = true;
    return d;
  }
  d.bytes.assign(buf, static_cast<std::size_t>(n));
  return d;
}

void start_timer(const TimeTable& times) {
  auto to_timeval = [](std::chrono::microseconds d) {
    timeval tv{static_cast<time_t>(d.count() / 1000000), static_cast<suseconds_t>(d.count() % 1000000)};
    return tv;
  };
  itimerval it{};
  it.it_value = to_timeval(times.duration(Delay::timer_first));
  it.it_interval = to_timeval(times.duration(Delay::timer_interval));
  ::setitimer(ITIMER_REAL, &it, nullptr);
}

// The descriptors the main loop waits on.
struct LoopInputs {
  int tty;       // the modem port
  int commands;  // the command port
  int wake;      // the signal thread's wake-up pipe
};

struct InputReady {
  bool tty = false;
  bool command = false;
};

void drain_wake_pipe(int wake) {
  char drain[64];
  while (::read(wake, drain, sizeof drain) > 0) {
  }
}

// Waits until the modem port or the command port has input, or the
// deadline has come (a wait of 0 only looks); what the timer made due is
// carried out on the way.
InputReady wait_for_input(Daemon& daemon, const LoopInputs& in, std::chrono::steady_clock::time_point deadline,
                          bool only_look) {
  using clock = std::chrono::steady_clock;
  InputReady ready;
  for (;;) {
    pollfd fds[3] = {{in.tty, POLLIN, 0}, {in.commands, POLLIN, 0}, {in.wake, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    const int r = ::poll(fds, 3, left < 0 || only_look ? 0 : static_cast<int>(left + 1));
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (fds[2].revents & POLLIN)) {
      drain_wake_pipe(in.wake);
      daemon.carry_out_due();
    }
    ready.tty = r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    ready.command = r > 0 && (fds[1].revents & POLLIN) != 0;
    if (ready.tty || ready.command || clock::now() >= deadline) break;
  }
  return ready;
}

[[noreturn]] void main_loop(Daemon& daemon, const TimeTable& times, const LoopInputs& in) {
  for (;;) {
    daemon.pass_before_wait();
    // The complete exchange does not wait while work is queued: the poll
    // only looks for the modem's output and a datagram.
    const auto wait = daemon.work_waiting() ? std::chrono::microseconds(0) : times.duration(Delay::loop_wait);
    const InputReady ready = wait_for_input(daemon, in, std::chrono::steady_clock::now() + wait, wait.count() == 0);
    std::optional<Datagram> datagram;
    if (ready.command) datagram = read_datagram(in.commands);
    daemon.pass_after_wait(ready.tty, datagram);
  }
}

// Start-up steps, each named after what it sets up; a step that fails says
// so on standard error and gives the exit status.
constexpr int startup_failed = 1;

// Signals go to the signal thread (started later); a load distributor that
// went away makes writes fail instead of ending the process.
TimeTable block_signals_and_read_time_scale() {
  const sigset_t set = daemon_signals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  std::string complaint;
  const TimeTable times = TimeTable::from_environment(&complaint);
  if (!complaint.empty()) std::fprintf(stderr, "mdmrelay: %s\n", complaint.c_str());
  return times;
}

bool open_sms_server_socket(ApplianceHost& host) {
  if (host.create_server_socket()) return true;
  std::fputs("Cannot open Socket \n", stderr);
  return false;
}

bool start_signal_thread(Stats& stats, SignalFlags& flags, ApplianceHost& host, const std::string& stats_path,
                         int& wake_read) {
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    std::fputs("mdmrelay: cannot create the wake-up pipe\n", stderr);
    return false;
  }
  install_fault_handler(stats_path, stats);
  std::thread(signal_thread, SignalThreadArgs{&stats, &flags, &host, stats_path, wake[1]}).detach();
  wake_read = wake[0];
  return true;
}

// Without the modem port the daemon cannot work: it says so and stops
// rather than wait on a bad descriptor.
bool open_modem_port(const std::string& device, const TimeTable& times, SerialLine& line) {
  const int tty = open_serial_port(device, times);
  if (tty < 0) {
    std::fprintf(stderr, "mdmrelay: cannot use the modem port \"%s\"; stopping\n", device.c_str());
    return false;
  }
  line.set_fd(tty);
  return true;
}

bool bind_command_port(int index, int& fd) {
  fd = command_socket(index);
  if (fd >= 0) return true;
  std::fprintf(stderr, "mdmrelay: cannot bind the command port %d; stopping\n", command_port(index));
  return false;
}

bool attach_status_segment(ApplianceHost& host, int modem_count) {
  if (!host.attach_status_segment(modem_count)) {
    std::fputs("mdmrelay: the modem status segment (key 99) cannot be attached; stopping\n", stderr);
    return false;
  }
  crash_record.status_byte.store(host.status_byte_address());
  return true;
}

bool attach_hint_segment(ApplianceHost& host) {
  if (host.attach_hint_segment()) return true;
  std::fputs("mdmrelay: the encoding hint segment (key 9) cannot be attached; stopping\n", stderr);
  return false;
}

// The parts of the process that the signal thread shares with the main
// thread. They are made once and never destroyed: a start-up that fails
// returns from run() while the signal thread still waits for signals.
struct ProcessParts {
  ProcessParts(int index, const TimeTable& times) : host(index, times) {}
  ApplianceHost host;
  Stats stats;
  SignalFlags flags;
};

}  // namespace

int run(int argc, char** argv) {
  const std::string device = argc > 1 ? argv[argc - 1] : "";
  const int index = corvane::get_modem_index(device.c_str());
  const TimeTable times = block_signals_and_read_time_scale();

  static ProcessParts* const parts = new ProcessParts(index, times);
  ApplianceHost& host = parts->host;
  Stats& stats = parts->stats;
  SignalFlags& flags = parts->flags;
  if (!open_sms_server_socket(host)) return startup_failed;
  host.open_log();

  const int modem_count = corvane::get_modem_count();
  const Config config = Config::for_device(device, modem_count);
  SerialLine line(-1, times);
  Daemon daemon(config, times, line, host, stats, flags);
  daemon.load_settings();

  // The statistics are loaded and the log open: the signal thread may run.
  int wake = -1;
  if (!start_signal_thread(stats, flags, host, config.stats, wake)) return startup_failed;
  host.write_pid_record(device);
  int commands = -1;
  if (!open_modem_port(device, times, line) || !bind_command_port(index, commands)) return startup_failed;
  if (!attach_status_segment(host, modem_count)) return startup_failed;
  host.open_ld_fifo();  // waits for its reader
  if (!attach_hint_segment(host)) return startup_failed;

  daemon.start_modem();
  start_timer(times);
  daemon.send_loopback_message();
  daemon.reload_unfinished_jobs();

  main_loop(daemon, times, LoopInputs{line.fd(), commands, wake});
}

}  // namespace mdmrelay
