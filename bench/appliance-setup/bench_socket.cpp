/*
 * Supplies the two descriptors a datagram server waits on: a socket bound to a filesystem path,
 * and a signalfd that turns termination signals into readable input. Both are close-on-exec and
 * belong to the caller.
 */
#include "bench_socket.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace bench {

int termination_signalfd() {
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  // Without the block, a signal would take its default action and end the process before it could
  // be read.
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  return ::signalfd(-1, &mask, SFD_CLOEXEC);
}

int bind_unix_datagram(const std::string& path, std::string& error) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The terminating NUL must fit too: with Linux's 108-byte sun_path, 107 characters pass.
  if (path.size() >= sizeof addr.sun_path) {
    error = "socket path too long";
    return -1;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  struct stat st {};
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

}  // namespace bench
