// The cellular-modem page's readers: shown values, the status word and the
// dial-out port of the service table.
#include "pagewright/services/modem_settings_data.h"

#include <gtest/gtest.h>

#include <string>

using namespace pagewright;

namespace {

TEST(ModemSettings, ShownValuesAndStatus) {
  EXPECT_EQ(shown_setting(std::string(60, 'a')), std::string(55, 'a'));
  EXPECT_EQ(shown_setting("AT+CNMI=2,2"), "AT+CNMI=2,2");
  EXPECT_TRUE(modem_status_enabled("enable"));
  EXPECT_TRUE(modem_status_enabled("enabled"));
  EXPECT_FALSE(modem_status_enabled("Enable"));
  EXPECT_FALSE(modem_status_enabled("enabl"));
  EXPECT_FALSE(modem_status_enabled(""));
  EXPECT_FALSE(modem_status_enabled("disable"));
}

TEST(DialoutPort, NthDialoutLineBelongsToModemNPlusOne) {
  const std::string table =
      "# telnet-dialout stream tcp nowait root /bin/dial dial,1999\n"
      "telnet stream tcp nowait root /bin/telnetd telnetd\n"
      "telnet-dialout stream tcp nowait root /bin/dial dial /dev/ttyMU1a,2001 -x\n"
      "#telnet-dialout stream tcp nowait root /bin/dial dial,1998\n"
      "telnet-dialou stream tcp nowait root /bin/dial dial,2002\n"
      "telnet-dialout stream tcp nowait root /bin/dial dial\n"
      "telnet-dialout-x stream tcp nowait root /bin/dial dial,2004";
  struct Case {
    int modem;
    std::string port;
  } cases[] = {
      // clang-format off
      {1, "2001"},  // up to the next blank
      {2, "2002"},  // the first 13 letters are compared
      {3, ""},      // no ','
      {4, "2004"},  // up to the end of the table
      {5, ""},
      {0, ""},
      {-1, ""},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(dialout_port(table, c.modem), c.port) << c.modem;
  EXPECT_EQ(dialout_port("", 1), "");
  EXPECT_EQ(dialout_port("telnet-dialout a,", 1), "");
}

}  // namespace
