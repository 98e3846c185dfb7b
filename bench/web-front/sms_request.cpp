#include "sms_request.h"

#include "cgi_io.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <cstdint>

namespace web_front {
namespace {

constexpr std::uint16_t sms_server_port = 20205;
constexpr long sms_server_timeout_seconds = 5;

}  // namespace

std::string ask_sms_server(const std::string& text) {
  Fd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (s.get() < 0) return "";
  timeval tv{sms_server_timeout_seconds, 0};
  ::setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(sms_server_port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return "";
  const std::string length = std::to_string(text.size());
  if (::send(s.get(), length.data(), length.size(), 0) < 0 || ::send(s.get(), text.data(), text.size(), 0) < 0)
    return "";
  char buf[1024];
  const ssize_t n = ::recv(s.get(), buf, sizeof buf, 0);
  return n > 0 ? std::string(buf, std::size_t(n)) : "";
}

}  // namespace web_front
