// A plain HTTP/1.0 client from a loopback address of the caller's choosing
// (every 127.x.y.z reaches the loopback), so that the web front sees
// different clients. For the tests and the benchmarks of the web front.
#pragma once

#include <string>

namespace bench {

// A TCP connection to 127.0.0.1:port bound to the address from, its reads
// bounded by read_timeout_seconds; -1 when it cannot be made.
int connect_from(const std::string& from, int port, long read_timeout_seconds);

// One exchange: the request (a POST as a form), then the whole response;
// "" when no connection was made.
std::string http_from(const std::string& from, int port, const std::string& method, const std::string& target,
                      const std::string& cookie, const std::string& body, long read_timeout_seconds);

}  // namespace bench
