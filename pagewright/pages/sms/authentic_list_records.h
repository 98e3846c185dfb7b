// The authentic list file and the separated lists of the trigger records,
// taken apart without printing anything.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

// Filled by the SMS server on "get-sms trigger auth-list^|^": records of two
// fields, user name and number, each ended by "^|^"; every record is a user.
inline constexpr const char* authentic_list_file = "/var/config/authenticate_list_tmp";
inline constexpr std::string_view authentic_list_request = "get-sms trigger auth-list^|^";

// Ends every field of a record body.
inline constexpr const char* field_separator = "^|^";
// Ends every item of a list inside one field.
inline constexpr const char* item_separator = "]|[";

// The fields of text, each ended by separator, in order, at most max of
// them (the field splitter's rule: text after the last separator is no
// field).
std::vector<std::string> separated_fields(std::string_view text, const char* separator,
                                          std::size_t max = std::size_t(-1));

struct AuthenticUser {
  std::string name;
  std::string number;
};

// Takes the user of one record body into user: a field the body lacks
// keeps the value user held (the record before; empty at first).
void take_authentic_user(std::string_view body, AuthenticUser& user);

// The authentic list pages handle a name and a number up to this many
// characters each; the rest is cut.
inline constexpr std::size_t authentic_field_max = 51;

}  // namespace pagewright
