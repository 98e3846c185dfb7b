#include "value_query.h"

#include "pagewright/constants.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pagewright {
namespace {

class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits up to timeout_ms for the socket to become readable.
bool wait_readable(int fd, int timeout_ms) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left < 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, int(left));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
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

  Socket s;
  if (s.fd() < 0) return "";
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(value_service_port);
  ::inet_pton(AF_INET, value_service_address, &to.sin_addr);
  // Connected, so that only the service's own reply is taken and a service
  // that is not running fails at once instead of after the wait.
  if (::connect(s.fd(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return "";
  if (::send(s.fd(), datagram.data(), datagram.size(), 0) < 0) return "";

  if (!wait_readable(s.fd(), value_reply_timeout())) return "";
  std::array<char, value_datagram_size> reply{};
  ssize_t n;
  do {
    n = ::recv(s.fd(), reply.data(), reply.size(), MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return "";
  const std::string_view text(reply.data(), std::size_t(n));
  return std::string(text.substr(0, text.find('\0')));
}

}  // namespace pagewright
