// System and product information through the real pagewright, with the
// boot-loader stand-in and the box's own kernel files.
#include "tests/pages/engine/page_case.h"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using namespace pagecase;
using namespace std::string_literals;
using testsupport::file_exists;

namespace {

constexpr const char* boot_loader_settings =
    "npe_eth0_esa=00:11:22:33:44:50\n"
    "npe_eth1_esa=00:11:22:33:44:51\n"
    "npe_eth2_esa=00:11:22:33:44:52\n"
    "model_number=GW8-MDM\n";

// Every call runs the page anew against the files the test has written so far.
class SystemInfo : public PageCase {
 protected:
  // A null model leaves /var/run/model-no as it is, so a model given in one call stays in force
  // for later calls of the same test until the file is unlinked. A wrong exit status fails the
  // test but the output is still returned for comparison.
  std::string render(const std::string& directives, const char* model = nullptr) {
    if (model != nullptr) write_file("/var/run/model-no", model);
    const auto r = page({tmpl("statsSystem.html", directives)});
    EXPECT_EQ(r.status, 0);
    return r.out;
  }
  // The brackets mark where the value begins and ends, so an empty value reads "[]" and a stray
  // space or line break shows.
  std::string fact(const std::string& argument, const char* model = nullptr) {
    return render("[~webscript system_info " + argument + "~]", model);
  }
};

// Runs a command of the test and returns its standard output.
std::string command_output(const char* command) {
  std::string out;
  // If the command cannot be started the result stays empty, and its exit status is ignored.
  if (std::FILE* p = ::popen(command, "r")) {
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// The conversion stops at the decimal point, so "93784.52 ..." gives 93784.
unsigned long uptime_now() { return std::stoul(read_file("/proc/uptime")); }

// The clock may tick while the page runs, so the tool is asked before and after and either answer
// is accepted.
TEST_F(SystemInfo, DateAsTheDateToolPrintsIt) {
  const std::string before = command_output("date");
  const std::string got = fact("date_and_time");
  const std::string after = command_output("date");
  // Without output from the tool both expected texts would shrink to "[]", which an empty page
  // value would match.
  ASSERT_FALSE(before.empty());
  // The page prints the date without the tool's final line break, hence the shortened substr.
  EXPECT_TRUE(got == "[" + before.substr(0, before.size() - 1) + "]" ||
              got == "[" + after.substr(0, after.size() - 1) + "]")
      << got << " / " << before;
  EXPECT_FALSE(file_exists("/var/run/statistics_tmp_file"));
}

TEST_F(SystemInfo, UptimeInDaysHoursMinutesSeconds) {
  const unsigned long before = uptime_now();
  const std::string got = fact("uptime");
  const unsigned long after = uptime_now();
  std::smatch m;
  // The line break before the closing bracket is part of the page's output, and the whole text
  // must match.
  ASSERT_TRUE(std::regex_match(got, m, std::regex(R"(\[(\d+) Days, (\d+) Hours, (\d+) Minutes, (\d+) Seconds\n\])")))
      << got;
  const unsigned long d = std::stoul(m[1]), h = std::stoul(m[2]), min = std::stoul(m[3]), s = std::stoul(m[4]);
  // The total alone would not notice a missing carry: 0 hours 90 minutes adds up to the same as 1
  // hour 30 minutes.
  EXPECT_LT(h, 24u);
  EXPECT_LT(min, 60u);
  EXPECT_LT(s, 60u);
  // For 1 day, 2 hours, 3 minutes and 4 seconds this is ((24 + 2) * 60 + 3) * 60 + 4 = 93784.
  const unsigned long total = ((d * 24 + h) * 60 + min) * 60 + s;
  EXPECT_GE(total, before);
  EXPECT_LE(total, after);
}

TEST_F(SystemInfo, MemoryTotalAndFreeLines) {
  const std::string got = fact("mem_info");
  // MemTotal does not change; MemFree does.
  std::string total = command_output("grep '^MemTotal:' /proc/meminfo | tr -s ' '");
  ASSERT_FALSE(total.empty());
  // The text of total still ends in its line break, which the page keeps before the <br>.
  EXPECT_TRUE(std::regex_match(got, std::regex("\\[" + total + "<br>MemFree: \\d+ kB\n<br>\\]"))) << got;
  // No line of this kernel's memory file holds the free-blocks mark.
  const std::string marked = command_output("grep -c 'kB)' /proc/meminfo");
  // On a kernel whose memory file does hold the mark, this check is left out.
  if (marked == "0\n") {
    EXPECT_EQ(fact("mem_info_free_blocks"), "[]");
  }
}

TEST_F(SystemInfo, ProductModel) {
  // A GW4-MDM or GW8-MDM model file wins over the boot loader's answer. Without a model file that
  // answer is shown, escaped, but no answer or KBZVPN-1 gives GW8-MDM.
  struct Case {
    const char* model_file;   // nullptr: none
    const char* boot_loader;  // nullptr: no answer
    const char* want;
  } cases[] = {
      // clang-format off
      {"GW4-MDM\n", "CUSTOM-9\n", "GW4-MDM"},
      {"GW8-MDM\n", "CUSTOM-9\n", "GW8-MDM"},
      {nullptr, "CUSTOM-9\n", "CUSTOM-9"},  // a single-modem box
      {nullptr, nullptr, "GW8-MDM"},
      {nullptr, "KBZVPN-1\n", "GW8-MDM"},
      {"540-P1-K2-ZZ\n", "AUTO\n", "GW4-MDM"},  // model number 4
      {"540-P1-K2-ZZ\n", "GW8-MDM-R2\n", "GW4-MDM"},
      {"540-P2\n", "GW8-MDM-R2\n", "GW8-MDM"},
      {nullptr, "<b>&\n", "&lt;b&gt;&amp;"},
      // clang-format on
  };
  // Both files are removed first, since a null entry writes nothing and would otherwise inherit
  // the previous case's file.
  for (const Case& c : cases) {
    ::unlink("/var/run/model-no");
    ::unlink("/var/bench/redboot_model");
    if (c.boot_loader != nullptr) write_file("/var/bench/redboot_model", c.boot_loader);
    EXPECT_EQ(fact("product_model_no", c.model_file), std::string("[") + c.want + "]")
        << (c.model_file ? c.model_file : "none\n") << (c.boot_loader ? c.boot_loader : "none");
  }
}

TEST_F(SystemInfo, FirmwareVersion) {
  // A missing file gives 0.0, while a file without a Version line gives 0.
  EXPECT_EQ(fact("product_version"), "[0.0]");
  write_file("/var/config/version", "Build : 7\n");
  EXPECT_EQ(fact("product_version"), "[0]");
  write_file("/var/config/version", "Build : 7\nVersion : 2.4.1 (stable)\nVersion : 9\n");
  // The first Version line wins, and its value ends at the space before "(stable)".
  EXPECT_EQ(fact("product_version"), "[2.4.1]");
  write_file("/var/config/version", "Version : 2<4\n");
  EXPECT_EQ(fact("product_version"), "[2&lt;4]");
}

TEST_F(SystemInfo, MacAddressesFromTheBootLoader) {
  write_file("/var/bench/redboot_settings", boot_loader_settings);
  write_file("/var/run/wifi-mac", "wifi-mac=00:11:22:33:44:5f\n");
  // A plain value, or the row of a port the box has.
  struct Case {
    const char* argument;
    const char* model;
    // A null here needs a model in the same case, because the golden name is built from it.
    const char* want;  // nullptr: the row of the golden file
  } cases[] = {
      // clang-format off
      {"wan1_mac_addr", nullptr, "00:11:22:33:44:51"},
      {"lan_mac_addr", nullptr, "00:11:22:33:44:50"},
      {"wan2_mac_addr", nullptr, ""},
      {"wan2_mac_addr", "540-P2\n", nullptr},
      {"wlan_mac_addr", "540-P2\n", ""},
      {"wlan_mac_addr", "540-P1-Q1\n", nullptr},
      {"wlan_mac_addr", "540-P1-Q2\n", ""},
      {"other", nullptr, ""},
      // clang-format on
  };
  for (const Case& c : cases) {
    ::unlink("/var/run/model-no");
    const std::string out = fact(c.argument, c.model);
    if (c.want != nullptr) {
      EXPECT_EQ(out, std::string("[") + c.want + "]") << c.argument;
    } else {
      expect_golden(std::string(c.argument) + " on " + c.model, out);
    }
  }
  // One call for each of the eight cases: the tool is asked even for an absent port or an unknown
  // argument.
  EXPECT_EQ(read_file("/var/bench/redboot_config.calls"), "-s \n-s \n-s \n-s \n-s \n-s \n-s \n-s \n");
  // The listing stays in place.
  EXPECT_EQ(read_file("/var/run/prod_info_tmp_file"), boot_loader_settings);
}

TEST_F(SystemInfo, MissingKeysAndTheirValuesEscaped) {
  write_file("/var/bench/redboot_settings", "npe_eth1_esa=<i>\n");
  EXPECT_EQ(fact("wan1_mac_addr"), "[&lt;i&gt;]");
  EXPECT_EQ(fact("lan_mac_addr"), "[]");
  // The port exists but the listing lacks its key, so the row itself is still compared.
  expect_golden("wan2 without its value", fact("wan2_mac_addr", "540-P2\n"));
  // No tool answer: the listing is empty, every value too.
  ::unlink("/var/bench/redboot_settings");
  EXPECT_EQ(fact("wan1_mac_addr"), "[]");
  expect_golden("wlan without the tool", fact("wlan_mac_addr", "540-P1-Q1\n"));
  EXPECT_EQ(render("[~webscript system_info~]"), "[]");
}

TEST_F(SystemInfo, ProductInformationBlock) {
  write_file("/var/bench/redboot_settings", boot_loader_settings);
  write_file("/var/config/version", "Version : 2.4.1\n");
  // This must come before the 540-P2 call, whose model file would otherwise add the second WAN.
  expect_golden("one WAN", render("~webscript product_info~"));
  expect_golden("two WANs", render("~webscript product_info~", "540-P2\n"));
  // Nothing from the boot loader and no version file.
  ::unlink("/var/bench/redboot_settings");
  ::unlink("/var/config/version");
  ::unlink("/var/run/model-no");
  expect_golden("no boot loader answer, no version", render("~webscript product_info~"));
}

// The counters of one interface as the test reads them itself.
struct Counters {
  // Kept as the kernel's own text, so no number is converted; all are empty when the interface is
  // not found.
  std::string rx_bytes, rx_packets, tx_bytes, tx_packets;
};
Counters counters_of(const std::string& net_dev, const std::string& name) {
  // The leading space keeps "eth1" from matching inside a longer name such as "veth1".
  const std::size_t at = net_dev.find(" " + name + ":");
  if (at == std::string::npos) return {};
  char rx_b[32], rx_p[32], tx_b[32], tx_p[32];
  // The offset skips the space, the name and the colon. Two receive fields are read and six
  // skipped, which leads to the transmit bytes and packets; skipped fields do not count towards
  // the 4.
  if (std::sscanf(net_dev.c_str() + at + name.size() + 2, "%31s %31s %*s %*s %*s %*s %*s %*s %31s %31s", rx_b, rx_p,
                  tx_b, tx_p) != 4)
    return {};
  return {rx_b, rx_p, tx_b, tx_p};
}

std::string row(bool grey, const char* label, const Counters& c) {
  std::string r = grey ? "<tr bgcolor=\"#EEEEEE\">\n" : "<tr bgcolor=\"#FFFFFF\">\n";
  // The page puts packets before bytes, unlike the order of the fields in Counters.
  for (const std::string& cell : {std::string(label), c.rx_packets, c.tx_packets, c.rx_bytes, c.tx_bytes})
    r += "<td class=\"normal\">" + cell + "</td>\n";
  return r + "</td></tr>\n";
}

// The box has its own network: the three Ethernet ports as links of it.
class InterfaceRows : public SystemInfo {
 protected:
  void SetUp() override {
    SystemInfo::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked here
    // before links are made.
    if (IsSkipped()) return;
    if (read_file("/proc/net/dev").find(" eth1:") == std::string::npos &&
        std::system("ip link add eth1 type veth peer name eth0 >/dev/null 2>&1 && "
                    "ip link add eth2 type veth peer name peer2 >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "cannot create the Ethernet links in the box (ip link add ... type veth)";
  }
};

TEST_F(InterfaceRows, OneRowPerPortNumberedAcrossThePage) {
  // Read once before the pages run, so the comparison holds only while the counters stand still.
  const std::string net_dev = read_file("/proc/net/dev");
  // The kernel's names run the other way from the boot loader's keys: here eth1 is the LAN and
  // eth0 is WAN1.
  const Counters lan = counters_of(net_dev, "eth1"), wan1 = counters_of(net_dev, "eth0"),
                 wan2 = counters_of(net_dev, "eth2");
  ASSERT_FALSE(lan.rx_bytes.empty());
  // One WAN: eth2's line is read (row 3) but not shown; the second list
  // goes on numbering at 4.
  EXPECT_EQ(render("~webscript interface_info~|~webscript interface_info~"),
            row(true, "LAN", lan) + row(false, "WAN1", wan1) + "|" + row(false, "LAN", lan) + row(true, "WAN1", wan1));
  // A new page starts again at row 1, so WAN2 is row 3 and grey.
  EXPECT_EQ(render("~webscript interface_info~", "540-P2\n"),
            row(true, "LAN", lan) + row(false, "WAN1", wan1) + row(true, "WAN2", wan2));
}

}  // namespace

namespace {

// Cut and binary files behind the system facts: the page still ends
// cleanly, and the markup they carry reaches it only as text.
TEST_F(SystemInfo, CutAndBinaryFilesEndCleanly) {
  // The s suffix keeps the zero byte and what follows it; a plain literal would end there. The
  // last key has no line break after it.
  const std::string hostile = "npe_eth0_esa=<q>\0\xff\x01\n"s + std::string(300, 'L') +
                              "\nVersion : <q>\xc3\nnpe_eth1_esa=<q>\nnpe_eth2_esa=<q>\nwifi-mac=<q>";
  write_file("/var/bench/redboot_settings", hostile);
  write_file("/var/bench/redboot_model", hostile);
  // The overlong first line puts the Version line behind both a long line and a zero byte.
  write_file("/var/config/version", std::string(300, 'V') + "\n" + hostile);
  write_file("/var/run/wifi-mac", hostile);
  for (const char* directive :
       {"system_info lan_mac_addr", "system_info wan1_mac_addr", "system_info wan2_mac_addr",
        "system_info wlan_mac_addr", "system_info product_version", "system_info product_model_no", "product_info"}) {
    const std::string out = render(std::string("[~webscript ") + directive + "~]", "540-P2-Q1\n");
    // Only the files' own tag is searched for, since product rows bring markup of their own.
    EXPECT_EQ(out.find("<q>"), std::string::npos) << directive << ": " << out;
    // The closing bracket stands after the directive in the template, so finding it last shows
    // that the page went on to its end.
    EXPECT_TRUE(out.starts_with("[") && out.ends_with("]")) << directive;
  }
}

}  // namespace
