// The two settings files of the SMS users page, read without printing.
//
//   "/var/config/sms-users"  one line per configured SMS user; only counted
//   "/var/config/user-sms"   one line per listed user: fields each ended by
//                            "^|^", the first the user name
// Both end at their first empty line (a line holding only its newline).
#pragma once

#include "pagewright/services/result_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pagewright {

// At most this many SMS users can be configured.
inline constexpr int max_sms_users = 20;
// A listed user's line is handled up to this many characters.
inline constexpr std::size_t user_line_max = 1023;

// The next line of source without its newline, at most keep characters of
// it (the rest of a longer line is passed over); nullopt at the end of the
// source. An empty text is an empty line.
std::optional<std::string> next_settings_line(ByteSource& source, std::size_t keep = std::size_t(-1));

// The lines before the first empty line or the end of the source.
int count_configured_users(ByteSource& source);

// The user name of a listed user's line: its first field, or previous when
// the line has none.
std::string user_name_of(std::string_view line, std::string_view previous);

}  // namespace pagewright
