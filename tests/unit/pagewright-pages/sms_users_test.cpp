// The settings files of the SMS users page.
#include "pagewright/pages/sms/sms_users_files.h"

#include <gtest/gtest.h>

namespace pagewright {
namespace {

// Counting stops at the first empty line, so "a\n\nb\n" gives 1; a line holding just a blank, a
// carriage return or a NUL byte still counts as a user.
TEST(SmsUsersFiles, ConfiguredUsersAreTheLinesBeforeTheFirstEmptyOne) {
  struct Case {
    std::string_view text;
    int count;
  } cases[] = {
      // clang-format off
      {"", 0},
      {"a\n", 1},
      {"a\nb\nc", 3},  // a last line without its newline counts
      {"a\n\nb\n", 1},
      {"\na\n", 0},
      {" \n\t\nx\n", 3},  // blanks are not empty
      {"a\r\n\r\n", 2},
      {std::string_view("a\n\0\nb\n", 6), 3},
      // clang-format on
  };
  for (const Case& c : cases) {
    // Reading uses up the source, so each text gets a new one.
    TextSource source(c.text);
    EXPECT_EQ(count_configured_users(source), c.count) << c.text;
  }
  const std::string many = [] {
    std::string s;
    for (int i = 0; i < 25; ++i) s += std::string(5000, 'u') + "\n";
    return s;
  }();
  TextSource source(many);
  EXPECT_EQ(count_configured_users(source), 25);  // long lines count once
}

TEST(SmsUsersFiles, LinesAreKeptUpToTheLimit) {
  // The first line comes back cut to user_line_max characters and the rest of it is dropped, so
  // the second call returns the next line, not leftover x's. An empty line gives "", the end gives
  // no value.
  const std::string text = std::string(1030, 'x') + "\nnext^|^\n\nafter\n";
  TextSource source(text);
  EXPECT_EQ(next_settings_line(source, user_line_max), std::string(user_line_max, 'x'));
  EXPECT_EQ(next_settings_line(source, user_line_max), "next^|^");
  EXPECT_EQ(next_settings_line(source, user_line_max), "");
  EXPECT_EQ(next_settings_line(source, user_line_max), "after");
  EXPECT_EQ(next_settings_line(source, user_line_max), std::nullopt);
}

// Without a separator the second argument comes back; a leading separator gives an empty name
// instead.
TEST(SmsUsersFiles, UserNameIsTheFirstField) {
  EXPECT_EQ(user_name_of("alice^|^pw^|^1^|^", ""), "alice");
  EXPECT_EQ(user_name_of("^|^pw^|^", "prev"), "");
  EXPECT_EQ(user_name_of("no separator", "prev"), "prev");
  EXPECT_EQ(user_name_of("", "prev"), "prev");
}

}  // namespace
}  // namespace pagewright
