// The "get" query: one request to the value service and its answer.
#pragma once

#include "udp_exchange.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

// The value service: where it listens, the size of every request datagram
// and of the largest answer taken, and how long a query waits for the
// answer (tests shorten the wait with the variable, in milliseconds from 1
// to max_reply_timeout; the appliance never sets it).
inline constexpr const char* value_service_address = "127.0.0.1";
inline constexpr std::uint16_t value_service_port = 32000;
inline constexpr std::size_t value_datagram_size = 1024;
inline constexpr std::chrono::milliseconds value_default_reply_timeout{3000};
inline constexpr const char* value_timeout_variable = "PAGEWRIGHT_GET_TIMEOUT_MS";

// The value service's request datagram: request cut to
// value_datagram_size - 1 bytes, then zero bytes up to exactly
// value_datagram_size. Nothing beyond the request is ever sent.
std::string value_datagram(std::string_view request);

// Sends request (the directive with the argument string appended) as its
// value datagram from a socket bound by the system to a port of its choice,
// waits up to value_reply_timeout() for one reply datagram of at most
// value_datagram_size bytes and returns it up to its first zero byte. A
// socket failure, a failed receive or no reply in time gives "".
std::string value_query(std::string_view request);

// The page's queries sent together: each expected request goes out at once
// on a socket of its own (connected, so only its own answer reaches it) and
// its answer waits there, so a page that has answers waits for the slowest
// instead of the sum. When the page reaches a query, its answer is taken if
// it has come, else waited for up to value_reply_timeout() from then, as
// value_query() waits: what each query prints is what value_query() would
// print for it. Requests are matched in the order told; one not told (or
// beyond max_queries_in_flight) is asked when met.
class ValueQueries {
 public:
  // Sockets open at once at most: a page of many more queries asks the
  // rest one at a time when they are met.
  static constexpr std::size_t max_queries_in_flight = 64;

  void expect(std::string_view request);
  std::string answer(std::string_view request);

 private:
  struct Query {
    std::string request;
    std::unique_ptr<UdpSocket> socket;  // null when it could not be sent
  };
  std::vector<Query> queries_;
  std::size_t next_ = 0;  // the first query not yet answered
};

}  // namespace pagewright
