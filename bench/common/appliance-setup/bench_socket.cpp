#include "bench_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace bench {
namespace {

volatile std::sig_atomic_t stop_flag = 0;

void on_termination(int) { stop_flag = 1; }

}  // namespace

int termination_signalfd() {
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  // Unblocked, either signal would take its default action and end the process before the
  // descriptor could report it.
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  return ::signalfd(-1, &mask, SFD_CLOEXEC);
}

void stop_on_termination() {
  // The braces zero sa_flags, so SA_RESTART is off and a blocked receive fails with EINTR.
  struct sigaction term {};
  term.sa_handler = on_termination;
  sigemptyset(&term.sa_mask);
  ::sigaction(SIGTERM, &term, nullptr);
  ::sigaction(SIGINT, &term, nullptr);
}

bool stop_requested() { return stop_flag != 0; }

int bind_unix_datagram(const std::string& path, std::string& error) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The terminating zero must fit too: with a sun_path of 108 bytes, 107 characters pass and 108
  // are refused.
  if (path.size() >= sizeof addr.sun_path) {
    error = "socket path too long";
    return -1;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  struct stat st {};
  // lstat() looks at a symbolic link itself, so a link at path is refused, not followed.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = path + " exists and is no socket";
      return -1;
    }
    ::unlink(path.c_str());
  }
  const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  if (::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    error = std::string("bind: ") + std::strerror(errno);
    ::close(s);
    return -1;
  }
  ::chmod(path.c_str(), 0666);
  return s;
}

bool open_unix_listener(const char* program, const std::string& path, int& signals, int& socket) {
  signals = termination_signalfd();
  if (signals < 0) {
    std::fprintf(stderr, "%s: signalfd: %s\n", program, std::strerror(errno));
    return false;
  }
  std::string error;
  socket = bind_unix_datagram(path, error);
  if (socket < 0) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return false;
  }
  return true;
}

int bind_udp_loopback(std::uint16_t port, std::string& error) {
  const std::string where = "127.0.0.1:" + std::to_string(port) + ": ";
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    error = where + "socket: " + std::strerror(errno);
    return -1;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    error = where + std::strerror(errno);
    ::close(s);
    return -1;
  }
  return s;
}

void announce_ready() {
  std::printf("ready\n");
  // stdout is block-buffered when it is a pipe or a file; without the flush the line could sit in
  // the buffer while the starter waits.
  std::fflush(stdout);
}

}  // namespace bench
