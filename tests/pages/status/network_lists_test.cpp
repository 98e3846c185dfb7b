// The network, service and interface selections through the real
// pagewright, on one- and two-WAN boxes with and without Wi-Fi.
#include "tests/pages/engine/page_case.h"

#include <string>
#include <vector>

using namespace pagecase;
using namespace std::string_literals;

namespace {

// Passed as the model, null makes list_page write no model file; the three names below carry their
// own newline because they are written as the file's whole content.
constexpr const char* one_wan = nullptr;  // no model file: the defaults
constexpr const char* two_wans = "540-P2\n";
constexpr const char* wifi_one_wan = "540-P1-Q1\n";
constexpr const char* wifi_two_wans = "540-P2-Q1\n";

// The files written for one page stay for the next page of the same test. list_page only adds or
// overwrites settings, so a test that renders several boxes has to remove files itself or order
// its calls with care.
class NetworkLists : public PageCase {
 protected:
  // The page of one directive on a box of the given model, with the Wi-Fi
  // independence flag set or not.
  std::string list_page(const std::string& directive, const char* model = one_wan, bool independent = false) {
    // A null model does not delete the file, so a model written by an earlier call in the same
    // test still applies. The independence flag below behaves the same way: passing false leaves
    // an existing flag file in place.
    if (model != nullptr) write_file("/var/run/model-no", model);
    if (independent) write_file("/var/config/wifi_ap_config", "wifi-ind-subnet=enable\n");
    // The brackets are part of the template, not of the directive's output. They make an empty
    // result visible as "[]" and a newline.
    const auto r = page({tmpl("netNetworks.html", "[~webscript " + directive + "~]\n")});
    EXPECT_EQ(r.status, 0);
    return r.out;
  }
};

// Short has no mask and Last has no newline, so the table also covers incomplete lines. Short
// appears in the plain list but not among the hosts or in the list without interfaces.
constexpr const char* networks_file =
    "# name address mask\n"
    "Any 0.0.0.0 0.0.0.0\n"
    "LAN 192.168.1.0 255.255.255.0\n"
    "LANInterface 192.168.1.1 255.255.255.255\n"
    "WAN1 0.0.0.0 0.0.0.0\n"
    "WAN1Interface 81.2.3.4 255.255.255.255\n"
    "WAN2 0.0.0.0 0.0.0.0\n"
    "WAN2Interface 82.2.3.4 255.255.255.255\n"
    "WLAN 10.9.0.0 255.255.0.0\n"
    "WLANInterface 10.9.0.1 255.255.255.255\n"
    "Office 10.1.0.0 255.255.0.0\n"
    "Printer 10.1.0.7 255.255.255.255\n"
    "Short 10.2.0.0\n"
    "Last 10.3.0.0 255.255.0.0";  // no newline at the end

TEST_F(NetworkLists, NetworkListByBoxAndArgument) {
  write_file("/var/config/networks", networks_file);
  struct Case {
    const char* directive;
    const char* model;
    bool independent;
    // Expected option values in file order; the whole vector is compared, so a moved, repeated or
    // extra name fails.
    std::vector<std::string> want;
  } cases[] = {
      // clang-format off
      {"networklist", one_wan, false,
       {"Any", "LAN", "LANInterface", "WAN1", "WAN1Interface", "Office", "Printer", "Short", "Last"}},
      {"networklist", two_wans, false,
       {"Any", "LAN", "LANInterface", "WAN1", "WAN1Interface", "WAN2", "WAN2Interface", "Office",
        "Printer", "Short", "Last"}},
      // Bridged Wi-Fi has no network of its own.
      {"networklist", wifi_one_wan, false,
       {"Any", "LAN", "LANInterface", "WAN1", "WAN1Interface", "Office", "Printer", "Short", "Last"}},
      {"networklist", wifi_one_wan, true,
       {"Any", "LAN", "LANInterface", "WAN1", "WAN1Interface", "WLAN", "WLANInterface", "Office",
        "Printer", "Short", "Last"}},
      // The independence flag alone makes no wireless network.
      {"networklist", one_wan, true,
       {"Any", "LAN", "LANInterface", "WAN1", "WAN1Interface", "Office", "Printer", "Short", "Last"}},
      {"networklist host", one_wan, false, {"LANInterface", "WAN1Interface", "Printer"}},
      {"networklist host", wifi_two_wans, true,
       {"LANInterface", "WAN1Interface", "WAN2Interface", "WLANInterface", "Printer"}},
      {"networklist no_any", one_wan, false,
       {"LAN", "LANInterface", "WAN1", "WAN1Interface", "Office", "Printer", "Short", "Last"}},
      {"networklist other", one_wan, false,
       {"Any", "LAN", "LANInterface", "WAN1", "WAN1Interface", "Office", "Printer", "Short", "Last"}},
      {"networklist_wointerface", wifi_two_wans, true, {"Office", "Last"}},
      // clang-format on
  };
  // Both files must go before each case, or a default box would inherit the model or flag of the
  // case before it.
  for (const Case& c : cases) {
    ::unlink("/var/run/model-no");
    ::unlink("/var/config/wifi_ap_config");
    // Directive, model and flag are all in the name because several cases share a directive and
    // differ only in the box.
    const std::string name =
        std::string(c.directive) + " on " + (c.model ? c.model : "default") + (c.independent ? " independent" : "");
    const std::string out = list_page(c.directive, c.model, c.independent);
    expect_golden(name, out);
    EXPECT_EQ(option_values(out), c.want) << name;
  }
}

// Each file holds a different single name, so the name shown tells which file was read: Pending
// from /var/run, Office from /var/config.
TEST_F(NetworkLists, RunFileIsPreferredByTheNetworkListOnly) {
  write_file("/var/config/networks", "Office 10.1.0.0 255.255.0.0\n");
  write_file("/var/run/networks", "Pending 10.4.0.0 255.255.0.0\n");
  const std::string pending = list_page("networklist");
  expect_golden("network list", pending);
  EXPECT_EQ(option_values(pending), std::vector<std::string>{"Pending"});
  const std::string configured = list_page("networklist_wointerface");
  expect_golden("without interfaces", configured);
  EXPECT_EQ(option_values(configured), std::vector<std::string>{"Office"});
  ::unlink("/var/run/networks");
  expect_golden("without the run file", list_page("networklist"));
}

// No settings file is written here, so each directive has nothing to list and only the template's
// brackets remain.
TEST_F(NetworkLists, MissingFilesPrintNothing) {
  for (const char* directive :
       {"networklist", "networklist host", "networklist_wointerface", "servicelist", "service_type_array",
        "interface ext_name_server", "interface wins_name_server", "interface alias", "interface", "interface other"})
    EXPECT_EQ(list_page(directive), "[]\n") << directive;
}

TEST_F(NetworkLists, NamesFromTheFilesCannotBreakOutOfTheirPlace) {
  // The markup contains no space, so it stays inside the first word of the line, which is the
  // network's name.
  write_file("/var/config/networks", "a\"><script>x</script> 10.1.0.0 255.255.0.0\n");
  const std::string network = list_page("networklist");
  expect_golden("network", network);
  EXPECT_EQ(network.find("<script>"), std::string::npos);
  // The second word is the protocol, and it ends up inside a script string. Its quote has to come
  // out as \x22, otherwise the string would close early and the alert call would run as code.
  write_file("/var/config/services", "web\" tcp\"),alert(1)//\n");
  const std::string service = list_page("service_type_array");
  expect_golden("service", service);
  EXPECT_NE(service.find("\"tcp\\x22),alert(1)//\""), std::string::npos);
  // The markup sits in the third colon-separated field, the address, and holds no colon itself, so
  // the line still splits into four fields.
  write_file("/var/config/if-aliases", "eth0:0:1.2.3.4\"<b>:255.0.0.0\n");
  const std::string alias = list_page("interface alias");
  expect_golden("alias", alias);
  EXPECT_EQ(alias.find("<b>"), std::string::npos);
}

TEST_F(NetworkLists, ServicesAndTheirProtocols) {
  // The protocol is the second word, so "lonely" and the blank line have none to give, while "#
  // dns udp" yields dns.
  write_file("/var/config/services",
             "# dns udp\n"
             "http tcp 80\n"
             "lonely\n"
             "\n"
             "snmp udp 161\n");
  expect_golden("services", list_page("servicelist"));
  // The comment's second word is a protocol too.
  expect_golden("protocols", list_page("service_type_array"));
  // An empty file is a different case from a missing one, which prints nothing at all.
  write_file("/var/config/services", "");
  expect_golden("no protocols", list_page("service_type_array"));
}

TEST_F(NetworkLists, NameServers) {
  // Covers a doubled space before the address and a keyword with no address after it.
  write_file("/var/config/resolv.conf", "nameserver 10.0.0.53\nnameserver  8.8.4.4\nnameserver\n");
  expect_golden("name servers", list_page("interface ext_name_server"));
  // Two addresses share the first line and a third has its own.
  write_file("/var/config/wins", "10.0.0.1 10.0.0.2\n10.0.0.3\n");
  expect_golden("wins servers", list_page("interface wins_name_server"));
}

// Fields are interface, index, address and mask. The last line stops after the address, and eth0
// returns after other interfaces, so a per-interface count has to survive the lines in between.
constexpr const char* alias_file =
    "eth0:1:81.2.3.10:255.255.255.0\n"
    "eth1:1:192.168.1.10:255.255.255.0\n"
    "eth2:1:82.2.3.10:255.255.255.0\n"
    "eth0:2:81.2.3.11:255.255.255.0\n"
    "br0:2:192.168.1.11:255.255.255.0\n"
    "ra0:1:10.9.0.10:255.255.0.0\n"
    "lo:1:127.0.0.2:255.0.0.0\n"
    "eth0:3:81.2.3.12\n";

// The three calls depend on their order. The default box comes first because no model file exists
// yet, and the independent one comes last because nothing here removes the flag file.
TEST_F(NetworkLists, AliasesOneIndexPerInterface) {
  write_file("/var/config/if-aliases", alias_file);
  // One WAN, no Wi-Fi: eth2 and ra0 are left out, br0 is shown as eth1.
  expect_golden("one WAN", list_page("interface alias"));
  // Two WANs, bridged Wi-Fi: eth1 is shown as br0, eth2 counts on its own.
  expect_golden("two WANs, bridged Wi-Fi", list_page("interface alias", wifi_two_wans));
  // A separate wireless network: ra0 is listed, the LAN is eth1.
  expect_golden("separate wireless network", list_page("interface alias", wifi_one_wan, true));
}

// LAN, wireless and WAN ports by box and Wi-Fi setting.
TEST_F(NetworkLists, PhysicalInterfaces) {
  struct Case {
    const char* model;
    bool independent;
  } cases[] = {
      {one_wan, false}, {two_wans, false}, {wifi_one_wan, false}, {wifi_two_wans, true}, {"540-P1-Q2\n", true},
  };
  // Only the flag file is removed between cases, not the model file. The default box therefore has
  // to stay first in the table; the later cases each overwrite the model.
  for (const Case& c : cases) {
    ::unlink("/var/config/wifi_ap_config");
    expect_golden(std::string(c.model ? c.model : "default") + (c.independent ? " independent" : ""),
                  list_page("interfacelist", c.model, c.independent));
  }
}

}  // namespace

