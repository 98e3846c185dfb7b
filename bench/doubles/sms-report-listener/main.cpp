// sms-report-listener: stands in for the SMS server's report socket.
//
//   sms-report-listener [--socket PATH] [--record FILE]
//
// Binds the Unix datagram socket PATH (default /var/run/UNIXSOCKET; a stale
// socket there is removed first), prints "ready" and appends every datagram
// it receives to FILE (default /var/bench/sms-reports) as one record
//
//     <time> <length> <bytes>\n
//
// <time> CLOCK_MONOTONIC seconds ("%.6f"), <length> the datagram's size in
// decimal, <bytes> exactly that many raw bytes: an "SMSG" report keeps its
// raw modem-index byte and has no terminator. It never answers. SIGTERM
// ends it with status 0 (and removes the socket).
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_records.h"
#include "bench/common/appliance-setup/bench_socket.h"
#include "bench/common/options.h"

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

// Larger than any datagram the daemon sends (649 bytes); a bigger one is
// recorded with the bytes that fit.
constexpr std::size_t max_datagram = 65536;

int fail(const char* what) {
  std::fprintf(stderr, "sms-report-listener: %s: %s\n", what, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = bench::sms_server_socket;
  std::string record = bench::sms_reports_file;
  const bench::Option options[] = {
      bench::text("--socket", path),
      bench::text("--record", record),
  };
  if (const auto refused = bench::refusal("sms-report-listener", bench::read_options(argc, argv, options),
                                          "usage: sms-report-listener [--socket PATH] [--record FILE]\n"))
    return *refused;
  int sfd = -1;
  int s = -1;
  if (!bench::open_unix_listener("sms-report-listener", path, sfd, s)) return 1;
  const int out = ::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0) return fail(record.c_str());

  bench::announce_ready();

  std::vector<char> buf(max_datagram);
  for (;;) {
    pollfd fds[2] = {{s, POLLIN, 0}, {sfd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return fail("poll");
    }
    if (fds[1].revents != 0) break;
    if (fds[0].revents == 0) continue;
    const ssize_t n = ::recv(s, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return fail("recv");
    }
    const std::string r =
        bench::sms_report_record(bench::monotonic_seconds(), std::string_view(buf.data(), std::size_t(n)));
    if (::write(out, r.data(), r.size()) != ssize_t(r.size())) return fail("write record");
  }
  ::close(s);
  ::unlink(path.c_str());
  return 0;
}
