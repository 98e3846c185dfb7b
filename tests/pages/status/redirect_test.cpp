// Redirect address and port, the prepared redirect and the accessing
// network through the real pagewright.
#include "tests/pages/engine/page_case.h"

#include <string>

using namespace pagecase;
using namespace std::string_literals;

namespace {

// Renders the redirect and access-network directives from files written into the box and compares
// the text that comes back. A test writes its configuration and run-time files, names the address
// the browser used through accessed, and calls render, which runs the page over whatever the files
// hold at that moment. Files stay in place between calls, so many steps change one file and render
// again, and their order is part of each expectation. The address printed depends on which network
// the accessed address belongs to and whether that network has a fixed address.
class Redirect : public PageCase {
 protected:
  // The square brackets stand outside the directive, so one that prints nothing gives "[]". A
  // non-zero status is reported but does not stop the test.
  std::string render(const std::string& directive) {
    const auto r = page({tmpl("netRedirect.html", "[~webscript " + directive + "~]")});
    EXPECT_EQ(r.status, 0);
    return r.out;
  }
  void accessed(const std::string& line) { write_file("/var/run/http_access_ip", line); }
  // Both files are needed for a fixed WAN1: with DHCP off but PPPoE on, the address still counts
  // as dynamic.
  void fixed_wan1() {
    write_file("/var/config/dhcpcd_conf", "WAN1=disable\nWAN2=enable\n");
    write_file("/var/config/wan1_pppoe_conf", "pppoe_status=disable\n");
  }
};

// Here eth0 is the LAN, eth1 WAN1, eth2 WAN2 and ra0 the wireless network. The lease and PPP files
// number differently, with WAN1 under eth0, so these names do not carry over to them.
constexpr const char* interface_file =
    "eth0 192.168.1.1 255.255.255.0\n"
    "eth1 81.2.3.4 255.255.255.0\n"
    "eth2 82.2.3.4 255.255.255.0\n"
    "ra0 10.9.0.1 255.255.0.0\n";

TEST_F(Redirect, FactoryImageAlwaysGoesToTheFactoryAddress) {
  write_file("/var/run/o-binimage", "");
  accessed("81.2.3.4:80\n");
  write_file("/var/config/interface", interface_file);
  EXPECT_EQ(render("redirect redirectip"), "[192.168.2.1]");
  ::unlink("/var/run/http_access_ip");
  EXPECT_EQ(render("redirect redirectip"), "[192.168.2.1]");
}

TEST_F(Redirect, WebServerPort) {
  EXPECT_EQ(render("redirect redirectport"), "[80]");
  write_file("/var/config/boa.conf", "User nobody\nPort 8080\n");
  EXPECT_EQ(render("redirect redirectport"), "[8080]");
  write_file("/var/upgrade/config/boa.conf", "Port 8443\n");
  EXPECT_EQ(render("redirect redirectport"), "[8443]");
}

TEST_F(Redirect, AddressByTheNetworkTheBrowserCameThrough) {
  write_file("/var/config/interface", interface_file);
  write_file("/var/config/networks", "Office 10.1.0.7 255.255.255.255\n");
  // LAN: the LAN interface's address.
  accessed("192.168.1.1\n");
  EXPECT_EQ(render("redirect redirectip"), "[192.168.1.1]");
  EXPECT_EQ(render("http_access"), "[LANInterface]");
  // A user-defined network: its name, and back to the accessed address.
  accessed("10.1.0.7:80\n");
  EXPECT_EQ(render("http_access"), "[Office]");
  EXPECT_EQ(render("redirect redirectip"), "[10.1.0.7]");
  // Unknown address: no network, back to it.
  accessed("172.16.0.9\n");
  EXPECT_EQ(render("http_access"), "[]");
  EXPECT_EQ(render("redirect redirectip"), "[172.16.0.9]");
}

TEST_F(Redirect, Wan1ByDhcpReturnsToTheAccessedAddressFixedToTheInterfaceAddress) {
  write_file("/var/config/interface", interface_file);
  // No dhcpcd_conf exists yet, and without it WAN1 counts as dynamic. The match comes from this
  // lease, as eth1 in the interface file has another address.
  write_file("/var/run/dhcpc/dhcpcd-eth0.info", "IPADDR=81.2.3.99\n");
  accessed("81.2.3.99:80\n");
  EXPECT_EQ(render("http_access"), "[WAN1Interface]");
  EXPECT_EQ(render("redirect redirectip"), "[81.2.3.99]");
  // Fixed address: the address of the interface file's eth1 line, the new
  // one when an upgraded interface file exists.
  fixed_wan1();
  EXPECT_EQ(render("redirect redirectip"), "[81.2.3.4]");
  write_file("/var/upgrade/config/interface", "eth1 81.2.3.5 255.255.255.0\n");
  EXPECT_EQ(render("redirect redirectip"), "[81.2.3.5]");
  // PPPoE on: not fixed.
  write_file("/var/config/wan1_pppoe_conf", "pppoe_status=enable\n");
  EXPECT_EQ(render("redirect redirectip"), "[81.2.3.99]");
}

TEST_F(Redirect, UpgradedFilesCountForTheRedirectOnly) {
  write_file("/var/config/networks", "Old 10.1.0.7 255.255.255.255\n");
  write_file("/var/config/interface", "eth0 192.168.1.1 255.255.255.0\n");
  // The same address has two names, so the output shows which networks file each directive read.
  // The redirect then prints the address of the eth0 line, not the accessed 10.1.0.7.
  write_file("/var/upgrade/config/networks", "LANInterface 10.1.0.7 255.255.255.255\n");
  write_file("/var/upgrade/config/interface", "eth0 192.168.50.1 255.255.255.0\n");
  accessed("10.1.0.7\n");
  EXPECT_EQ(render("http_access"), "[Old]");
  // The settings about to take effect: the LAN, at its new address.
  EXPECT_EQ(render("redirect redirectip"), "[192.168.50.1]");
  ::unlink("/var/upgrade/config/interface");
  // The fallback is made file by file: the upgraded networks file still supplies the name while
  // the current interface file supplies the address.
  EXPECT_EQ(render("redirect redirectip"), "[192.168.1.1]");
}

TEST_F(Redirect, DynamicAddressesOfBothWans) {
  write_file("/var/run/ppp-eth0.info", "localip=5.5.5.5\n");
  write_file("/var/run/dhcpc/dhcpcd-eth2.info", "IPADDR=5.5.5.5\n");
  write_file("/var/run/ppp-eth2.info", "localip=7.7.7.7\n");
  write_file("/var/config/interface", interface_file);
  write_file("/var/config/dhcpcd_conf", "WAN1=disable\nWAN2=disable\n");
  write_file("/var/config/wan1_pppoe_conf", "pppoe_status=disable\n");
  write_file("/var/config/wan2_pppoe_conf", "pppoe_status=disable\n");
  accessed("5.5.5.5\n");
  EXPECT_EQ(render("http_access"), "[WAN1Interface]");     // WAN1 first
  EXPECT_EQ(render("redirect redirectip"), "[82.2.3.4]");  // WAN2 last, fixed: its address
  accessed("7.7.7.7\n");
  EXPECT_EQ(render("http_access"), "[WAN2Interface]");
}

// The Q1 model and the subnet setting must both be there. The redirect is the same in each case
// because ra0 has the accessed address itself: matched or not, the answer is 10.9.0.1.
TEST_F(Redirect, WirelessNetworkOnlyOnAnIndependentWifiBox) {
  write_file("/var/config/interface", interface_file);
  accessed("10.9.0.1\n");
  struct Case {
    const char* model;
    bool independent;
    const char* network;
  } cases[] = {
      // clang-format off
      {"540-P1-Q1\n", true, "[WLANInterface]"},
      {"540-P1-Q1\n", false, "[]"},
      {"540-P1\n", true, "[]"},
      {"540-P1-Q2\n", true, "[]"},
      // clang-format on
  };
  for (const Case& c : cases) {
    write_file("/var/run/model-no", c.model);
    ::unlink("/var/config/wifi_ap_config");
    // The setting file is removed at the top of each round, or a case without it would inherit it
    // from the round before.
    if (c.independent) write_file("/var/config/wifi_ap_config", "wifi-ind-subnet=enable\n");
    EXPECT_EQ(render("http_access"), c.network) << c.model << c.independent;
    EXPECT_EQ(render("redirect redirectip"), "[10.9.0.1]") << c.model << c.independent;
  }
}

TEST_F(Redirect, MissingFilesAndOtherArguments) {
  EXPECT_EQ(render("redirect redirectip"), "[]");
  EXPECT_EQ(render("http_access"), "[]");
  EXPECT_EQ(render("redirect"), "[]");
  EXPECT_EQ(render("redirect other"), "[]");
  EXPECT_EQ(render("ip-redirect redirectip"), "[]");
  EXPECT_EQ(render("ip-redirect"), "[]");
  // A network line without an address never matches a missing access file.
  write_file("/var/config/networks", "Lonely\n");
  write_file("/var/config/interface", "eth0\n");
  EXPECT_EQ(render("http_access"), "[]");
}

// Once the networks file names an address as the box's own, the accessed address no longer fills
// in for a missing interface line, except on a WAN1 that is not fixed.
TEST_F(Redirect, OwnNetworkWithoutItsInterfaceLinePrintsAnEmptyAddress) {
  // The networks file names the accessed address as one of the box's own
  // networks, but no interface file gives that network's address.
  write_file("/var/config/networks", "LANInterface 192.168.1.1 255.255.255.255\n");
  accessed("192.168.1.1:80\n");
  EXPECT_EQ(render("http_access"), "[LANInterface]");
  EXPECT_EQ(render("redirect redirectip"), "[]");
  // A fixed WAN1 without an eth1 line: empty too; by DHCP: the accessed address.
  write_file("/var/config/networks", "WAN1Interface 81.2.3.99 255.255.255.255\n");
  accessed("81.2.3.99\n");
  EXPECT_EQ(render("redirect redirectip"), "[81.2.3.99]");
  fixed_wan1();
  EXPECT_EQ(render("redirect redirectip"), "[]");
}

TEST_F(Redirect, PreparedRedirect) {
  const std::string long_page(40, 'p');
  write_file("/var/run/ip-redirect", "ip-address=192.168.7.1\nport=8080\npage=" + long_page + "\n");
  EXPECT_EQ(render("ip-redirect redirectip"), "[192.168.7.1]");
  EXPECT_EQ(render("ip-redirect redirectport"), "[8080]");
  EXPECT_EQ(render("ip-redirect httppage"), "[" + long_page.substr(0, 31) + "]");
  EXPECT_EQ(render("ip-redirect page"), "[]");
}

// The values land inside script strings, so JavaScript escapes are expected and not HTML entities:
// a double quote becomes \x22, a backslash is doubled, and the slash passes unchanged.
TEST_F(Redirect, OutsideValuesCannotBreakOutOfTheScript) {
  accessed("1.2.3.4\"</script><b>\n");
  EXPECT_EQ(render("redirect redirectip"), "[1.2.3.4\\x22\\x3c/script\\x3e\\x3cb\\x3e]");
  write_file("/var/run/ip-redirect", "page=a'b\\c.html\n");
  EXPECT_EQ(render("ip-redirect httppage"), "[a\\x27b\\\\c.html]");
  write_file("/var/config/networks", "x<y 10.1.0.7 255.255.255.255\n");
  accessed("10.1.0.7\n");
  EXPECT_EQ(render("http_access"), "[x\\x3cy]");
}

}  // namespace

namespace {

// Cut and binary files behind the redirect: the value stays one script
// string without markup, and the page ends cleanly.
TEST_F(Redirect, CutAndBinaryFilesEndCleanly) {
  const std::string hostile =
      "<q>\0\xff\x01 <q> x\n"s + std::string(300, 'L') + "\neth0 <q>\xc3 y\nip-address=<q>\nIPADDR=<q>";
  for (const char* file : {"/var/run/http_access_ip", "/var/config/networks", "/var/config/interface",
                           "/var/run/dhcpc/dhcpcd-eth0.info", "/var/run/ip-redirect"})
    write_file(file, hostile);
  for (const char* directive : {"redirect redirectip", "http_access", "ip-redirect redirectip"}) {
    const std::string out = render(directive);
    EXPECT_EQ(out.find('<'), std::string::npos) << directive << ": " << out;
    EXPECT_TRUE(out.starts_with("[") && out.ends_with("]")) << directive;
  }
}

}  // namespace
