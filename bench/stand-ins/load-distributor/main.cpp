// load-distributor: stands in for the process that hands out jobs and
// learns from the daemons when a modem is free and a job is done.
//
//   load-distributor [--fifo PATH] [--record FILE] [--away-after N] [--state FILE]
//                    [--distribute]
//
// Creates the FIFO PATH (default /var/run/LD_FIFO) unless it exists, opens
// it for reading (so a daemon's blocking open for writing proceeds), prints
// "ready" and appends every line it reads to FILE (default
// /var/bench/ld-lines) as one record
//
//     <time> <escaped line>\n
//
// <time> CLOCK_MONOTONIC seconds ("%.6f") at receipt; the line with its
// line feed, escaped as bench/common/appliance-setup/bench_records.h says ("free:0\n"
// is recorded as the characters free:0\n). When every writer has closed it
// records an unfinished line without line feed and opens the FIFO again,
// so daemons may come, go and restart.
//
// It keeps each modem's free or busy state and its job results
// (modem_state.h); with --state FILE it replaces FILE whole after every
// change of them.
//
// With --distribute it hands out the SMS server's jobs (distributor.h):
// they arrive on the Unix datagram socket /var/run/LD_JOBS (job_link.h),
// wait by priority and go to free modems as command datagrams on their
// command ports; the SMS server hears which modem took each, and a direct
// message's result, which the daemon gives only here. Each job is
// kept until its result: a daemon that restarted (its pid record changed
// when it said free) is handed again every job it never reported that its
// unfinished-jobs list does not hold. It writes
// /var/run/job_stats_file and /var/tmp/ld_n_job_stats at start and after
// every change, each whole.
//
// Going away, to show a daemon a vanished reader: SIGUSR1 (or the N-th line
// with --away-after N) reads what is in the FIFO, closes the read side and
// prints "away"; SIGUSR2 opens it again and prints "back". SIGTERM ends it
// with status 0.
#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_records.h"
#include "bench/common/options.h"
#include "bench/stand-ins/load-distributor/job_desk.h"
#include "common-corvane/fd/fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Reader {
  std::string path;
  corvane::Fd record;
  corvane::Fd fd;
  std::string partial;
  long lines = 0;
  load_distributor::JobDesk* desk = nullptr;

  bool open_fifo() {
    fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    return fd.valid();
  }
  void write_record(std::string_view line) {
    const std::string r = bench::ld_line_record(bench::monotonic_seconds(), line);
    if (::write(record.get(), r.data(), r.size()) != ssize_t(r.size()))
      std::fprintf(stderr, "load-distributor: write record: %s\n", std::strerror(errno));
    ++lines;
    desk->take_line(line);
  }
  // Records the complete lines of partial (and pieces that grew too long).
  void take_lines() {
    std::size_t start = 0;
    for (std::size_t nl; (nl = partial.find('\n', start)) != std::string::npos; start = nl + 1)
      write_record(std::string_view(partial).substr(start, nl + 1 - start));
    partial.erase(0, start);
    while (partial.size() >= bench::ld_max_line) {
      write_record(std::string_view(partial).substr(0, bench::ld_max_line));
      partial.erase(0, bench::ld_max_line);
    }
  }
  void flush_partial() {
    if (!partial.empty()) write_record(partial);
    partial.clear();
  }
  // Reads what the FIFO holds; false when every writer has closed.
  bool read_available() {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd.get(), buf, sizeof buf);
      if (n > 0) {
        partial.append(buf, std::size_t(n));
        take_lines();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return true;
      return false;
    }
  }
  // Opens the read side anew before closing the old one, so that the FIFO
  // never lacks a reader in between.
  bool reopen_fifo() {
    corvane::Fd fresh(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fresh.valid()) return false;
    fd = std::move(fresh);
    return true;
  }
  void close_fifo() { fd.reset(); }
};

void say(const char* word) {
  std::printf("%s\n", word);
  std::fflush(stdout);
}

