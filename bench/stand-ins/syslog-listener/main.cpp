// syslog-listener: stands in for the system logger on the box's /dev/log.
//
//   syslog-listener [--socket PATH] [--record FILE] [--raw FILE]
//
// Binds the Unix datagram socket PATH (default /dev/log; a stale socket
// there is removed first), prints "ready" and records every message that
// syslog() sends: FILE (default /var/bench/syslog) gets one record
//
//     <time> <facility> <priority> <ident> <pid> <text>\n
//
// and the raw file (default /var/bench/syslog.raw) the message itself
//
//     <time> <escaped message>\n
//
// in the same order. The forms are those of
// bench/common/appliance-setup/bench_records.h: facility and priority by name
// ("local0", "info"), the ident escaped with blanks as \x20, the pid or "-",
// the text escaped; a message not in syslog()'s form is recorded as
// "<time> ? ? - - <escaped message>". SIGTERM ends it with status 0.
#include "bench/common/usage.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_records.h"
#include "bench/common/appliance-setup/bench_socket.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// syslog() sends at most a few kilobytes; bigger datagrams are cut here.
constexpr std::size_t max_message = 65536;

int fail(const char* what) {
  std::fprintf(stderr, "syslog-listener: %s: %s\n", what, std::strerror(errno));
  return 1;
}

bool append(int fd, const std::string& r) { return ::write(fd, r.data(), r.size()) == ssize_t(r.size()); }

}  // namespace

int main(int argc, char** argv) {
  std::string path = bench::syslog_socket;
  std::string record = bench::syslog_file;
  std::string raw = bench::syslog_raw_file;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--socket" && i + 1 < argc) {
      path = argv[++i];
    } else if (a == "--record" && i + 1 < argc) {
      record = argv[++i];
    } else if (a == "--raw" && i + 1 < argc) {
      raw = argv[++i];
    } else {
      return bench::refuse_option("syslog-listener", a, "usage: syslog-listener [--socket PATH] [--record FILE] [--raw FILE]\n");
    }
  }
  int sfd = -1;
  int s = -1;
  if (!bench::open_unix_listener("syslog-listener", path, sfd, s)) return 1;
  // A busy daemon logs in bursts; a large receive queue keeps them all.
  const int rcvbuf = 4 << 20;
  ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  const int out = ::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int out_raw = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0 || out_raw < 0) return fail("open record");

  bench::announce_ready();

  std::vector<char> buf(max_message);
  // Records one queued message; false when none is queued.
  auto take_one = [&]() -> int {
    const ssize_t n = ::recv(s, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n < 0) return errno == EINTR || errno == EAGAIN ? 0 : -1;
    const std::string_view m(buf.data(), std::size_t(n));
    const double now = bench::monotonic_seconds();
    // The raw record first: a reader pairs the n-th record with the n-th
    // raw record, so the raw one must never lag behind.
    if (!append(out_raw, bench::syslog_raw_record(now, m)) || !append(out, bench::syslog_record(now, m)))
      return -1;
    return 1;
  };
  for (;;) {
    pollfd fds[2] = {{s, POLLIN, 0}, {sfd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return fail("poll");
    }
    if (fds[1].revents != 0) {
      // Keep what was sent before the end (bounded, should a sender flood).
      for (int i = 0; i < 100000; ++i) {
        const int r = take_one();
        if (r < 0) return fail("record");
        if (r == 0) break;
      }
      break;
    }
    if (fds[0].revents != 0 && take_one() < 0) return fail("record");
  }
  ::close(s);
  ::unlink(path.c_str());
  return 0;
}
