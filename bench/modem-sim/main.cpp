// modem-sim: one simulated GSM modem on a pseudo-terminal.
//
//   modem-sim --link /dev/ttyMU1a --control /var/bench/modem-a.ctl
//             [--transcript FILE] [--echo-off] [--no-sim] [--ready-delay MS]
//             [--reply-delay MS] [--csq RSSI,BER] [--storage SLOTS]
//             [--first-reference N] [--wind-mask N] [--no-length-check]
//             [--network-delay MS] [--answer-queries] [--charset NAME]
//
// It opens a pseudo-terminal, links its slave at the --link path (an
// existing symbolic link there is replaced; any other file is left alone
// and the program stops), binds the control socket (mode 0600) and prints
// "ready" on standard output. It runs until SIGTERM or SIGINT, then removes
// the link and the socket and exits 0.
//
// What it records:
// - the transcript file (--transcript, appended): one line per piece of
//   bytes on the line, "<ms since start, 3 decimals> >> <escaped bytes>" for
//   the daemon's bytes and "... << ..." for the modem's (\r, \n, \t, \\ and
//   \xNN escapes);
// - in memory, for the control channel: the transcript, every command line,
//   every submitted message (see docs/modem-sim.md).
//
// The slave side is put in raw mode and kept open by the simulator itself,
// so that the line never hangs up between two openings by the daemon. The
// master side is non-blocking: when the daemon stops reading, output waits
// in a bounded queue (kMaxPendingOutput; beyond it output is dropped, and
// the drop is written to the transcript) and nothing blocks.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "bench/common/files.h"
#include "bench/common/options.h"
#include "bench/modem-sim/control.h"
#include "bench/modem-sim/modem.h"
#include "bench/modem-sim/transcript.h"
#include "bench/modem-sim/wire.h"
#include "common-corvane/fd/fd.h"

