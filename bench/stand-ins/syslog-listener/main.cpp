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
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_records.h"
#include "bench/common/appliance-setup/bench_socket.h"
#include "bench/common/options.h"
#include "common-corvane/fd/fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// syslog() sends at most a few kilobytes; bigger datagrams are cut here.
constexpr std::size_t max_message = 65536;

int fail(const char* what) {
  std::fprintf(stderr, "syslog-listener: %s: %s\n", what, std::strerror(errno));
  return 1;
}

bool append(int fd, const std::string& r) { return ::write(fd, r.data(), r.size()) == ssize_t(r.size()); }

enum class Taken { none, recorded, failed };

// The socket and the two records it writes, the raw record first: a reader
// pairs the n-th record with the n-th raw record, so the raw one must never
// lag behind.
struct Recorder {
  int socket = -1;
  corvane::Fd record;
  corvane::Fd raw;
  std::vector<char> buf = std::vector<char>(max_message);

  // Records one queued message.
  Taken take_one() {
    const ssize_t n = ::recv(socket, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n < 0) return errno == EINTR || errno == EAGAIN ? Taken::none : Taken::failed;
    const std::string_view m(buf.data(), std::size_t(n));
    const double now = bench::monotonic_seconds();
    if (!append(raw.get(), bench::syslog_raw_record(now, m)) || !append(record.get(), bench::syslog_record(now, m)))
      return Taken::failed;
    return Taken::recorded;
  }

  // Keeps what was sent before the end (bounded, should a sender flood).
  bool take_the_rest() {
    for (int i = 0; i < 100000; ++i) {
      const Taken t = take_one();
      if (t == Taken::failed) return false;
      if (t == Taken::none) break;
    }
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string path = bench::syslog_socket;
  std::string record = bench::syslog_file;
  std::string raw = bench::syslog_raw_file;
  const bench::Option options[] = {
      bench::text("--socket", path),
      bench::text("--record", record),
      bench::text("--raw", raw),
  };
  if (const auto refused = bench::refusal("syslog-listener", bench::read_options(argc, argv, options),
                                          "usage: syslog-listener [--socket PATH] [--record FILE] [--raw FILE]\n"))
    return *refused;
  int sfd = -1;
  Recorder recorder;
  if (!bench::open_unix_listener("syslog-listener", path, sfd, recorder.socket)) return 1;
  const int s = recorder.socket;
  // A busy daemon logs in bursts; a large receive queue keeps them all.
  const int rcvbuf = 4 << 20;
  ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  recorder.record.reset(::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  recorder.raw.reset(::open(raw.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!recorder.record.valid() || !recorder.raw.valid()) return fail("open record");

  bench::announce_ready();

  for (;;) {
    pollfd fds[2] = {{s, POLLIN, 0}, {sfd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return fail("poll");
    }
    if (fds[1].revents != 0) {
      if (!recorder.take_the_rest()) return fail("record");
      break;
    }
    if (fds[0].revents != 0 && recorder.take_one() == Taken::failed) return fail("record");
  }
  ::close(s);
  ::unlink(path.c_str());
  return 0;
}
