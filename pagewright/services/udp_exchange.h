// The one socket layer of the requests to the SMS server and the value
// service: IPv4 datagram sockets connected to their service, every wait
// bounded.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pagewright {

// An IPv4 datagram socket, closed when it goes out of scope.
class UdpSocket {
 public:
  // Creates the socket; valid() tells whether that worked.
  UdpSocket();
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  bool valid() const { return fd_ >= 0; }

  // Binds to any local address with a port the system chooses.
  bool bind_any();
  // Makes address:port (dotted IPv4) the only peer: sends go there, and
  // only its datagrams are received. An unbound socket gets a
  // system-chosen port.
  bool connect_to(const char* address, std::uint16_t port);
  // Sends bytes as one datagram to the peer.
  bool send(std::string_view bytes);
  // Where a receive starts: waiting for the datagram (a reply just asked
  // for), or taking one that may already be there and waiting only when
  // none is (a reply asked for some time ago); the same datagram either way.
  enum class FirstStep { wait, look };

  // Waits up to timeout for one datagram from the peer and returns at most
  // limit bytes of it (the rest of a longer one is lost); nullopt when none
  // arrives in time or the receive fails. A timeout of 0 takes a datagram
  // already there.
  std::optional<std::string> receive(std::size_t limit, std::chrono::milliseconds timeout,
                                     FirstStep first = FirstStep::wait);

 private:
  int fd_ = -1;
};

// The longest reply time-out a test variable can set.
inline constexpr std::chrono::milliseconds max_reply_timeout{60000};

// A reply time-out given by the value of a test variable (nullptr when
// unset): a decimal number of milliseconds from 1 to max_reply_timeout;
// anything else gives fallback.
std::chrono::milliseconds reply_timeout_from(const char* value, std::chrono::milliseconds fallback);
// The SMS server's reply time-out (sms_timeout_variable).
std::chrono::milliseconds sms_reply_timeout();
// The value service's reply time-out (value_timeout_variable).
std::chrono::milliseconds value_reply_timeout();

// Received bytes as the text a C reader sees: up to the first zero byte.
std::string_view text_of(std::string_view bytes);

}  // namespace pagewright
