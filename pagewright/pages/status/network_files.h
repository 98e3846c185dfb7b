// The network settings files that several status pages read.
#pragma once

#include "pagewright/services/steady_files.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>

namespace pagewright {

// The networks file: the run copy first, the settings copy where it is missing.
inline constexpr const char* networks_run_file = "/var/run/networks";
inline constexpr const char* networks_config_file = "/var/config/networks";
inline constexpr const char* interface_file = "/var/config/interface";
// Read whole, as the page found it (the page never writes it).
inline constexpr std::size_t networks_read_limit = std::numeric_limits<std::size_t>::max();

// The networks file's text: the run copy, else the settings copy; nullopt
// without either.
inline std::optional<std::string_view> networks_text(SteadyFiles& files) {
  if (const auto text = files.text(networks_run_file, networks_read_limit)) return text;
  return files.text(networks_config_file, networks_read_limit);
}

}  // namespace pagewright
