#include "redirect_data.h"

#include "network_lists_data.h"
#include "network_names.h"

#include <algorithm>
#include <string_view>

namespace pagewright {
namespace {

// The network names of the appliance's LAN and WAN1 interfaces (WAN2 and
// WLAN: network_names.h).
constexpr std::string_view lan_network = "LANInterface";
constexpr std::string_view wan1_network = "WAN1Interface";

// The first word of the first line whose second word is address.
std::optional<std::string_view> first_with_address(std::string_view text, std::string_view address) {
  for (const std::string_view line : text_lines(text)) {
    const std::vector<std::string_view> words = blank_words(line);
    if (words.size() >= 2 && words[1] == address) return words[0];
  }
  return std::nullopt;
}

bool is_one_of(const std::vector<std::string>& addresses, std::string_view address) {
  return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

InterfaceAddresses interface_addresses(const AccessSources& s) {
  InterfaceAddresses a;
  bool lan = false, wan1 = false, wan2 = false, wlan = false;
  for (const std::string_view line : text_lines(s.interfaces)) {
    const std::vector<std::string_view> words = blank_words(line);
    if (words.size() < 2) continue;
    const auto take = [&](bool& taken, std::string& into) {
      if (!taken) into.assign(words[1]);
      taken = true;
    };
    if (words[0] == "eth0")
      take(lan, a.lan);
    else if (words[0] == "eth1")
      take(wan1, a.wan1);
    else if (words[0] == "eth2")
      take(wan2, a.wan2);
    else if (words[0] == "ra0" && s.wifi_independent)
      take(wlan, a.wlan);
  }
  return a;
}

}  // namespace

std::string_view accessed_address_of(std::string_view first_line) {
  first_line = first_line.substr(0, first_line.find(':'));
  return first_line.substr(0, first_line.find('\n'));
}

Access accessing_network(const AccessSources& s, WanOrder order) {
  Access access;
  access.addresses = interface_addresses(s);
  if (s.accessed.empty()) return access;
  if (const auto name = first_with_address(s.networks, s.accessed)) access.network.assign(*name);
  if (const auto interface = first_with_address(s.interfaces, s.accessed)) {
    if (*interface == "eth0")
      access.network = lan_network;
    else if (*interface == "eth1")
      access.network = wan1_network;
    else if (*interface == "eth2")
      access.network = wan2_network;
    else if (*interface == "ra0" && s.wireless && s.wifi_independent)
      access.network = wlan_network;
  }
  if (access.network.empty()) {
    const bool wan1 = is_one_of(s.wan1_dynamic, s.accessed);
    if (wan1) access.network = wan1_network;
    if ((order == WanOrder::wan2_wins || !wan1) && is_one_of(s.wan2_dynamic, s.accessed)) access.network = wan2_network;
  }
  return access;
}

std::string redirect_address(const Access& access, std::string_view accessed, bool wan1_fixed, bool wan2_fixed) {
  const InterfaceAddresses& a = access.addresses;
  std::string_view to = accessed;
  if (access.network == lan_network)
    to = a.lan;
  else if (access.network == wlan_network)
    to = a.wlan;
  else if (access.network == wan1_network && wan1_fixed)
    to = a.wan1;
  else if (access.network == wan2_network && wan2_fixed)
    to = a.wan2;
  return std::string(to);
}

}  // namespace pagewright
