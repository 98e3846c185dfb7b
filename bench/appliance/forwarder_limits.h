// The forwarder's bounds, as pure pieces: its caps, the PROXY line that
// tells the web server who the client is, and how far a client's request
// has come (a client that leaves its request unfinished, or its answer
// unread, is idle; one waiting for its page is not).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace appliance {

struct ForwardLimits {
  std::size_t max_connections = 512;  // at once, all clients (lighttpd takes 1024)
  std::size_t max_per_client = 16;    // at once from one client address
  // A client idle this long with its request unfinished or its answer
  // unread is closed: well before lighttpd's own 60 s read limit, and never
  // while the page it asked for renders.
  std::chrono::milliseconds client_idle{10000};
};

// The answer to a connection beyond a cap, before it is closed.
inline constexpr std::string_view over_cap_answer =
    "HTTP/1.0 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 27\r\nRetry-After: 2\r\n\r\n"
    "Too many connections open.\n";

// "PROXY TCP4 <client> <server> <client port> <server port>\r\n" (version 1
// of the PROXY protocol), the first line the web server reads.
std::string proxy_line(std::uint32_t client_address, std::uint16_t client_port, std::uint32_t server_address,
                       std::uint16_t server_port);

// Follows the bytes a client sends: request heads (up to the blank line)
// and the bodies their Content-Length announces.
class RequestProgress {
 public:
  void feed(std::string_view bytes);
  // True while a request is unfinished: none begun yet on a fresh
  // connection, a head without its blank line, a body short of its length.
  bool awaiting_client() const { return state_ != State::complete; }
  // A head longer than this is no request the web server takes.
  static constexpr std::size_t max_head = 16384;

 private:
  enum class State { head, body, complete };
  State state_ = State::head;
  std::string head_;
  std::uint64_t body_left_ = 0;
};

// The Content-Length of a request head (0 without one or when malformed).
std::uint64_t content_length_of(std::string_view head);

}  // namespace appliance
