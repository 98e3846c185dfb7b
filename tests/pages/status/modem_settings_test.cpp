// The cellular-modem settings and admin tools pages through the real
// pagewright, on one-, four- and eight-modem boxes.
#include "tests/pages/engine/page_case.h"

#include <string>
#include <vector>

using namespace pagecase;
using namespace std::string_literals;

namespace {

class ModemPages : public PageCase {
 protected:
  std::string run(const std::string& template_name, const std::string& keyword,
                  const std::vector<std::string>& request) {
    const auto r = render(template_name, "[~webscript " + keyword + "~]", request);
    EXPECT_EQ(r.status, 0);
    if (r.out.size() < 2 || r.out.front() != '[' || r.out.back() != ']') {
      ADD_FAILURE() << r.out;
      return r.out;
    }
    return r.out.substr(1, r.out.size() - 2);
  }
  std::string admin(const std::vector<std::string>& request) {
    return run("adminTools.html", "get_adminModem", request);
  }
  std::string cell(const std::vector<std::string>& request) {
    return run("netCellmodem.html", "get_cellModem", request);
  }
};

// The modem asked for picks its tab and goes into the page's calls; a
// modem beyond the box's or no number selects no tab.
TEST_F(ModemPages, AdminToolsOnEachBox) {
  struct Case {
    std::string model;
    std::string modem;
  } cases[] = {
      // clang-format off
      {"GW1-MDM\n", "1"}, {"GW4-MDM\n", "2"}, {"GW8-MDM\n", "8"},
      {"GW8-MDM\n", "9"}, {"GW4-MDM\n", "x"}, {"GW4-MDM\n", "-99999999999"},
      // clang-format on
  };
  for (const Case& c : cases) {
    write_file("/var/run/model-no", c.model);
    expect_golden(c.model + " modem " + c.modem, admin({c.modem}));
  }
  EXPECT_EQ(admin({}), "");  // no modem asked for
}

// The commented-out line and the plain telnet line must not count as dial-out lines. Modem 1 then
// gets 2001 and modem 3 gets 2003, modem 4 is left without a port, and the word after the port
// number is not part of it.
const std::string service_table =
    "#telnet-dialout stream tcp nowait root /bin/dial dial,1999\n"
    "telnet stream tcp nowait root /bin/telnetd telnetd\n"
    "telnet-dialout stream tcp nowait root /bin/dial dial,2001 x\n"
    "telnet-dialout stream tcp nowait root /bin/dial dial,2002\n"
    "telnet-dialout stream tcp nowait root /bin/dial dial,2003 y\n";

TEST_F(ModemPages, CellModemShowsTheStoredValues) {
  write_file("/var/run/model-no", "GW4-MDM\n");
  write_file("/var/config/mdm2_initstrings",
             "initstring1=AT+CNMI=2,2\ninitstring2=AT+CSCA=\"+4470\"\ninitstring3=" + std::string(60, '3') +
                 "\nsignal_strength_cmd=AT+CSQ\nsim_number=<b>0712</b>\nstatus=enabled\n");
  write_file("/var/config/admin_dialout_auth", "auth0=disable\nauth2=enable\n");
  write_file("/var/config/inetd.conf", service_table);
  // Values are kept to 55 characters and escaped; the dial-out line of
  // the modem gives the port.
  const std::string third = cell({"3"});
  expect_golden("modem 3", third);
  EXPECT_NE(third.find("value=\"AT+CSCA=&quot;+4470&quot;\""), std::string::npos);
  EXPECT_NE(third.find("value=\"&lt;b&gt;0712&lt;/b&gt;\""), std::string::npos);
  EXPECT_NE(third.find("value=\"" + std::string(55, '3') + "\""), std::string::npos);
  // Modem 4 has no files and no dial-out line.
  expect_golden("modem 4", cell({"4"}));
  // Modem 1: disabled connection, a status with a capital letter.
  write_file("/var/config/mdm0_initstrings", "status=Enable\n");
  expect_golden("modem 1", cell({"1"}));
}

TEST_F(ModemPages, CellModemOnOneAndEightModemBoxes) {
  write_file("/var/config/mdm0_initstrings", "status=enable\nsim_number=0712\n");
  write_file("/var/config/admin_dialout_auth", "auth0=enabled\n");  // neither word: no connection row
  expect_golden("one-modem box", cell({"1"}));
  write_file("/var/run/model-no", "GW8-MDM\n");
  expect_golden("eight-modem box", cell({"1"}));
  EXPECT_EQ(cell({}), "");
  expect_golden("eight-modem box, modem out of range", cell({"-99999999999"}));
}

// The modem word reaches the page-script calls only as a script string.
TEST_F(ModemPages, ModemWordCannotLeaveItsScriptString) {
  const std::string word = "1\")><script>alert('x')</script>";
  const std::string out = cell({word});
  expect_golden("cellular modem", out);
  EXPECT_NE(out.find("setModemStatus(\"1\\x22)\\x3e\\x3cscript\\x3ealert(\\x27x\\x27)\\x3c/script\\x3e\")"),
            std::string::npos);
  EXPECT_EQ(out.find("<script>"), std::string::npos);
  expect_golden("admin tools", admin({word}));
}

}  // namespace

namespace {

// Cut and binary settings files: the page still ends cleanly, and the
// markup they carry reaches it only as text.
TEST_F(ModemPages, CutAndBinaryFilesEndCleanly) {
  const std::string hostile =
      "initstring1=<q>\0\xff\x01\"<q>\n"s + std::string(300, 'L') + "\nsim_number=\xc3<q>'\nsignal_strength_cmd=<q>";
  write_file("/var/run/model-no", "GW8-MDM\n");
  write_file("/var/config/mdm1_initstrings", hostile);
  write_file("/var/config/admin_dialout_auth", hostile);
  write_file("/var/config/inetd.conf", "telnet-dialout x,<q>\"\n" + hostile);
  for (const char* keyword : {"get_cellModem", "get_adminModem"}) {
    const auto r = page({tmpl("netCellmodem.html", std::string("[~webscript ") + keyword + "~]"), "2"});
    expect_clean_end(r, keyword);
  }
}

}  // namespace
