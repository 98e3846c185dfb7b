// Settings words and files that both pages and services read.
#pragma once

#include <cstddef>
#include <string_view>

namespace pagewright {

// The words a settings file uses for a switched-on and a switched-off item.
inline constexpr std::string_view setting_enable = "enable";
inline constexpr std::string_view setting_disable = "disable";

// The load-balancing settings: lines of six words; the first line's first
// word begins with load_balancing_master on the master appliance.
inline constexpr const char* lb_conf_file = "/var/config/lb_conf";
// It is small; more than this is never read of it.
inline constexpr std::size_t lb_conf_read_limit = std::size_t{64} * 1024;
inline constexpr std::string_view load_balancing_master = "master";

}  // namespace pagewright