// The FIFO at path, made when it is not there; false (said why) when it
// cannot be made or the path is something else.
bool ensure_fifo(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (::mkfifo(path.c_str(), 0666) == 0) return true;
    std::fprintf(stderr, "load-distributor: mkfifo %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  if (S_ISFIFO(st.st_mode)) return true;
  std::fprintf(stderr, "load-distributor: %s exists and is no FIFO\n", path.c_str());
  return false;
}

enum class Next { go_on, stop, fail };

// While away the FIFO has no reader; the line begun is recorded first.
struct Presence {
  Reader& r;
  bool away = false;

  void go_away() {
    r.flush_partial();
    r.close_fifo();
    away = true;
    say("away");
  }
  bool come_back() {
    if (!r.open_fifo()) return false;
    away = false;
    say("back");
    return true;
  }
};

// SIGUSR1 goes away, SIGUSR2 comes back, SIGTERM and SIGINT end it.
Next on_signal(int sfd, Presence& presence) {
  signalfd_siginfo si{};
  if (::read(sfd, &si, sizeof si) != ssize_t(sizeof si)) return Next::go_on;
  if (si.ssi_signo == SIGUSR1 && !presence.away) {
    if (presence.r.fd.valid()) presence.r.read_available();
    presence.go_away();
  } else if (si.ssi_signo == SIGUSR2 && presence.away) {
    if (!presence.come_back()) return Next::fail;
  } else if (si.ssi_signo == SIGTERM || si.ssi_signo == SIGINT) {
    if (presence.r.fd.valid()) presence.r.read_available();
    presence.r.flush_partial();
    return Next::stop;
  }
  return Next::go_on;
}

// The FIFO's lines read; after away_after lines (when not negative) it
// goes away once.
Next on_fifo(Presence& presence, load_distributor::JobDesk& desk, long& away_after) {
  Reader& r = presence.r;
  if (!r.read_available()) {
    // Every writer closed: keep what they left, then wait for the next.
    r.flush_partial();
    if (!r.reopen_fifo()) return Next::fail;
  }
  desk.lines_read();
  if (away_after >= 0 && r.lines >= away_after && !presence.away) {
    presence.go_away();
    away_after = -1;
  }
  return Next::go_on;
}

// Serves the FIFO, the job desk and the signals until SIGTERM or SIGINT
// (0) or an error (1).
int serve(int sfd, Reader& r, load_distributor::JobDesk& desk, long away_after) {
  Presence presence{r};
  for (;;) {
    // The FIFO last: it is left out while away.
    pollfd fds[3] = {{sfd, POLLIN, 0}, {desk.socket(), POLLIN, 0}, {r.fd.get(), POLLIN, 0}};
    if (::poll(fds, r.fd.valid() ? 3 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    Next next = Next::go_on;
    if (fds[0].revents != 0) {
      next = on_signal(sfd, presence);
    } else {
      if (fds[1].revents != 0) desk.take_datagrams();
      if (r.fd.valid() && fds[2].revents != 0) next = on_fifo(presence, desk, away_after);
    }
    if (next == Next::stop) return 0;
    if (next == Next::fail) return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Reader r;
  r.path = bench::ld_fifo;
  std::string record = bench::ld_lines_file;
  long away_after = -1;
  load_distributor::DeskOptions desk_options;
  const bench::Option options[] = {
      bench::text("--fifo", r.path),
      bench::text("--record", record),
      bench::text("--state", desk_options.state_path),
      bench::flag("--distribute", desk_options.distribute),
      bench::leading_number("--away-after", away_after),
  };
  if (const auto refused =
          bench::refusal("load-distributor", bench::read_options(argc, argv, options),
                         "usage: load-distributor [--fifo PATH] [--record FILE] [--away-after N] [--state FILE]\n"
                         "                        [--distribute]\n"))
    return *refused;
  sigset_t mask;
  sigemptyset(&mask);
  for (int sig : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2}) sigaddset(&mask, sig);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  const int sfd = ::signalfd(-1, &mask, SFD_CLOEXEC);
  if (sfd < 0) return 1;

  if (!ensure_fifo(r.path)) return 1;
  r.record.reset(::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!r.record.valid() || !r.open_fifo()) {
    std::fprintf(stderr, "load-distributor: open: %s\n", std::strerror(errno));
    return 1;
  }
  load_distributor::JobDesk desk(desk_options);
  if (const std::string e = desk.open(); !e.empty()) {
    std::fprintf(stderr, "load-distributor: %s\n", e.c_str());
    return 1;
  }
  r.desk = &desk;
  say("ready");

  return serve(sfd, r, desk, away_after);
}
