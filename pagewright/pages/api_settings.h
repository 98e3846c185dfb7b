// The send interface's settings file, which pages of both the SMS and the
// status sections read.
#pragma once

namespace pagewright {

// A status key here is "enable" when its item is switched on.
inline constexpr const char* api_settings_file = "/var/config/api.conf";
inline constexpr const char* extended_ascii_status_key = "extendedAscii-status";

}  // namespace pagewright
