// The administrator settings readers: networks file names, allowed-network
// pairs, e-mail address lines and the backup file name.
#include "pagewright/services/admin_settings_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pagewright;

namespace {

TEST(NetworkName, FirstWordOfANonCommentRead) {
  struct Case {
    std::string read;
    std::optional<std::string> name;
  } cases[] = {
      // clang-format off
      {"LAN 192.168.1.0 255.255.255.0\n", "LAN"},
      {"office\n", "office"},
      {"office", "office"},  // a last line without newline keeps its last letter
      {"#LAN 1.2.3.4 255.0.0.0\n", std::nullopt},
      {"\n", std::nullopt},
      {" lead 1.2.3.4\n", std::nullopt},
      {"tab\tname 1.2.3.4\n", "tab\tname"},
      // clang-format on
  };
  for (const Case& c : cases) {
    const auto got = network_name_of_read(c.read);
    EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.name) << c.read;
  }
}

TEST(NetworkShown, SecondWanAndSeparateWirelessOnly) {
  for (const bool wan2 : {false, true})
    for (const bool wlan : {false, true}) {
      EXPECT_EQ(network_shown("WAN2", wan2, wlan), wan2);
      EXPECT_EQ(network_shown("WAN2Interface", wan2, wlan), wan2);
      EXPECT_EQ(network_shown("WLAN", wan2, wlan), wlan);
      EXPECT_EQ(network_shown("WLANInterface", wan2, wlan), wlan);
      EXPECT_TRUE(network_shown("WAN1", wan2, wlan));
      EXPECT_TRUE(network_shown("WAN2x", wan2, wlan));
      EXPECT_TRUE(network_shown("LAN", wan2, wlan));
    }
}

TEST(AllowedNetworks, WordsTakenTwoAtATime) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const std::string long_word(40, 'n');
  struct Case {
    std::string text;
    Pairs pairs;
  } cases[] = {
      // clang-format off
      {"", {}},
      {"w x y z", {{"w", "x"}, {"y", "z"}}},
      {"  w\n\nx\ty\r\nz  \n", {{"w", "x"}, {"y", "z"}}},
      {"w x y", {{"w", "x"}}},
      {long_word + " x", {{long_word.substr(0, 31), "x"}}},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(allowed_network_pairs(c.text), c.pairs) << c.text;
}

TEST(EmailAddresses, CommentLinesAreSkipped) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(email_address_lines(""), Lines{});
  EXPECT_EQ(email_address_lines("a@x.org\n#b@x.org\n c@x.org\n\nd@x.org"),
            (Lines{"a@x.org", " c@x.org", "", "d@x.org"}));
  EXPECT_EQ(admin_network_lines("LAN\nWAN1 \n"), (std::vector<std::string>{"LAN", "WAN1 "}));
}

TEST(BackupName, TwoDigitDayMonthYearAndTime) {
  std::tm t{};
  t.tm_mday = 7, t.tm_mon = 2, t.tm_year = 126, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 2;
  EXPECT_EQ(backup_file_name("GW1MD", t), "GW1MD-07Mar2026-09-05-02.tar");
  t.tm_mday = 31, t.tm_mon = 11, t.tm_year = 99, t.tm_hour = 23, t.tm_min = 59, t.tm_sec = 59;
  EXPECT_EQ(backup_file_name("GW4MD-8MD", t), "GW4MD-8MD-31Dec1999-23-59-59.tar");
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 0; m < 12; ++m) {
    t.tm_mon = m;
    EXPECT_EQ(backup_file_name("P", t), std::string("P-31") + months[m] + "1999-23-59-59.tar");
  }
}

}  // namespace
