// The appliance contract shared by both programs: model file, model names,
// modem devices.
#pragma once

#include <array>
#include <string_view>

namespace corvane {

inline constexpr const char* model_file = "/var/run/model-no";

// The modem count tells models apart by these first 7 characters.
inline constexpr std::string_view model_eight_modems = "GW8-MDM";
inline constexpr std::string_view model_four_modems = "GW4-MDM";
// Reported when the model file is missing.
inline constexpr const char* model_default = "GW1-MDM";

inline constexpr std::array<std::string_view, 8> modem_devices = {"/dev/ttyMU1a", "/dev/ttyMU1b", "/dev/ttyMU1c",
                                                                  "/dev/ttyMU1d", "/dev/ttyMU1e", "/dev/ttyMU1f",
                                                                  "/dev/ttyMU1g", "/dev/ttyMU1h"};

// The field and list separators of requests, replies and result files.
inline constexpr const char* field_separator = "^|^";
inline constexpr const char* list_separator = "]|[";
inline constexpr const char* blank_stand_in = "*^*";

}  // namespace corvane
