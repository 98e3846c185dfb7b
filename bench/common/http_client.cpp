/*
 * A small blocking HTTP client for one request per connection, over loopback TCP or a Unix stream
 * socket. A Request is built, flattened by wire_text() and passed to exchange(), which connects,
 * sends and collects the raw response as one string. The functions after it pick the status, a
 * header, the body or a cookie out of that string. Failures are not explained: they show as -1,
 * false, 0 or an empty string.
 */
#include "http_client.h"

#include "common-corvane/fd/fd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace bench::http {
namespace {

constexpr std::string_view head_end = "\r\n\r\n";
constexpr std::size_t read_size = 8192;

// Header names are compared without regard to case. The casts matter because tolower() is
// undefined for negative values other than EOF.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The value of header name in head (the lines before the blank one).
std::optional<std::string_view> header_in(std::string_view head, std::string_view name) {
  while (!head.empty()) {
    const auto eol = head.find('\n');
    std::string_view line = head.substr(0, eol);
    head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The length test comes first because it makes line[name.size()] a valid index. For
    // "Content-Length: 42" the name has 14 characters, line[14] is the colon, and "42" is left
    // once the blank is stripped.
    if (line.size() <= name.size() || line[name.size()] != ':' || !same_letters(line.substr(0, name.size()), name))
      continue;
    line.remove_prefix(name.size() + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
  }
  return std::nullopt;
}

// Whether response holds its whole head and the body its Content-Length
// announces.
bool announced_body_in(const std::string& response) {
  const auto end = response.find(head_end);
  if (end == std::string::npos) return false;
  const auto length = header_in(std::string_view(response).substr(0, end), "Content-Length");
  // Without a usable length the answer stays false, so read_response() goes on until the peer
  // closes or the timeout strikes.
  if (!length) return false;
  std::size_t n = 0;
  const auto [ptr, ec] = std::from_chars(length->data(), length->data() + length->size(), n);
  if (ec != std::errc() || ptr == length->data()) return false;
  // With the blank line found at 40 and a length of 5, the response is complete from 40 + 4 + 5 =
  // 49 bytes on.
  return response.size() >= end + head_end.size() + n;
}

void set_read_timeout(int s, std::chrono::seconds bound) {
  // A bound of 0 seconds switches the timeout off, and a receive may then wait without limit.
  const timeval tv{static_cast<time_t>(bound.count()), 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

int connect_tcp(const Endpoint& to) {
  sockaddr_in me{};
  me.sin_family = AF_INET;
  // from has to be a numeric IPv4 address; a host name or an empty string fails here.
  if (::inet_pton(AF_INET, to.from.c_str(), &me.sin_addr) != 1) return -1;
  sockaddr_in it{};
  it.sin_family = AF_INET;
  it.sin_port = htons(static_cast<std::uint16_t>(to.port));
  it.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  corvane::Fd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) return -1;
  set_read_timeout(s.get(), to.read_timeout);
  // Binding first sets the source address the server sees, for instance 127.0.0.2. The port in me
  // is 0, so the kernel picks a free one.
  if (::bind(s.get(), reinterpret_cast<sockaddr*>(&me), sizeof me) != 0 ||
      ::connect(s.get(), reinterpret_cast<sockaddr*>(&it), sizeof it) != 0)
    return -1;
  return s.release();
}

int connect_unix(const Endpoint& to) {
  sockaddr_un it{};
  it.sun_family = AF_UNIX;
  if (to.unix_socket.size() >= sizeof it.sun_path) return -1;
  // copy() adds no terminating zero; the zeroed struct supplies it, for which the size test above
  // keeps one byte free.
  to.unix_socket.copy(it.sun_path, to.unix_socket.size());
  corvane::Fd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) return -1;
  set_read_timeout(s.get(), to.read_timeout);
  if (::connect(s.get(), reinterpret_cast<sockaddr*>(&it), sizeof it) != 0) return -1;
  return s.release();
}

}  // namespace

Request page_request(const std::string& method, const std::string& target, const std::string& cookie,
                     const std::string& body) {
  Request r;
  r.method = method;
  r.target = target;
  r.headers.push_back({"Host", "127.0.0.1"});
  if (!cookie.empty()) r.headers.push_back({"Cookie", cookie});
  // A body given with another method is dropped.
  if (method == "POST") set_body(r, form_type, body);
  return r;
}

void set_body(Request& r, const std::string& content_type, std::string body) {
  r.headers.push_back({"Content-Type", content_type});
  // The size has to be taken before the next statement moves body away.
  r.headers.push_back({"Content-Length", std::to_string(body.size())});
  r.body = std::move(body);
}

// Writes just what r holds: a body without a Content-Length header goes out unannounced, which is
// why set_body() sets both.
std::string wire_text(const Request& r) {
  std::string text = r.method + " " + r.target + " " + r.version + "\r\n";
  for (const auto& h : r.headers) text += h.name + ": " + h.value + "\r\n";
  text += "\r\n";
  text += r.body;
  return text;
}

Endpoint loopback(int port, const std::string& from, std::chrono::seconds read_timeout) {
  Endpoint e;
  e.port = port;
  e.from = from;
  e.read_timeout = read_timeout;
  return e;
}

Endpoint unix_stream(const std::string& path, std::chrono::seconds read_timeout) {
  Endpoint e;
  e.unix_socket = path;
  e.read_timeout = read_timeout;
  return e;
}

int connect(const Endpoint& to) { return to.unix_socket.empty() ? connect_tcp(to) : connect_unix(to); }

bool send_text(int s, std::string_view text) {
  while (!text.empty()) {
    // With MSG_NOSIGNAL a peer that has closed makes send() fail instead of raising SIGPIPE, which
    // would by default end the process.
    const ssize_t n = ::send(s, text.data(), text.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string read_response(int s, ReadUntil until) {
  std::string response;
  std::array<char, read_size> buf{};
  // A close, an error and a timeout all end the loop alike, and what has arrived by then is
  // returned, so a response may be cut short.
  for (ssize_t n = 0; (n = ::recv(s, buf.data(), buf.size(), 0)) > 0;) {
    response.append(buf.data(), static_cast<std::size_t>(n));
    if (until == ReadUntil::announced_length && announced_body_in(response)) break;
  }
  return response;
}

std::string exchange(const Endpoint& to, std::string_view bytes, ReadUntil until) {
  const corvane::Fd s(connect(to));
  if (!s.valid()) return "";
  return send_text(s.get(), bytes) ? read_response(s.get(), until) : std::string();
}

// In "HTTP/1.1 200 OK" the code starts at offset 9, after the version and a blank. Anything of 12
// bytes or less, such as the empty string of a failed exchange, gives 0.
int status_of(const std::string& response) { return response.size() > 12 ? std::atoi(response.c_str() + 9) : 0; }

std::string header_of(const std::string& response, const std::string& name) {
  const auto end = response.find(head_end);
  // Cutting at the blank line keeps body text from being taken for a header; where there is none,
  // the whole text is searched. A missing header and an empty one both give "".
  return std::string(header_in(std::string_view(response).substr(0, end), name).value_or(""));
}

std::string body_of(const std::string& response) {
  const auto end = response.find(head_end);
  return end == std::string::npos ? "" : response.substr(end + head_end.size());
}

std::string cookie_set(const std::string& response, const std::string& name) {
  constexpr std::string_view set_cookie = "Set-Cookie: ";
  const std::string start = std::string(set_cookie) + name + "=";
  for (std::size_t at = 0; at < response.size();) {
    const auto eol = response.find('\n', at);
    const std::string_view line = std::string_view(response).substr(at, eol == std::string::npos ? eol : eol - at);
    if (line.substr(0, start.size()) == start) {
      // Keeps name and value, the form page_request() takes as its cookie. In "Set-Cookie:
      // sid=ab12; Path=/" the semicolon is at 20, so 20 - 12 = 8 characters from offset 12 give
      // "sid=ab12". With neither end mark the count is huge and substr() stops at the end of the
      // line.
      const auto pair = line.substr(set_cookie.size(), line.find_first_of(";\r") - set_cookie.size());
      return std::string(pair);
    }
    if (eol == std::string::npos) break;
    at = eol + 1;
  }
  return "";
}

}  // namespace bench::http

namespace bench {

int connect_from(const std::string& from, int port, long read_timeout_seconds) {
  return http::connect(http::loopback(port, from, std::chrono::seconds(read_timeout_seconds)));
}

std::string http_from(const std::string& from, int port, const std::string& method, const std::string& target,
                      const std::string& cookie, const std::string& body, long read_timeout_seconds) {
  return http::exchange(http::loopback(port, from, std::chrono::seconds(read_timeout_seconds)),
                        http::wire_text(http::page_request(method, target, cookie, body)));
}

}  // namespace bench
