// The "get" query: one request to the value service and its answer.
#pragma once

#include <string>
#include <string_view>

namespace pagewright {

// The reply wait in milliseconds: value_reply_timeout_ms, or the positive
// decimal value of PAGEWRIGHT_GET_TIMEOUT_MS (set by tests only).
int value_reply_timeout();

// Sends request (the directive with the argument string appended; cut to
// value_datagram_size - 1 bytes) as one zero-filled datagram of exactly
// value_datagram_size bytes from an unbound socket (port chosen by the
// system) to the value service, waits for one reply datagram of at most
// value_datagram_size bytes and returns it up to its first zero byte. A
// socket failure, a failed receive or no reply within the wait gives "".
// The socket is kept for the page's next "get" (see value_query.cpp).
std::string value_query(std::string_view request);

}  // namespace pagewright
