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
#include "bench/common/usage.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_records.h"
#include "bench/stand-ins/load-distributor/job_desk.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Reader {
  std::string path;
  int record = -1;
  int fd = -1;
  std::string partial;
  long lines = 0;
  load_distributor::JobDesk* desk = nullptr;

  bool open_fifo() {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0;
  }
  void write_record(std::string_view line) {
    const std::string r = bench::ld_line_record(bench::monotonic_seconds(), line);
    if (::write(record, r.data(), r.size()) != ssize_t(r.size()))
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
      const ssize_t n = ::read(fd, buf, sizeof buf);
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
    const int old = fd;
    if (!open_fifo()) return false;
    if (old >= 0) ::close(old);
    return true;
  }
  void close_fifo() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

void say(const char* word) {
  std::printf("%s\n", word);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Reader r;
  r.path = bench::ld_fifo;
  std::string record = bench::ld_lines_file;
  long away_after = -1;
  load_distributor::DeskOptions desk_options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--fifo" && i + 1 < argc) {
      r.path = argv[++i];
    } else if (a == "--record" && i + 1 < argc) {
      record = argv[++i];
    } else if (a == "--state" && i + 1 < argc) {
      desk_options.state_path = argv[++i];
    } else if (a == "--distribute") {
      desk_options.distribute = true;
    } else if (a == "--away-after" && i + 1 < argc) {
      away_after = std::strtol(argv[++i], nullptr, 10);
    } else {
      return bench::refuse_option("load-distributor", a,
                                  "usage: load-distributor [--fifo PATH] [--record FILE] [--away-after N] [--state FILE]\n"
                                  "                        [--distribute]\n");
    }
  }
  sigset_t mask;
  sigemptyset(&mask);
  for (int sig : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2}) sigaddset(&mask, sig);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  const int sfd = ::signalfd(-1, &mask, SFD_CLOEXEC);
  if (sfd < 0) return 1;

  struct stat st {};
  if (::lstat(r.path.c_str(), &st) != 0) {
    if (::mkfifo(r.path.c_str(), 0666) != 0) {
      std::fprintf(stderr, "load-distributor: mkfifo %s: %s\n", r.path.c_str(), std::strerror(errno));
      return 1;
    }
  } else if (!S_ISFIFO(st.st_mode)) {
    std::fprintf(stderr, "load-distributor: %s exists and is no FIFO\n", r.path.c_str());
    return 1;
  }
  r.record = ::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (r.record < 0 || !r.open_fifo()) {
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

  bool away = false;
  for (;;) {
    // The FIFO last: it is left out while away.
    pollfd fds[3] = {{sfd, POLLIN, 0}, {desk.socket(), POLLIN, 0}, {r.fd, POLLIN, 0}};
    if (::poll(fds, r.fd >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (fds[0].revents != 0) {
      signalfd_siginfo si{};
      if (::read(sfd, &si, sizeof si) != ssize_t(sizeof si)) continue;
      if (si.ssi_signo == SIGUSR1 && !away) {
        if (r.fd >= 0) r.read_available();
        r.flush_partial();
        r.close_fifo();
        away = true;
        say("away");
      } else if (si.ssi_signo == SIGUSR2 && away) {
        if (!r.open_fifo()) return 1;
        away = false;
        say("back");
      } else if (si.ssi_signo == SIGTERM || si.ssi_signo == SIGINT) {
        if (r.fd >= 0) r.read_available();
        r.flush_partial();
        return 0;
      }
      continue;
    }
    if (fds[1].revents != 0) desk.take_datagrams();
    if (r.fd < 0 || fds[2].revents == 0) continue;
    if (!r.read_available()) {
      // Every writer closed: keep what they left, then wait for the next.
      r.flush_partial();
      if (!r.reopen_fifo()) return 1;
    }
    desk.lines_read();
    if (away_after >= 0 && r.lines >= away_after && !away) {
      r.flush_partial();
      r.close_fifo();
      away = true;
      away_after = -1;
      say("away");
    }
  }
}