namespace {

using modem_sim::Config;

// 1 MiB (1,048,576 bytes). write_line() holds pending_out_ to this size.
constexpr std::size_t kMaxPendingOutput = 1u << 20;
constexpr std::size_t kMaxClients = 64;
// Size of the stack buffers in read_line() and read_client(), and also the slack read_client()
// allows beyond a longest request line.
constexpr std::size_t kReadChunk = 65536;

// An empty `transcript` means no transcript file; `link` and `control` must both be given, or
// parse_options() refuses the command line.
struct Options {
  std::string link;
  std::string control;
  std::string transcript;
  Config config;
};

void usage() {
  std::fputs(
      "usage: modem-sim --link PATH --control PATH [--transcript FILE] [--echo-off] [--no-sim]\n"
      "                 [--ready-delay MS] [--reply-delay MS] [--csq RSSI,BER] [--storage SLOTS]\n"
      "                 [--first-reference N] [--wind-mask N] [--no-length-check]\n"
      "                 [--network-delay MS] [--answer-queries] [--charset NAME]\n",
      stderr);
}

// "NAME N" with N from lo to hi.
template <class Integer>
bench::Option number_option(std::string_view name, long lo, long hi, Integer& to) {
  // The setter keeps a reference to `to`, so the variable must outlive the option table. The range
  // is checked before the cast, and a refused number leaves the default untouched.
  return bench::with_value(name, [lo, hi, &to](std::string_view text) {
    const auto n = modem_sim::to_integer(text);
    if (!n || *n < lo || *n > hi) return false;
    to = static_cast<Integer>(*n);
    return true;
  });
}

// "--csq RSSI,BER", both 0 to 99.
bool take_csq(std::string_view v, Config& config) {
  // For "17,0" the comma is at 2, which gives rssi 17 and ber 0. For "17" there is no comma: the
  // first substr() takes the whole text, ber stays nullopt and the value is refused. Both numbers
  // are checked before either is stored.
  const std::size_t comma = v.find(',');
  const auto rssi = modem_sim::to_integer(v.substr(0, comma));
  const auto ber = comma == std::string_view::npos ? std::nullopt : modem_sim::to_integer(v.substr(comma + 1));
  if (!rssi || !ber || *rssi < 0 || *rssi > 99 || *ber < 0 || *ber > 99) return false;
  config.rssi = static_cast<int>(*rssi);
  config.ber = static_cast<int>(*ber);
  return true;
}

// An unknown name leaves config.charset as it was and makes the option fail.
bool take_charset(std::string_view name, Config& config) {
  const auto set = modem_sim::charset_from_name(std::string(name));
  if (!set) return false;
  config.charset = *set;
  return true;
}

// Returns nullopt for a refused argument or a missing path; main() then prints the usage text and
// exits with 2.
std::optional<Options> parse_options(int argc, char** argv) {
  Options o;
  Config& c = o.config;
  // The entries write straight into `o` through references, so the table has to stay local to this
  // function, and `o` is complete once read_options() returns.
  const bench::Option table[] = {
      bench::text("--link", o.link),
      bench::text("--control", o.control),
      bench::text("--transcript", o.transcript),
      bench::flag("--echo-off", c.echo, false),
      bench::flag("--no-sim", c.sim_present, false),
      bench::flag("--no-length-check", c.length_check, false),
      bench::flag("--answer-queries", c.answer_queries),
      number_option("--ready-delay", 0, 600000, c.ready_delay_ms),
      number_option("--reply-delay", 0, 600000, c.reply_delay_ms),
      number_option("--network-delay", 0, 600000, c.network_delay_ms),
      number_option("--storage", 1, modem_sim::kMaxStorage, c.storage_slots),
      number_option("--first-reference", 0, 255, c.first_reference),
      number_option("--wind-mask", 0, 65535, c.wind_mask),
      bench::with_value("--charset", [&c](std::string_view v) { return take_charset(v, c); }),
      bench::with_value("--csq", [&c](std::string_view v) { return take_csq(v, c); }),
  };
  if (const bench::OptionsRead read = bench::read_options(argc, argv, table); !read.complete) {
    // The length is passed explicitly, so the refused text need not end in a null byte.
    std::fprintf(stderr, "modem-sim: bad argument %.*s\n", int(read.refused.size()), read.refused.data());
    return std::nullopt;
  }
  if (o.link.empty() || o.control.empty()) return std::nullopt;
  return o;
}

using corvane::Fd;

// One control connection. `in` holds received bytes not yet taken as request lines, `out` holds
// replies the socket has not accepted yet. While `wait` is set, serve() takes no further line from
// `in`.
struct Client {
  Fd fd;
  std::string in;
  std::string out;
  std::optional<modem_sim::Wait> wait;
  bool closing = false;  // peer gone or protocol error: close once flushed
};

// Time since the simulator was built. The steady clock keeps deadlines and reply delays right when
// the system time is changed.
class Clock {
 public:
  std::int64_t us() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  }
  // Rounds down: 1999 us is 1 ms.
  std::int64_t ms() const { return us() / 1000; }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A single-threaded loop around poll(). Bytes from the line go through read_line() into modem_,
// and write_line() brings the modem's answers back when they fall due. Requests go through
// read_client() and serve(), and their replies leave through flush_clients(). With no threads, the
// methods share the members without locks.
class Simulator {
 public:
  Simulator(Options options, Fd master, Fd slave, std::string slave_name, Fd listener, Fd transcript_file, Fd signals)
      : options_(std::move(options)),
        master_(std::move(master)),
        slave_(std::move(slave)),
        slave_name_(std::move(slave_name)),
        listener_(std::move(listener)),
        transcript_file_(std::move(transcript_file)),
        signals_(std::move(signals)),
        modem_(options_.config, clock_.ms()) {}

  // Returns 0 when a termination signal arrives and 1 when poll() fails.
  int run();

 private:
  void record(bool to_modem, std::string_view bytes);
  void read_line();
  void write_line();
  void accept_client();
  void serve(Client& c);
  void answer_waits();
  void flush_clients();
  int poll_timeout();
  void fill_poll_set(std::vector<pollfd>& fds) const;
  void read_client(Client& c);

