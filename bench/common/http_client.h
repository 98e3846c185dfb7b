// The bench's HTTP client, for the tests, the benchmarks and the
// walkthrough: one request a connection, sent whole, the response read back
// until the server closes (or, for a server that keeps the connection, until
// the body its Content-Length announces is in), each read bounded.
//
// A connection goes to 127.0.0.1:port from a loopback address of the
// caller's choosing (every 127.x.y.z reaches the loopback, so the web front
// sees different clients), or to a Unix stream socket.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace bench::http {

struct Header {
  std::string name;
  std::string value;
};

// A request as it goes on the wire: "<method> <target> <version>\r\n", each
// header as "<name>: <value>\r\n" in order, "\r\n", the body.
struct Request {
  std::string method = "GET";
  std::string target = "/";
  std::string version = "HTTP/1.0";
  std::vector<Header> headers;
  std::string body;
};

inline constexpr const char* form_type = "application/x-www-form-urlencoded";

// A request as a browser of the pages sends it: HTTP/1.0, "Host:
// 127.0.0.1", the cookie ("name=value") when there is one; a POST carries
// body as a form (with its Content-Type and Content-Length), any other
// method no body.
Request page_request(const std::string& method, const std::string& target, const std::string& cookie = "",
                     const std::string& body = "");

// Gives r the body, announced by a Content-Type and a Content-Length header
// appended to its headers.
void set_body(Request& r, const std::string& content_type, std::string body);

// The bytes of r on the wire.
std::string wire_text(const Request& r);

inline constexpr std::chrono::seconds default_read_timeout{15};

struct Endpoint {
  int port = 0;                                              // 127.0.0.1:port ...
  std::string from = "127.0.0.1";                            // ... from this loopback address
  std::string unix_socket;                                   // or, when set, this Unix stream socket
  std::chrono::seconds read_timeout = default_read_timeout;  // the bound of every read
};

// 127.0.0.1:port from the loopback address from.
Endpoint loopback(int port, const std::string& from, std::chrono::seconds read_timeout = default_read_timeout);

// The Unix stream socket path.
Endpoint unix_stream(const std::string& path, std::chrono::seconds read_timeout = default_read_timeout);

enum class ReadUntil {
  close,             // the server closes the connection
  announced_length,  // the body its Content-Length announces is in (else the close)
};

// A connection to the endpoint, its reads bounded; -1 when it cannot be made.
int connect(const Endpoint& to);

// Sends every byte of text on the connection s; false when it cannot.
bool send_text(int s, std::string_view text);

// Reads the response on the connection s.
std::string read_response(int s, ReadUntil until = ReadUntil::close);

// One exchange on a connection of its own: the bytes sent, the response
// read; "" when no connection was made.
std::string exchange(const Endpoint& to, std::string_view bytes, ReadUntil until = ReadUntil::close);

// The status code of a response ("HTTP/1.0 303 ..." gives 303); 0 for a
// response shorter than a status line.
int status_of(const std::string& response);

// The value of the header name (any case) in the response's head; "" when
// it has none.
std::string header_of(const std::string& response, const std::string& name);

// What follows the response's head; "" when the head has no end.
std::string body_of(const std::string& response);

// The pair "name=value" of the response's "Set-Cookie: name=..." line; ""
// when it sets no such cookie.
std::string cookie_set(const std::string& response, const std::string& name);

}  // namespace bench::http

namespace bench {

// A connection to 127.0.0.1:port from the loopback address from, its reads
// bounded by read_timeout_seconds; -1 when it cannot be made.
int connect_from(const std::string& from, int port, long read_timeout_seconds);

// One page request (http::page_request) from the loopback address from, the
// whole response; "" when no connection was made.
std::string http_from(const std::string& from, int port, const std::string& method, const std::string& target,
                      const std::string& cookie, const std::string& body, long read_timeout_seconds);

}  // namespace bench
