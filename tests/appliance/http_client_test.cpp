/*
 * Checks the bench's small HTTP client at both ends: the exact bytes a request turns into, and
 * what is read back out of a raw response. A response stays one plain string, status line, headers
 * and body together, and the readers for status, header, body and cookie take that string. The
 * read cases run over a local socket pair with a thread in the server's place, so the test decides
 * when bytes arrive and whether the connection ends. The last cases cover connections that cannot
 * be made, which give an empty response or -1.
 */
#include "bench/common/http_client.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace http = bench::http;

TEST(HttpClient, RequestsGoOnTheWireAsBrowsersAndTheDriverSendThem) {
  struct Case {
    const char* name;
    http::Request request;
    std::string wire;
  } cases[] = {
      // clang-format off
      {"page", http::page_request("GET", "/home.html?1"), "GET /home.html?1 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"},
      {"page with the session",
       http::page_request("GET", "/smsSent.html?1&1", "gw_session=ab12"),
       "GET /smsSent.html?1&1 HTTP/1.0\r\nHost: 127.0.0.1\r\nCookie: gw_session=ab12\r\n\r\n"},
      {"form",
       http::page_request("POST", "/action", "gw_session=ab12", "to=%2B49&text=a+b"),
       "POST /action HTTP/1.0\r\nHost: 127.0.0.1\r\nCookie: gw_session=ab12\r\n"
       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 17\r\n\r\nto=%2B49&text=a+b"},
      {"empty form", http::page_request("POST", "/login"),
       "POST /login HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Content-Length: 0\r\n\r\n"},
      {"a body only a POST carries", http::page_request("GET", "/login", "", "ignored"),
       "GET /login HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(http::wire_text(c.request), c.wire) << c.name;

  // Filled in by hand instead of through page_request: version 1.1 and its own header list.
  // set_body adds its two headers behind those already there, and an empty body is still announced
  // with Content-Length: 0.
  http::Request driver;
  driver.method = "DELETE";
  driver.target = "/session/7";
  driver.version = "HTTP/1.1";
  driver.headers = {{"Host", "127.0.0.1"}, {"Connection", "close"}};
  http::set_body(driver, "application/json", "");
  EXPECT_EQ(http::wire_text(driver),
            "DELETE /session/7 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            "Content-Type: application/json\r\nContent-Length: 0\r\n\r\n");
}

TEST(HttpClient, ResponsesAreReadForStatusHeadersBodyAndCookies) {
  // Built from near misses: set-cookie-note starts like Set-Cookie, gw_form_token starts with
  // gw_form, a tab follows one colon, and the body holds lines that look like headers.
  const std::string login =
      "HTTP/1.0 303 See Other\r\nLocation: /\r\nset-cookie-note: x\r\n"
      "Set-Cookie: gw_session=s3cr3t; Path=/; HttpOnly\r\nSet-Cookie: gw_form_token=f00d; Path=/\r\n"
      "Retry-After:\t2\r\n\r\nLocation: /body\r\nSet-Cookie: gw_late=1; Path=/\r\n";
  EXPECT_EQ(http::status_of(login), 303);
  // A status cut short after its first digit gives 0, not 2.
  EXPECT_EQ(http::status_of("HTTP/1.0 2"), 0);
  EXPECT_EQ(http::header_of(login, "location"), "/");
  EXPECT_EQ(http::header_of(login, "Retry-After"), "2");
  EXPECT_EQ(http::header_of(login, "Set-Cookie-Note"), "x");
  EXPECT_EQ(http::header_of(login, "Late"), "");
  // The last header counts even when the text ends without a line break or a blank line.
  EXPECT_EQ(http::header_of("HTTP/1.0 200 OK\r\nX-A: 1", "X-A"), "1");
  EXPECT_EQ(http::body_of(login), "Location: /body\r\nSet-Cookie: gw_late=1; Path=/\r\n");
  // Without the blank line that ends the headers there is no body yet, so the result is empty.
  EXPECT_EQ(http::body_of("HTTP/1.0 200 OK\r\nX-A: 1\r\n"), "");
  EXPECT_EQ(http::cookie_set(login, "gw_session"), "gw_session=s3cr3t");
  EXPECT_EQ(http::cookie_set(login, "gw_form_token"), "gw_form_token=f00d");
  // Cookie names must match whole: gw_form is just the start of gw_form_token.
  EXPECT_EQ(http::cookie_set(login, "gw_form"), "");
  // With no attributes behind it, the value ends at the line's end instead of at a semicolon.
  EXPECT_EQ(http::cookie_set("HTTP/1.0 200 OK\r\nSet-Cookie: a=1\r\n\r\n", "a"), "a=1");
}

struct Read {
  std::string response;
  double seconds = 0;
};

// What the client reads of a server that sends the first write at once and
// each other 100 ms later, then hangs up or keeps the connection. The
// client's reads are bounded by 3 s, so a read that waits for a close it
// never gets shows in the time it took.
Read served(const std::vector<std::string>& writes, bool hang_up, http::ReadUntil until) {
  using namespace std::chrono_literals;
  // ends[0] is the client's side, ends[1] the server thread's.
  int ends[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return {"(no socket pair)"};
  const timeval bound{3, 0};
  ::setsockopt(ends[0], SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  std::thread server([&] {
    for (std::size_t i = 0; i < writes.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(100ms);
      http::send_text(ends[1], writes[i]);
    }
    // Shutting down the sending side gives the client its end of file, while the descriptor itself
    // stays open until the thread has been joined.
    if (hang_up) ::shutdown(ends[1], SHUT_WR);
  });
  const auto start = std::chrono::steady_clock::now();
  Read r{http::read_response(ends[0], until)};
  // Taken before the join, so pauses left in the server thread do not count as reading time.
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  server.join();
  ::close(ends[0]);
  ::close(ends[1]);
  return r;
}

TEST(HttpClient, ReadsEndAtTheCloseOrAtTheAnnouncedBodysEnd) {
  using Until = http::ReadUntil;
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    bool hang_up;
    Until until;
    std::string read;
  } cases[] = {
      // clang-format off
      {"the body announced, the connection kept",
       {"HTTP/1.1 200 OK\r\ncontent-length: 10\r\n\r\n{\"v\":", "null}"},
       false,
       Until::announced_length,
       "HTTP/1.1 200 OK\r\ncontent-length: 10\r\n\r\n{\"v\":null}"},
      {"until the close, whatever the length says",
       {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", " and what follows"},
       true,
       Until::close,
       "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok and what follows"},
      {"no length announced: to the close",
       {"HTTP/1.1 200 OK\r\nX-Length: 1\r\n\r\nab", "cd"},
       true,
       Until::announced_length,
       "HTTP/1.1 200 OK\r\nX-Length: 1\r\n\r\nabcd"},
      // clang-format on
  };
  for (const auto& c : cases) {
    const Read r = served(c.writes, c.hang_up, c.until);
    EXPECT_EQ(r.response, c.read) << c.name;
    // 2 s lies well above the one 100 ms pause and below the 3 s receive limit, so a read that
    // sits out the limit fails here.
    EXPECT_LT(r.seconds, 2.0) << c.name;
  }
}

TEST(HttpClient, NoConnectionGivesAnEmptyResponse) {
  EXPECT_EQ(http::exchange(http::unix_stream("/nonexistent/web.sock"), "GET / HTTP/1.0\r\n\r\n"), "");
  // 200 characters do not fit a Unix socket address, so the path must be refused, not cut.
  EXPECT_EQ(http::connect(http::unix_stream(std::string(200, 'x'))), -1);
  EXPECT_EQ(http::connect(http::loopback(80, "not an address")), -1);
}

}  // namespace
