// The "get" query: one request to the value service and its answer.
#pragma once

#include <string>
#include <string_view>

namespace pagewright {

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

}  // namespace pagewright
