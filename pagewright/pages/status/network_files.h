// The network settings files that several status pages read.
#pragma once

namespace pagewright {

// The networks file: the run copy first, the settings copy where it is missing.
inline constexpr const char* networks_run_file = "/var/run/networks";
inline constexpr const char* networks_config_file = "/var/config/networks";
inline constexpr const char* interface_file = "/var/config/interface";

}  // namespace pagewright
