// How the browser reached the appliance: the accessed address, the network
// it belongs to and the addresses of the appliance's interfaces, from the
// networks file, the interface file and the dynamic WAN addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

// The accessed address of the access file's first line: cut at its first
// ':' and at its line break.
std::string_view accessed_address_of(std::string_view first_line);

// The addresses of the interface file's "eth0" (LAN), "eth1" (WAN1),
// "eth2" (WAN2) and "ra0" (the separate wireless network) lines; empty
// when the file has no such line.
struct InterfaceAddresses {
  std::string lan, wan1, wan2, wlan;
};

// Which WAN's dynamic address wins when the accessed address equals both.
enum class WanOrder {
  wan2_wins,    // both are compared, WAN2 last
  first_match,  // WAN2 is compared only when WAN1 did not match
};

struct AccessSources {
  std::string_view accessed;
  std::string_view networks;    // text of the networks file, "" without one
  std::string_view interfaces;  // text of the interface file, "" without one
  // The dynamic addresses found (DHCP, PPP) of each WAN.
  std::vector<std::string> wan1_dynamic;
  std::vector<std::string> wan2_dynamic;
  bool wireless = false;          // Wi-Fi variant 1
  bool wifi_independent = false;  // the Wi-Fi independence flag
};

struct Access {
  std::string network;  // empty when none was found
  InterfaceAddresses addresses;
};

// The network the accessed address belongs to: the first networks-file
// line whose address equals it, overridden by the first interface-file line
// with that address when its interface is one of the appliance's own, else
// the WAN whose dynamic address it is. An empty accessed address belongs to
// no network.
Access accessing_network(const AccessSources& sources, WanOrder order);

// Where "redirect redirectip" sends the browser: the interface address of
// the network it came through (a WAN's only when that WAN has a fixed
// address), else the accessed address. An interface address the interface
// file does not give is empty, and so is the address printed.
std::string redirect_address(const Access& access, std::string_view accessed, bool wan1_fixed, bool wan2_fixed);

}  // namespace pagewright