namespace {

// Cut, binary and over-long settings files: the page still ends cleanly,
// and the markup they carry reaches it only as text.
const std::string hostile = "<q>\0\xff\x01 <q> 255.255.255.255\n"s + std::string(300, 'L') +
                            ":<q>:<q>:<q> x\n\xc3:\x80 <q>\t<q>\r\neth0:<q>\0:<q>:<q>"s;

// One content serves every directive. Its first line ends in a host mask, which gives the host
// list a candidate, and its colon-separated parts give the alias list fields to split.
TEST_F(NetworkLists, CutAndBinaryFilesEndCleanly) {
  struct Case {
    const char* file;
    const char* directive;
  } cases[] = {
      // clang-format off
      {"/var/config/networks", "networklist"},
      {"/var/config/networks", "networklist host"},
      {"/var/config/networks", "networklist_wointerface"},
      {"/var/config/services", "servicelist"},
      {"/var/config/services", "service_type_array"},
      {"/var/config/resolv.conf", "interface ext_name_server"},
      {"/var/config/wins", "interface wins_name_server"},
      {"/var/config/if-aliases", "interface alias"},
      // clang-format on
  };
  for (const Case& c : cases) {
    // The content is a std::string because it has embedded NUL bytes; as a C string it would end
    // at the first one.
    write_file(c.file, hostile);
    // Calls page directly instead of list_page, since the check below takes the whole result and
    // not just the output text.
    const auto r = page({tmpl("netNetworks.html", "[~webscript " + std::string(c.directive) + "~]")});
    expect_clean_end(r, c.directive);
  }
}

}  // namespace
