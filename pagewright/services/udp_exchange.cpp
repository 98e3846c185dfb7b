#include "udp_exchange.h"

#include "sms_contract.h"
#include "value_query.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace pagewright {

UdpSocket::UdpSocket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) ::close(fd_);
}

bool UdpSocket::bind_any() {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = 0;
  return ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool UdpSocket::connect_to(const char* address, std::uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  if (::inet_pton(AF_INET, address, &peer.sin_addr) != 1) return false;
  return ::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
}

bool UdpSocket::send(std::string_view bytes) {
  for (;;) {
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), 0);
    if (n >= 0) return std::size_t(n) == bytes.size();
    if (errno != EINTR) return false;
  }
}

std::optional<std::string> UdpSocket::receive(std::size_t limit, std::chrono::milliseconds timeout, FirstStep first) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  std::string buffer(limit, '\0');
  bool look = first == FirstStep::look;
  for (;;) {
    if (look) {
      const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (n >= 0) {
        buffer.resize(std::size_t(n));
        return buffer;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return std::nullopt;
    }
    // At the deadline the socket is still looked at once: a reply that
    // came while the page was busy elsewhere is taken.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd wait{fd_, POLLIN, 0};
    const int ready = ::poll(&wait, 1, int(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    look = true;
  }
}

std::chrono::milliseconds reply_timeout_from(const char* value, std::chrono::milliseconds fallback) {
  // strtoll would skip leading blanks and accept a sign, so the first character must be a digit:
  // "+500" and " 500" give fallback.
  if (value == nullptr || *value < '0' || *value > '9') return fallback;
  char* end = nullptr;
  errno = 0;
  const long long ms = std::strtoll(value, &end, 10);
  if (errno != 0 || *end != '\0' || ms < 1 || ms > max_reply_timeout.count()) return fallback;
  return std::chrono::milliseconds(ms);
}

std::chrono::milliseconds sms_reply_timeout() {
  return reply_timeout_from(std::getenv(sms_timeout_variable), sms_default_reply_timeout);
}

std::chrono::milliseconds value_reply_timeout() {
  return reply_timeout_from(std::getenv(value_timeout_variable), value_default_reply_timeout);
}

// Without a zero byte, find gives npos and substr keeps everything. The result points into the
// caller's bytes, which must outlive it.
std::string_view text_of(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace pagewright
