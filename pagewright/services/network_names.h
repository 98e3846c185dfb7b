// Network names of the appliance's own interfaces that several settings
// readers compare against: the long form of the networks file and the short
// form the other settings files also use.
#pragma once

#include <string_view>

namespace pagewright {

inline constexpr std::string_view wan2_network = "WAN2Interface";
inline constexpr std::string_view wlan_network = "WLANInterface";
inline constexpr std::string_view wan2_short_network = "WAN2";
inline constexpr std::string_view wlan_short_network = "WLAN";

}  // namespace pagewright
