// The administrator settings through the real pagewright: networks, allowed
// networks, e-mail addresses and events, the backup file name and the CSV
// export state.
#include "tests/pages/engine/page_case.h"

#include <ctime>
#include <string>
#include <vector>

using namespace pagecase;
using namespace std::string_literals;
using testsupport::file_exists;

namespace {

class AdminSettings : public PageCase {
 protected:
  // The output of one directive on the administrator's settings page.
  std::string run(const std::string& directive, std::vector<std::string> env = {}) {
    // The brackets let the checks below see that the page was printed to its end around the
    // directive; they are cut off again before the text is returned.
    const auto r = page({tmpl("adminSettings.html", "[~webscript " + directive + "~]")}, std::move(env));
    EXPECT_EQ(r.status, 0);
    // The size check comes first: front and back need a non-empty string, and a lone bracket must
    // not pass as both ends. On failure the raw output is returned, so the caller's comparison
    // shows it too.
    if (r.out.size() < 2 || r.out.front() != '[' || r.out.back() != ']') {
      ADD_FAILURE() << r.out;
      return r.out;
    }
    return r.out.substr(1, r.out.size() - 2);
  }
};

// The table mixes plain networks with single addresses under a full mask. Its order matters,
// because the expected options follow the order of these lines.
const std::string networks =
    "# name address mask\n"
    "Any 0.0.0.0 0.0.0.0\n"
    "LAN 192.168.1.0 255.255.255.0\n"
    "LANInterface 192.168.1.1 255.255.255.255\n"
    "WAN1 10.0.0.0 255.0.0.0\n"
    "WAN2 10.1.0.0 255.255.0.0\n"
    "WAN2Interface 10.1.0.1 255.255.255.255\n"
    "WLAN 192.168.2.0 255.255.255.0\n"
    "WLANInterface 192.168.2.1 255.255.255.255\n"
    "office 172.16.0.0 255.255.0.0\n";

using Names = std::vector<std::string>;

TEST_F(AdminSettings, NetworksAllowedAndAvailable) {
  write_file("/var/config/networks", networks);
  // Without the administration networks every shown network is available.
  EXPECT_EQ(run("admin_networks allowed"), "");
  const std::string all = run("admin_networks available");
  expect_golden("all available", all);
  EXPECT_EQ(option_values(all), (Names{"Any", "LAN", "LANInterface", "WAN1", "office"}));
  EXPECT_EQ(run("admin_networks"), "");
  EXPECT_EQ(run("admin_networks Allowed"), "");

  write_file("/var/config/admin_networks", "LAN\nWAN1 \noffice\nWAN2\n");
  const std::string allowed = run("admin_networks allowed"), available = run("admin_networks available");
  expect_golden("allowed", allowed);
  expect_golden("available", available);
  EXPECT_EQ(option_values(allowed), (Names{"LAN", "office"}));
  EXPECT_EQ(option_values(available), (Names{"Any", "LANInterface", "WAN1"}));

  // A second WAN port and a separate wireless network show their names.
  write_file("/var/run/model-no", "GW4-MDM-P2-Q1\n");
  write_file("/var/config/wifi_ap_config", "wifi-ind-subnet=enable\n");
  const std::string allowed2 = run("admin_networks allowed"), available2 = run("admin_networks available");
  expect_golden("allowed, second WAN and wireless network", allowed2);
  expect_golden("available, second WAN and wireless network", available2);
  EXPECT_EQ(option_values(allowed2), (Names{"LAN", "WAN2", "office"}));
  EXPECT_EQ(option_values(available2),
            (Names{"Any", "LANInterface", "WAN1", "WAN2Interface", "WLAN", "WLANInterface"}));
  // A bridged wireless network does not.
  write_file("/var/config/wifi_ap_config", "wifi-ind-subnet=disable\n");
  const std::string bridged = run("admin_networks available");
  expect_golden("available, bridged wireless network", bridged);
  EXPECT_EQ(option_values(bridged), (Names{"Any", "LANInterface", "WAN1", "WAN2Interface"}));

  // The run-time networks file comes first; its names are printed as text.
  write_file("/var/run/networks", "runtime 1.1.1.0 255.255.255.0\n<b>&x 1.1.1.1 255.255.255.255\n");
  const std::string runtime = run("admin_networks available");
  expect_golden("available from the run-time file", runtime);
  EXPECT_EQ(option_values(runtime), (Names{"runtime", "&lt;b&gt;&amp;x"}));
}

// An administration entry is only shown when the networks file has its name, so without that file
// even LAN gives no option.
TEST_F(AdminSettings, NetworksMissingFilePrintsNothing) {
  write_file("/var/config/admin_networks", "LAN\n");
  EXPECT_EQ(run("admin_networks allowed"), "");
  EXPECT_EQ(run("admin_networks available"), "");
}

TEST_F(AdminSettings, AllowedNetworksRows) {
  EXPECT_EQ(run("allowednetworks"), "");
  // The first row is static, the others can be edited and deleted.
  write_file("/var/config/allowed_networks", "w x\ny z\n");
  expect_golden("two rows", run("allowednetworks"));
  // A word without a partner ends the table; words are kept to 31
  // characters and shown as text.
  write_file("/var/config/allowed_networks", "w x\n" + std::string(40, 'a') + " <i>\n10.0.0.0 255.0.0.0 lonely");
  const std::string out = run("allowednetworks");
  expect_golden("long word and a word without a partner", out);
  EXPECT_EQ(out.find("<i>"), std::string::npos);
  EXPECT_EQ(out.find(std::string(32, 'a')), std::string::npos);
}

TEST_F(AdminSettings, EmailAddresses) {
  EXPECT_EQ(run("admin_emailid"), "");
  write_file("/var/config/admin_emailid", "#comment\nadmin@example.org\nops\"<x>@example.org\n");
  const std::string out = run("admin_emailid");
  expect_golden("addresses", out);
  EXPECT_EQ(option_values(out), (Names{"admin@example.org", "ops&quot;&lt;x&gt;@example.org"}));
}

TEST_F(AdminSettings, EmailEvents) {
  const std::string all_sent = "Log_File_Full=1\nInvalid_Telnet_Login=0\nInvalid_Web_Login=1\nWan_Link_Down=1\n";
  struct Case {
    std::string name, model, notify;
    Names send, dont_send;
  } cases[] = {
      // clang-format off
      // One WAN port: the link event is never offered.
      {"one WAN", "GW1-MDM\n", all_sent, {"Log_File_Full", "Invalid_Web_Login"}, {"Invalid_Telnet_Login"}},
      {"two WANs", "GW1-MDM-P2\n", all_sent, {"Log_File_Full", "Invalid_Web_Login", "Wan_Link_Down"},
       {"Invalid_Telnet_Login"}},
      // A missing key is not sent; other values are in neither list.
      {"a missing key and another value", "GW1-MDM-P2\n", "Invalid_Telnet_Login=1\nInvalid_Web_Login=yes\n",
       {"Invalid_Telnet_Login"}, {"Log_File_Full", "Wan_Link_Down"}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("/var/run/model-no", c.model);
    write_file("/var/config/email_notify", c.notify);
    const std::string send = run("admin_email_notify send"), dont_send = run("admin_email_notify dont_send");
    expect_golden("send, " + c.name, send);
    expect_golden("do not send, " + c.name, dont_send);
    EXPECT_EQ(option_values(send), c.send);
    EXPECT_EQ(option_values(dont_send), c.dont_send);
    EXPECT_EQ(run("admin_email_notify"), "");
    EXPECT_EQ(run("admin_email_notify sent"), "");
  }
}

TEST_F(AdminSettings, EmailEventsWithoutSettingsAreNotSent) {
  EXPECT_EQ(run("admin_email_notify send"), "");
  expect_golden("do not send", run("admin_email_notify dont_send"));
}

// Formats a time as the backup name carries it: time 0 gives 01Jan1970-00-00-00, 18 characters,
// which fits the buffer with its ending NUL.
std::string utc_stamp(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%d%b%Y-%H-%M-%S", &tm);  // the C locale's month names
  return text;
}

// The backup name carries the UTC time, whatever the local time zone.
TEST_F(AdminSettings, BackupNameInUtc) {
  // The case without a model has to come first. The model file is never removed in the loop, so a
  // later empty case would see the model of the one before.
  struct Case {
    std::string model, prefix;
  } cases[] = {{"", "GW1MD"}, {"GW1-MDM\n", "GW1MD"}, {"GW4-MDM\n", "GW4MD-8MD"}, {"GW8-MDM\n", "GW4MD-8MD"}};
  for (const Case& c : cases) {
    if (!c.model.empty()) write_file("/var/run/model-no", c.model);
    // The name contains seconds, so it can only be compared when the clock reads the same second
    // before and after the page ran.
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::time_t before = std::time(nullptr);
      // In the POSIX form a negative offset lies east of Greenwich, so local time is 14 hours
      // ahead of UTC here. A name built from local time would therefore show a different hour.
      const std::string name = run("confFileName", {"TZ=XST-14"});
      const std::time_t after = std::time(nullptr);
      if (before != after) continue;  // a second passed: try again
      EXPECT_EQ(name, c.prefix + "-" + utc_stamp(before) + ".tar");
      break;
    }
  }
}

TEST_F(AdminSettings, CsvExportState) {
  const std::string page_text = "~webscript get_csv_file_name~~webscript get_csv_file~~webscript get_csv_file_name~";
  const std::string path = tmpl("adminBackup.html", page_text);
  expect_golden("no export", page({path}).out);
  write_file("/var/run/csv_export", "");
  write_file("/var/run/ab_csv.tar.gz", "archive");
  // The export flag is removed in the page; the archive stays.
  expect_golden("an export", page({path}).out);
  EXPECT_FALSE(file_exists("/var/run/csv_export"));
  EXPECT_TRUE(file_exists("/var/run/ab_csv.tar.gz"));
}

}  // namespace

