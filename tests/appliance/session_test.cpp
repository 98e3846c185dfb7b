/*
 * Checks the web front's text and binary forms of users and sessions, without a running appliance.
 * User and session lines are written and parsed back, with malformed lines dropped while their
 * neighbours survive; the record and text made for a session are checked for layout and for
 * cutting overlong names.
 */
#include "bench/web-front/session.h"
#include "bench/common/byte_order.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

TEST(Users, ReadsWellFormedLinesAndSkipsTheRest) {
  const std::string text =
      "# comment\n"
      "admin:admin:1:$6$salt$hash\n"
      "user:user:2:$y$j9T$abc\n"
      "\n"
      "bad:root:3:$6$x\n"         // unknown role
      "nohash:user:4:\n"          // no hash
      "extra:user:5:$6$a:more\n"  // five fields
      "badid:user:x:$6$a\n"
      ":user:6:$6$a\n"
      "last:user:7:$6$b";  // no final line feed
  const auto users = web_front::parse_users(text);
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0].name, "admin");
  EXPECT_TRUE(users[0].admin);
  EXPECT_EQ(users[0].id, 1u);
  EXPECT_EQ(users[0].hash, "$6$salt$hash");
  EXPECT_FALSE(users[1].admin);
  EXPECT_EQ(users[2].name, "last");
  // A parsed user written out again must parse to the same hash, although "$" separates parts
  // within it.
  EXPECT_EQ(web_front::parse_users(web_front::user_line(users[1]))[0].hash, users[1].hash);
}

TEST(ConstantTimeEqual, ComparesEveryByteAndTheLength) {
  EXPECT_TRUE(web_front::constant_time_equal("", ""));
  EXPECT_TRUE(web_front::constant_time_equal("abc", "abc"));
  EXPECT_FALSE(web_front::constant_time_equal("abc", "abd"));
  EXPECT_FALSE(web_front::constant_time_equal("abc", "ab"));
  // The explicit length keeps the NUL in the string; a comparison that stopped at NUL would call
  // these two equal.
  EXPECT_FALSE(web_front::constant_time_equal("ab", std::string("ab\0", 3)));
  EXPECT_FALSE(web_front::constant_time_equal(std::string("a\0", 2), "a"));
  EXPECT_FALSE(web_front::constant_time_equal("", "a"));
}

TEST(Sessions, RoundTripAndSkipMalformedLines) {
  const web_front::Session s{"$5$x$h", "admin", 4294967295u, "f00d"};
  // 4294967296 is one past the largest 32-bit identity, so that line must be dropped, not wrapped
  // to 0.
  const std::string text = web_front::session_line(s) + "short line\n" + "h user 4294967296 t\n" +
                           web_front::session_line({"h2", "user", 7, "beef"});
  const auto got = web_front::parse_sessions(text);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].identity, 4294967295u);
  EXPECT_EQ(got[0].form_token, "f00d");
  EXPECT_EQ(got[1].user, "user");
}

TEST(SessionRecord, IdentityAtBytes100To103UserAndAddressCut) {
  const auto r = web_front::session_record("admin", "127.0.0.1", 0x01020304u);
  ASSERT_EQ(r.size(), 108u);
  EXPECT_EQ(bench::int_at<std::uint32_t>(r, 100), 0x01020304u);
  EXPECT_EQ(std::string(r.c_str()), "admin");
  EXPECT_EQ(std::string(r.c_str() + 32), "127.0.0.1");
  EXPECT_EQ(r.substr(64, 36), std::string(36, '\0'));
  EXPECT_EQ(r.substr(104), std::string(4, '\0'));
  // User and address have 32 bytes each: 40 characters are cut to 31, leaving a NUL that ends the
  // text before the next field.
  const auto longer = web_front::session_record(std::string(40, 'u'), std::string(40, 'a'), 1);
  ASSERT_EQ(longer.size(), 108u);
  EXPECT_EQ(std::string(longer.c_str()), std::string(31, 'u'));
  EXPECT_EQ(std::string(longer.c_str() + 32), std::string(31, 'a'));
}

TEST(SessionUserText, TheLinesThePagesReadAtMost49Characters) {
  EXPECT_EQ(web_front::session_user_text("admin", "127.0.0.1"), "RADDR=127.0.0.1\nusername=admin\n");
  // The limit holds for the username line without its line feed: 9 characters of "username=" plus
  // 40 of the name make 49.
  const auto t = web_front::session_user_text(std::string(60, 'u'), "a");
  EXPECT_EQ(t, "RADDR=a\nusername=" + std::string(40, 'u') + "\n");
}

}  // namespace