  // Members are initialised in the order declared here, and modem_ is built from options_.config
  // and clock_.ms(), so those two must stay above it.
  Options options_;
  Clock clock_;
  Fd master_;
  // Not read or written by the simulator. Holding it open keeps reads on the master from failing
  // with EIO while no daemon has the terminal open.
  Fd slave_;
  std::string slave_name_;
  Fd listener_;
  Fd transcript_file_;
  Fd signals_;
  modem_sim::Modem modem_;
  modem_sim::Transcript transcript_;
  // Modem output that is already due but that the master has not accepted yet.
  std::string pending_out_;
  // A list, so that erasing one client leaves references to the others valid.
  std::list<Client> clients_;
  bool line_broken_ = false;  // the master reported an error: back off
};

// Builds one Piece and uses it for both records, so the memory and the file carry the same time
// and bytes.
void Simulator::record(bool to_modem, std::string_view bytes) {
  const modem_sim::Piece piece{clock_.us(), to_modem, std::string(bytes)};
  transcript_.add(piece.us, piece.to_modem, piece.bytes);
  if (transcript_file_.valid()) bench::write_all(transcript_file_.get(), modem_sim::transcript_line(piece) + "\n");
}

// Reads until the master has nothing left, which relies on it being non-blocking. Each piece is
// recorded before the modem sees it, so the transcript shows a command ahead of its answer.
void Simulator::read_line() {
  char buf[kReadChunk];
  for (;;) {
    const ssize_t n = ::read(master_.get(), buf, sizeof buf);
    if (n > 0) {
      const std::string_view bytes(buf, static_cast<std::size_t>(n));
      record(true, bytes);
      modem_.feed(bytes, clock_.ms());
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN only means the line is drained; any other error marks it broken for poll_timeout().
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) line_broken_ = true;
    return;
  }
}

void Simulator::write_line() {
  std::string due = modem_.take_due(clock_.ms());
  if (!due.empty()) {
    // The min() keeps the unsigned subtraction from wrapping. With 1,048,000 bytes queued there is
    // room for 576; if 1,000 more are due, the first 576 are kept and 424 dropped.
    const std::size_t room = kMaxPendingOutput - std::min(kMaxPendingOutput, pending_out_.size());
    if (due.size() > room) {
      const std::string note =
          "[modem-sim: daemon not reading; dropped " + std::to_string(due.size() - room) + " bytes]";
      // Recorded as if the modem had sent it, but the note never goes on the line.
      record(false, note);
      due.resize(room);
    }
    pending_out_ += due;
  }
  while (!pending_out_.empty()) {
    const ssize_t n = ::write(master_.get(), pending_out_.data(), pending_out_.size());
    if (n > 0) {
      // Output is recorded when the master takes it, not when it falls due, so a partial write
      // shows as several pieces and queued bytes do not show yet.
      record(false, std::string_view(pending_out_).substr(0, static_cast<std::size_t>(n)));
      pending_out_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // EAGAIN: wait for POLLOUT
  }
}

void Simulator::accept_client() {
  for (;;) {
    Fd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    // The listener is non-blocking, so an invalid descriptor normally means that no connection is
    // left to accept.
    if (!fd.valid()) return;
    // A client over the limit gets one attempt at an error line, its result ignored, and is not
    // added to the list. The size less one leaves out the terminating null.
    if (clients_.size() >= kMaxClients) {
      static const char kBusy[] = "error too many clients\n";
      (void)!::write(fd.get(), kBusy, sizeof kBusy - 1);
      continue;
    }
    clients_.emplace_back();
    clients_.back().fd = std::move(fd);
  }
}

void Simulator::serve(Client& c) {
  // One request at a time per client: later lines wait behind a pending wait.
  while (!c.wait && !c.closing) {
    const std::size_t nl = c.in.find('\n');
    if (nl == std::string::npos) {
      // Reached only when no newline has arrived, so this is an unfinished line already over the
      // limit. Setting `closing` ends the service, and flush_clients() drops the client after
      // sending the error.
      if (c.in.size() > modem_sim::kMaxRequestLine) {
        c.out += "error request line too long\n";
        c.closing = true;
        c.in.clear();
      }
      return;
    }
    const std::string line = c.in.substr(0, nl);
    // The line and its newline leave the buffer before the command runs, so a pending wait does
    // not run it again later.
    c.in.erase(0, nl + 1);
    // The answer is either a reply or a Wait. Storing the Wait ends the loop, and the remaining
    // lines stay in `in` until answer_waits() settles it.
    modem_sim::ControlAnswer a = modem_sim::handle_control(modem_, transcript_, line, clock_.ms());
    if (a.wait)
      c.wait = std::move(a.wait);
    else
      c.out += a.reply + "\n";
  }
}

void Simulator::answer_waits() {
  // Taken once, so all waits in this pass are judged against the same time.
  const std::int64_t now = clock_.ms();
  for (Client& c : clients_) {
    if (!c.wait) continue;
    if (auto r = modem_sim::wait_reply(modem_, *c.wait, now)) {
      c.out += *r + "\n";
      c.wait.reset();
      // Runs the lines that queued up behind the wait. One of them may start a new wait, which the
      // next pass looks at.
      serve(c);
    }
  }
}

// Flushes replies to clients; drops those that are done.
void Simulator::flush_clients() {
  for (auto it = clients_.begin(); it != clients_.end();) {
    Client& c = *it;
    while (!c.out.empty()) {
      const ssize_t n = ::send(c.fd.get(), c.out.data(), c.out.size(), MSG_NOSIGNAL);
      if (n > 0) {
        c.out.erase(0, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // The peer cannot be reached: its unsent replies are thrown away, so that the test below
      // erases it. On EAGAIN they are kept, and fill_poll_set() asks for POLLOUT.
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        c.closing = true;
        c.out.clear();
      }
      break;
    }
    if (c.closing && c.out.empty())
      it = clients_.erase(it);
    else
      ++it;
  }
}

// How long to sleep: the next piece of output or the nearest deadline (at
// most 20 ms after the line broke).
int Simulator::poll_timeout() {
  const std::int64_t now = clock_.ms();
  std::optional<std::int64_t> wake = modem_.next_due();
  for (const Client& c : clients_)
    if (c.wait && (!wake || c.wait->deadline_ms < *wake)) wake = c.wait->deadline_ms;
  // Without a due time or a deadline, poll() sleeps until a descriptor is ready.
  int timeout = -1;
  // With now at 5,000, a wake time of 5,200 gives 200 ms and one of 4,900 gives 0. A longer sleep
  // is cut to 60 s, which does no harm because run() works it out again.
  if (wake) timeout = static_cast<int>(std::clamp<std::int64_t>(*wake - now, 0, 60'000));
  if (line_broken_) {
    timeout = timeout < 0 ? 20 : std::min(timeout, 20);
    // The flag shortens a single sleep; read_line() or run() must set it again if the line is
    // still broken.
    line_broken_ = false;
  }
  return timeout;
}

// Signals, the control socket, the line, then every client in turn.
void Simulator::fill_poll_set(std::vector<pollfd>& fds) const {
  fds.clear();
  // run() finds the results by position: 0 signals, 1 listener, 2 master, clients from 3 on.
  // Change both together.
  fds.push_back({signals_.get(), POLLIN, 0});
  fds.push_back({listener_.get(), POLLIN, 0});
  // POLLOUT is asked for only while output is queued; otherwise a writable descriptor would end
  // every sleep at once.
  fds.push_back({master_.get(), static_cast<short>(POLLIN | (pending_out_.empty() ? 0 : POLLOUT)), 0});
  for (const Client& c : clients_)
    fds.push_back({c.fd.get(), static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
}

void Simulator::read_client(Client& c) {
  char buf[kReadChunk];
  for (;;) {
    const ssize_t n = ::recv(c.fd.get(), buf, sizeof buf, 0);
    if (n > 0) {
      c.in.append(buf, static_cast<std::size_t>(n));
      // Leaves the rest in the socket; poll() reports it again on the next round.
      if (c.in.size() > modem_sim::kMaxRequestLine + kReadChunk) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      // Gone: answer what is complete, forget a pending wait.
      serve(c);
      // Lines queued behind a pending wait are not run: serve() above returned at once, and
      // `closing` stops the one below. Replies already in `out` are still sent, so a client that
      // only shut down its sending side can read them.
      c.wait.reset();
      c.closing = true;
    }
    break;
  }
  serve(c);
}

int Simulator::run() {
  std::vector<pollfd> fds;
  for (;;) {
    // Everything the last round produced is handed on before sleeping. The timeout and the poll
    // set come after these three calls because they depend on the output and waits left over.
    write_line();
    answer_waits();
    flush_clients();
    const int timeout = poll_timeout();
    fill_poll_set(fds);
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) {
      std::perror("modem-sim: poll");
      return 1;
    }
    // A timeout or an interrupted poll() has no events to read; the next pass handles whatever has
    // fallen due.
    if (ready <= 0) continue;

    // The signal is not read from the descriptor, since its arrival alone ends the run.
    if ((fds[0].revents & POLLIN) != 0) return 0;
    if ((fds[1].revents & POLLIN) != 0) accept_client();
    if ((fds[2].revents & POLLIN) != 0) read_line();
    // When there is also input, read_line() has just drained it and met any error itself.
    if ((fds[2].revents & (POLLHUP | POLLERR)) != 0 && (fds[2].revents & POLLIN) == 0) line_broken_ = true;

    std::size_t k = 3;
    for (Client& c : clients_) {
      // accept_client() may have added clients after the poll set was filled. They are at the end
      // of the list with no entry in `fds`, so they wait for the next round. No client is erased
      // in between, so the earlier positions still match.
      if (k >= fds.size()) break;
      const short ev = fds[k++].revents;
      if ((ev & (POLLIN | POLLHUP | POLLERR)) != 0) read_client(c);
    }
  }
}

// The pseudo-terminal: master non-blocking, slave raw and kept open.
bool open_pty(Fd* master, Fd* slave, std::string* slave_name) {
  // O_NOCTTY keeps the terminal from becoming the simulator's controlling terminal. The three
  // results are handed over only after every check has passed.
  Fd m(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (m.get() < 0 || ::grantpt(m.get()) != 0 || ::unlockpt(m.get()) != 0) {
    std::perror("modem-sim: pseudo-terminal");
    return false;
  }
  char name[128];
  if (::ptsname_r(m.get(), name, sizeof name) != 0) {
    std::perror("modem-sim: ptsname");
    return false;
  }
  Fd s(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (s.get() < 0) {
    std::perror("modem-sim: open slave");
    return false;
  }
  termios t{};
  if (::tcgetattr(s.get(), &t) == 0) {
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B115200);
    ::cfsetospeed(&t, B115200);
    // With both at 0, a blocking read on the slave returns at once even when no byte is there. The
    // daemon finds these settings when it opens the terminal, unless it sets its own.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(s.get(), TCSANOW, &t);
  }
  // The read and write loops end on EAGAIN; on a blocking master they would stall the whole
  // simulator.
  const int flags = ::fcntl(m.get(), F_GETFL);
  if (flags < 0 || ::fcntl(m.get(), F_SETFL, flags | O_NONBLOCK) < 0) {
    std::perror("modem-sim: fcntl");
    return false;
  }
  *master = std::move(m);
  *slave = std::move(s);
  *slave_name = name;
  return true;
}

bool make_link(const std::string& link, const std::string& target) {
  struct stat st {};
  // lstat() looks at the link itself. A link left by an earlier run may point to a terminal that
  // is gone; stat() would report it as missing, and symlink() would then fail because the name
  // exists.
  if (::lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      std::fprintf(stderr, "modem-sim: %s exists and is not a symbolic link; not replacing it\n", link.c_str());
      return false;
    }
    ::unlink(link.c_str());
  }
  if (::symlink(target.c_str(), link.c_str()) != 0) {
    std::fprintf(stderr, "modem-sim: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Removes the link only if it still points to this run's terminal, so one that has since been
// redirected is left alone.
void remove_link(const std::string& link, const std::string& target) {
  char buf[256];
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  // readlink() adds no terminating null, so the length comes from its return value.
  if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == target) ::unlink(link.c_str());
}

Fd listen_control(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path has a fixed size and must also hold the null, so a path exactly as long as the array
  // is refused.
  if (path.size() >= sizeof addr.sun_path) {
    std::fprintf(stderr, "modem-sim: control path too long: %s\n", path.c_str());
    return Fd();
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  struct stat st {};
  // bind() fails when the name already exists, so a socket file left by an earlier run is removed
  // first.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      std::fprintf(stderr, "modem-sim: %s exists and is not a socket; not replacing it\n", path.c_str());
      return Fd();
    }
    ::unlink(path.c_str());
  }
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Fd();
  // The socket file gets its permissions from the umask during bind(), so group and others have no
  // access from the start. The umask belongs to the whole process and is put back straight after.
  const mode_t old = ::umask(077);
  const int bound = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (bound != 0 || ::listen(fd.get(), 16) != 0) {
    std::fprintf(stderr, "modem-sim: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
    return Fd();
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    usage();
    return 2;
  }
  // Writing the busy reply to a client that has already left would otherwise end the process.
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  // signalfd only receives signals that are blocked. Blocking them before the link and socket are
  // made also means that a SIGTERM during setup stays pending until run() sees it, so the cleanup
  // still happens.
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  Fd signals(::signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC));
  if (signals.get() < 0) {
    std::perror("modem-sim: signalfd");
    return 1;
  }

  Fd master, slave;
  std::string slave_name;
  if (!open_pty(&master, &slave, &slave_name)) return 1;
  Fd transcript;
  if (!options->transcript.empty()) {
    transcript = Fd(::open(options->transcript.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (transcript.get() < 0) {
      std::fprintf(stderr, "modem-sim: cannot open %s: %s\n", options->transcript.c_str(), std::strerror(errno));
      return 1;
    }
  }
  Fd listener = listen_control(options->control);
  if (listener.get() < 0) return 1;
  // The control socket exists by now, so a failure here has to remove it again.
  if (!make_link(options->link, slave_name)) {
    ::unlink(options->control.c_str());
    return 1;
  }

  // Copies for the cleanup, because *options is moved into the simulator.
  const std::string link = options->link;
  const std::string control = options->control;
  int status = 0;
  {
    // The inner block destroys the simulator before the link and the socket file are removed.
    // slave_name is copied, not moved, because remove_link() compares against it.
    Simulator sim(std::move(*options), std::move(master), std::move(slave), slave_name, std::move(listener),
                  std::move(transcript), std::move(signals));
    // Printed once the link exists and the socket is listening, so a script that waits for it can
    // connect at once. The flush matters when standard output is a pipe, which is buffered.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    status = sim.run();
  }
  remove_link(link, slave_name);
  ::unlink(control.c_str());
  return status;
}