namespace {

// Cut, binary and over-long settings files: the page still ends cleanly,
// and the markup they carry reaches it only as text.
const std::string hostile_text =
    "<q>\0\xff\x01 <q> 255.255.255.255\n"s + std::string(300, 'L') + " <q>\n#<q>\n\xc3\x80 <q>\t<q>\r\n=<q>\0<q>"s;

TEST_F(AdminSettings, CutAndBinaryFilesEndCleanly) {
  // Each directive is paired with the settings file it reads.
  struct Case {
    const char* file;
    const char* directive;
  } cases[] = {
      // clang-format off
      {"/var/config/networks", "admin_networks available"},
      {"/var/config/admin_networks", "admin_networks allowed"},
      {"/var/config/allowed_networks", "allowednetworks"},
      {"/var/config/admin_emailid", "admin_emailid"},
      {"/var/config/email_notify", "admin_email_notify send"},
      // clang-format on
  };
  write_file("/var/config/networks", networks);
  for (const Case& c : cases) {
    // Files of earlier cases are not restored, so the second directive reads this text from both
    // the networks file and the administration file.
    write_file(c.file, hostile_text);
    const auto r = page({tmpl("adminSettings.html", "[~webscript " + std::string(c.directive) + "~]")});
    // No exact text is expected for such input; the shared check looks at the whole result, and
    // the directive names the case if it fails.
    expect_clean_end(r, c.directive);
  }
}

}  // namespace
