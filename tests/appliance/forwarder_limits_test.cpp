// The forwarder's pure pieces: the PROXY line, and how far a client's
// request has come (an unfinished one makes an idle client closable).
#include "bench/appliance/forwarder_limits.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using appliance::RequestProgress;

TEST(ProxyLine, NamesBothEndsInDottedForm) {
  // The arguments pair each address with its port, while the line has both addresses first and
  // then both ports. Addresses are numbers with the first part in the highest byte: 0x7f000002 is
  // 127.0.0.2.
  EXPECT_EQ(appliance::proxy_line(0x7f000002u, 40000, 0x7f000001u, 8080),
            "PROXY TCP4 127.0.0.2 127.0.0.1 40000 8080\r\n");
  EXPECT_EQ(appliance::proxy_line(0xc0a80a01u, 1, 0, 65535), "PROXY TCP4 192.168.10.1 0.0.0.0 1 65535\r\n");
}

TEST(ContentLength, AnyCaseBlanksAndBadValues) {
  EXPECT_EQ(appliance::content_length_of("POST / HTTP/1.1\r\nContent-Length: 12\r\n"), 12u);
  EXPECT_EQ(appliance::content_length_of("POST / HTTP/1.1\r\ncontent-length:\t7\r\n"), 7u);
  // The header's name must match from the start of its line, not somewhere inside a longer name.
  EXPECT_EQ(appliance::content_length_of("POST / HTTP/1.1\r\nX-Content-Length: 7\r\n"), 0u);
  // An unreadable length counts as 0, the same as no header at all.
  EXPECT_EQ(appliance::content_length_of("POST / HTTP/1.1\r\nContent-Length: x\r\n"), 0u);
  EXPECT_EQ(appliance::content_length_of("GET / HTTP/1.1\r\n"), 0u);
}

// The reads are fed in order, and awaiting is what is expected after the last one.
struct ProgressCase {
  const char* name;
  std::vector<std::string> reads;
  bool awaiting;
};

TEST(RequestProgress, UnfinishedUntilTheHeadAndItsBodyAreIn) {
  const std::string get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
  const std::string post = "POST /login HTTP/1.1\r\nContent-Length: 5\r\n\r\n";
  const std::vector<ProgressCase> cases = {
      // clang-format off
      {"fresh connection", {}, true},
      {"half a head", {"GET / HTTP/1.1\r\nHo"}, true},
      {"a whole head", {get}, false},
      {"blank line split over reads", {"GET / HTTP/1.1\r\nHost: a\r", "\n\r", "\n"}, false},
      {"body short of its length (a lying Content-Length)", {post + "abc"}, true},
      {"body complete in a later read", {post + "abc", "de"}, false},
      {"a second request begun", {get + "GET /x"}, true},
      {"two whole requests", {get + get}, false},
      {"head and body in one read, then the next head", {post + "abcde" + get}, false},
      {"overlong head", {std::string(RequestProgress::max_head + 10, 'a'), "\r\n\r\n"}, true},
      // clang-format on
  };
  for (const auto& c : cases) {
    // A new object for each case, as its state carries over from read to read: the blank line may
    // arrive in three pieces, and "abc" then "de" make up the 5 bytes of the body. After the
    // overlong head it keeps awaiting, even when a blank line follows.
    RequestProgress p;
    for (const auto& r : c.reads) p.feed(r);
    EXPECT_EQ(p.awaiting_client(), c.awaiting) << c.name;
  }
}

}  // namespace
