/*
 * Works out through which network a page was accessed and which address a redirect should then
 * name. The accessed host, stripped of its port, is looked up in the networks text, then in the
 * interface text, then among the dynamic WAN addresses. That lookup yields an Access, holding the
 * network's name and the interface addresses. The redirect step takes it together with the
 * accessed address and two flags for fixed WAN addresses. The tests build these inputs from
 * literals, so each stage is checked without the one before it.
 */
#include "pagewright/services/redirect_data.h"

#include <gtest/gtest.h>

#include <string>

using namespace pagewright;

namespace {

TEST(AccessedAddress, CutAtColonAndLineBreak) {
  EXPECT_EQ(accessed_address_of("10.0.0.5:8080\n"), "10.0.0.5");
  EXPECT_EQ(accessed_address_of("10.0.0.5\n"), "10.0.0.5");
  EXPECT_EQ(accessed_address_of("10.0.0.5"), "10.0.0.5");
  EXPECT_EQ(accessed_address_of("\n"), "");
}

constexpr const char* networks =
    "Any 0.0.0.0 0.0.0.0\n"
    "Office 10.1.0.7 255.255.255.255\n"
    "LANInterface 192.168.1.1 255.255.255.255\n"
    "Second 10.1.0.7 255.255.255.255\n";
constexpr const char* interfaces =
    "eth0 192.168.1.1 255.255.255.0\n"
    "eth1 81.2.3.4 255.255.255.0\n"
    "eth2 82.2.3.4 255.255.255.0\n"
    "ra0 10.9.0.1 255.255.0.0\n"
    "lo 127.0.0.1 255.0.0.0\n"
    "eth0 192.168.7.1 255.255.255.0\n";

TEST(AccessingNetwork, NetworksFileInterfaceFileThenDynamicWans) {
  struct Case {
    const char* accessed;
    bool wireless, independent;
    WanOrder order;
    const char* want;
  } cases[] = {
      // clang-format off
      {"10.1.0.7", false, false, WanOrder::first_match, "Office"},  // the first line wins
      {"192.168.1.1", false, false, WanOrder::first_match, "LANInterface"},
      {"81.2.3.4", false, false, WanOrder::first_match, "WAN1Interface"},
      {"82.2.3.4", false, false, WanOrder::first_match, "WAN2Interface"},
      {"10.9.0.1", true, true, WanOrder::first_match, "WLANInterface"},
      {"10.9.0.1", true, false, WanOrder::first_match, ""},
      {"10.9.0.1", false, true, WanOrder::first_match, ""},
      {"127.0.0.1", false, false, WanOrder::first_match, ""},
      // Dynamic addresses: both WANs hold 5.5.5.5.
      {"5.5.5.5", false, false, WanOrder::first_match, "WAN1Interface"},
      {"5.5.5.5", false, false, WanOrder::wan2_wins, "WAN2Interface"},
      {"6.6.6.6", false, false, WanOrder::first_match, "WAN1Interface"},
      {"7.7.7.7", false, false, WanOrder::first_match, "WAN2Interface"},
      {"8.8.8.8", false, false, WanOrder::wan2_wins, ""},
      {"", false, false, WanOrder::wan2_wins, ""},
      // clang-format on
  };
  for (const Case& c : cases) {
    AccessSources s;
    s.accessed = c.accessed;
    s.networks = networks;
    s.interfaces = interfaces;
    s.wan1_dynamic = {"5.5.5.5", "6.6.6.6"};
    s.wan2_dynamic = {"5.5.5.5", "7.7.7.7"};
    // The ra0 address is recognised as WLANInterface only when both flags are set; either one
    // alone leaves the name empty.
    s.wireless = c.wireless;
    s.wifi_independent = c.independent;
    EXPECT_EQ(accessing_network(s, c.order).network, c.want) << c.accessed;
  }
}

TEST(AccessingNetwork, InterfaceAddressesFromTheirFirstLines) {
  AccessSources s;
  s.interfaces = interfaces;
  s.wifi_independent = false;
  // No accessed address is set here: the interface addresses are collected whether or not a
  // network is found.
  Access a = accessing_network(s, WanOrder::wan2_wins);
  EXPECT_EQ(a.addresses.lan, "192.168.1.1");
  EXPECT_EQ(a.addresses.wan1, "81.2.3.4");
  EXPECT_EQ(a.addresses.wan2, "82.2.3.4");
  EXPECT_EQ(a.addresses.wlan, "");
  s.wifi_independent = true;
  // Setting wifi_independent is enough for the wireless address to appear; this test never sets
  // the wireless flag, which the name lookup does need.
  EXPECT_EQ(accessing_network(s, WanOrder::wan2_wins).addresses.wlan, "10.9.0.1");
  // A line with fewer than two words is no address; missing files give none.
  s.interfaces = "eth0\n";
  EXPECT_EQ(accessing_network(s, WanOrder::wan2_wins).addresses.lan, "");
}

TEST(RedirectAddress, InterfaceAddressOrAccessedAddress) {
  Access a;
  // The order is LAN, WAN1, WAN2, WLAN; the four values differ so that a mix-up shows.
  a.addresses = {"192.168.1.1", "81.2.3.4", "82.2.3.4", "10.9.0.1"};
  struct Case {
    const char* network;
    bool wan1_fixed, wan2_fixed;
    const char* want;
  } cases[] = {
      // clang-format off
      {"LANInterface", false, false, "192.168.1.1"},
      {"WLANInterface", false, false, "10.9.0.1"},
      {"WAN1Interface", true, false, "81.2.3.4"},
      {"WAN1Interface", false, true, "9.9.9.9"},
      {"WAN2Interface", false, true, "82.2.3.4"},
      {"WAN2Interface", true, false, "9.9.9.9"},
      {"Office", true, true, "9.9.9.9"},
      {"", true, true, "9.9.9.9"},
      // clang-format on
  };
  for (const Case& c : cases) {
    a.network = c.network;
    EXPECT_EQ(redirect_address(a, "9.9.9.9", c.wan1_fixed, c.wan2_fixed), c.want) << c.network;
  }
  // An interface address the interface file does not give stays empty:
  // the network is known, its address is not.
  a.addresses = {};
  for (const char* network : {"LANInterface", "WLANInterface"}) {
    a.network = network;
    EXPECT_EQ(redirect_address(a, "9.9.9.9", false, false), "") << network;
  }
  a.network = "WAN1Interface";
  // The flag decides, not whether an address is there: a fixed WAN1 without an address gives an
  // empty answer and does not fall back to 9.9.9.9.
  EXPECT_EQ(redirect_address(a, "9.9.9.9", true, false), "");
  EXPECT_EQ(redirect_address(a, "9.9.9.9", false, false), "9.9.9.9");
}

}  // namespace
