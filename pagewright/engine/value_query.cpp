#include "value_query.h"

#include "pagewright/constants.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace pagewright {
namespace {

// The page's socket to the value service: opened at the first "get" (bound
// by the system to a port of its choice, connected to the service so that
// only the service's replies are taken and a service that is not running
// fails at once), and used for the following ones, each of which waits for
// its own reply before the next request goes out. A socket that saw a
// time-out or an error is closed, so a late reply can never be taken for the
// answer to a later request. One socket per page instead of one per
// directive saves three system calls per "get", most of its cost.
int link_fd = -1;

void close_link() {
  if (link_fd >= 0) ::close(link_fd);
  link_fd = -1;
}

bool set_receive_timeout(int fd, long ms) {
  timeval tv{};
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

bool open_link() {
  if (link_fd >= 0) return true;
  link_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (link_fd < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(value_service_port);
  ::inet_pton(AF_INET, value_service_address, &to.sin_addr);
  if (::connect(link_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
      !set_receive_timeout(link_fd, value_reply_timeout())) {
    close_link();
    return false;
  }
  return true;
}

// Receives one datagram within the reply wait; -1 on time-out or error.
ssize_t receive_reply(char* buffer, std::size_t size) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(value_reply_timeout());
  for (;;) {
    const ssize_t n = ::recv(link_fd, buffer, size, 0);
    if (n >= 0 || errno != EINTR) return n;
    // Interrupted: wait for what is left of the time.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0 || !set_receive_timeout(link_fd, long(left))) return -1;
  }
}

}  // namespace

int value_reply_timeout() {
  const char* env = std::getenv(value_timeout_env);
  if (env == nullptr || *env == '\0') return value_reply_timeout_ms;
  char* end = nullptr;
  const long ms = std::strtol(env, &end, 10);
  if (*end != '\0' || ms <= 0 || ms > 600000) return value_reply_timeout_ms;
  return int(ms);
}

std::string value_query(std::string_view request) {
  std::array<char, value_datagram_size> datagram{};
  std::memcpy(datagram.data(), request.data(), std::min(request.size(), datagram.size() - 1));
  if (!open_link()) return "";
  if (::send(link_fd, datagram.data(), datagram.size(), 0) < 0) {
    close_link();
    return "";
  }
  std::array<char, value_datagram_size> reply{};
  const ssize_t n = receive_reply(reply.data(), reply.size());
  if (n < 0) {
    close_link();
    return "";
  }
  const std::string_view text(reply.data(), std::size_t(n));
  return std::string(text.substr(0, text.find('\0')));
}

}  // namespace pagewright
