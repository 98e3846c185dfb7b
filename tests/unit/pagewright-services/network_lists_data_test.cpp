#include "pagewright/services/network_lists_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace pagewright;

namespace {

std::string shown(std::optional<std::string_view> v) { return v ? std::string(*v) : "<none>"; }

// Runs of blanks count as one separator, and blanks at either end give no empty words. A tab is
// part of a word, so "a\tb c" is two words, not three.
TEST(BlankWords, SplitAtBlanksOnly) {
  using W = std::vector<std::string_view>;
  EXPECT_EQ(blank_words("LAN 192.168.1.0 255.255.255.0"), (W{"LAN", "192.168.1.0", "255.255.255.0"}));
  EXPECT_EQ(blank_words("  a   b  "), (W{"a", "b"}));
  EXPECT_EQ(blank_words("a\tb c"), (W{"a\tb", "c"}));
  EXPECT_EQ(blank_words(""), W{});
  EXPECT_EQ(blank_words("   "), W{});
}

TEST(NetworkList, HidesAbsentInterfacesAndFilters) {
  // The order of the three flags matters in these initialisers. In the cases below, WAN2 names
  // appear once the first is set, and WLAN names are hidden with {true, true, false} but listed
  // with {false, true, true}.
  const InterfacePresence one_wan{false, false, false};
  const InterfacePresence two_wans{true, false, false};
  const InterfacePresence bridged{true, true, false};
  const InterfacePresence separate{false, true, true};
  struct Case {
    const char* line;
    InterfacePresence has;
    NetworkFilter filter;
    const char* want;
  } cases[] = {
      // clang-format off
      {"Office 10.1.0.0 255.255.0.0", one_wan, NetworkFilter::none, "Office"},
      {"# Office 10.1.0.0 255.255.0.0", one_wan, NetworkFilter::none, "<none>"},
      {"", one_wan, NetworkFilter::none, "<none>"},
      {"WAN2 0.0.0.0 0.0.0.0", one_wan, NetworkFilter::none, "<none>"},
      {"WAN2Interface 1.2.3.4 255.255.255.255", one_wan, NetworkFilter::none, "<none>"},
      {"WAN2 0.0.0.0 0.0.0.0", two_wans, NetworkFilter::none, "WAN2"},
      // The wireless network is listed only when it is a network of its own.
      {"WLAN 10.9.0.0 255.255.0.0", bridged, NetworkFilter::none, "<none>"},
      {"WLANInterface 10.9.0.1 255.255.255.255", bridged, NetworkFilter::none, "<none>"},
      {"WLAN 10.9.0.0 255.255.0.0", separate, NetworkFilter::none, "WLAN"},
      // Hosts: a host mask, never the interfaces' own networks.
      {"LANInterface 192.168.1.1 255.255.255.255", one_wan, NetworkFilter::hosts, "LANInterface"},
      {"WAN1 1.2.3.4 255.255.255.255", one_wan, NetworkFilter::hosts, "<none>"},
      {"WAN2 1.2.3.4 255.255.255.255", two_wans, NetworkFilter::hosts, "<none>"},
      {"WLAN 1.2.3.4 255.255.255.255", separate, NetworkFilter::hosts, "<none>"},
      {"Printer 10.1.0.7 255.255.255.255", one_wan, NetworkFilter::hosts, "Printer"},
      {"Office 10.1.0.0 255.255.0.0", one_wan, NetworkFilter::hosts, "<none>"},
      {"Short 10.1.0.7", one_wan, NetworkFilter::hosts, "<none>"},
      {"Any 0.0.0.0 0.0.0.0", one_wan, NetworkFilter::none, "Any"},
      {"Any 0.0.0.0 0.0.0.0", one_wan, NetworkFilter::no_any, "<none>"},
      {"Office 10.1.0.0 255.255.0.0", one_wan, NetworkFilter::no_any, "Office"},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(shown(listed_network(c.line, c.has, c.filter)), c.want) << c.line;

  EXPECT_EQ(network_filter_of("host"), NetworkFilter::hosts);
  EXPECT_EQ(network_filter_of("no_any"), NetworkFilter::no_any);
  // A word that names no filter, and a null pointer too, fall back to listing without a filter;
  // neither is an error.
  EXPECT_EQ(network_filter_of("7"), NetworkFilter::none);
  EXPECT_EQ(network_filter_of(nullptr), NetworkFilter::none);
}

TEST(NetworkList, UserNetworksLeaveOutReservedNamesHostsAndShortLines) {
  struct Case {
    const char* line;
    const char* want;
  } cases[] = {
      // clang-format off
      {"Office 10.1.0.0 255.255.0.0", "Office"},
      {"Printer 10.1.0.7 255.255.255.255", "<none>"},
      {"Office 10.1.0.0", "<none>"},
      {"#Office 10.1.0.0 255.255.0.0", "<none>"},
      {"LAN 192.168.1.0 255.255.255.0", "<none>"},
      {"WLANInterface 10.9.0.1 255.255.255.0", "<none>"},
      {"Any 0.0.0.0 0.0.0.0", "<none>"},
      {"Lan 192.168.1.0 255.255.255.0", "Lan"},  // names are compared exactly
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(shown(user_network(c.line)), c.want) << c.line;
}

// The protocol is simply the second word of the line. In "# dns udp" the words are "#", "dns" and
// "udp", so the answer is "dns", although the name lookup rejects the same line. A line with one
// word has no protocol.
TEST(ServiceList, CommentsCountForProtocolsOnly) {
  EXPECT_EQ(shown(listed_service("http tcp 80")), "http");
  EXPECT_EQ(shown(listed_service("# dns udp")), "<none>");
  EXPECT_EQ(shown(listed_service("")), "<none>");
  EXPECT_EQ(shown(service_protocol("http tcp 80")), "tcp");
  EXPECT_EQ(shown(service_protocol("# dns udp")), "dns");
  EXPECT_EQ(shown(service_protocol("lonely")), "<none>");
}

TEST(AliasList, FieldsInterfacesAndAbsentInterfaces) {
  const InterfacePresence one_wan{false, false, false};
  const InterfacePresence two_wans_separate{true, true, true};
  struct Case {
    const char* read;
    InterfacePresence has;
    // The rows change the WAN count together with the presence flags: eth2 is listed with two WANs
    // and the matching flags, and is absent with one.
    unsigned wan_count;
    const char* want;  // name|first|second|interface, or <none>
  } cases[] = {
      // clang-format off
      {"eth0:1:10.0.0.2:255.0.0.0\n", one_wan, 1, "eth0|10.0.0.2|255.0.0.0|0"},
      {"eth1:0:192.168.1.2:255.255.255.0", one_wan, 1, "eth1|192.168.1.2|255.255.255.0|1"},
      {"br0::192.168.1.3:255.255.255.0\n", one_wan, 1, "br0|192.168.1.3|255.255.255.0|1"},
      {"eth0:1:10.0.0.2:255.0.0.0:more\n", one_wan, 1, "eth0|10.0.0.2|255.0.0.0|0"},
      {"eth2:0:1.2.3.4:255.0.0.0\n", one_wan, 1, "<none>"},
      {"eth2:0:1.2.3.4:255.0.0.0\n", two_wans_separate, 2, "eth2|1.2.3.4|255.0.0.0|2"},
      {"ra0:0:10.9.0.2:255.255.0.0\n", one_wan, 1, "<none>"},
      {"ra0:0:10.9.0.2:255.255.0.0\n", two_wans_separate, 2, "ra0|10.9.0.2|255.255.0.0|3"},
      {"eth0:1:10.0.0.2\n", one_wan, 1, "<none>"},
      {"eth3:0:1.2.3.4:255.0.0.0\n", one_wan, 1, "<none>"},
      {"eth00:0:1.2.3.4:255.0.0.0\n", one_wan, 1, "<none>"},
      {"\n", one_wan, 1, "<none>"},
      // clang-format on
  };
  for (const Case& c : cases) {
    // The interface is compared as a number: 0 for eth0, 1 for both eth1 and br0, 2 for eth2 and 3
    // for ra0. Device names must match in full, so "eth00" gives nothing.
    const std::optional<ListedAlias> a = listed_alias(c.read, c.has, c.wan_count);
    const std::string got = a ? std::string(a->line.name) + "|" + std::string(a->line.first) + "|" +
                                    std::string(a->line.second) + "|" + std::to_string(int(a->interface))
                              : "<none>";
    EXPECT_EQ(got, c.want) << c.read;
  }
}

}  // namespace
