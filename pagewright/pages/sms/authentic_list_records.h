// Records of the authentic list file, taken apart without printing.
#pragma once

#include "pagewright/services/sms_contract.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace pagewright {

// authentic_list_file, filled by the SMS server on authentic_list_request:
// records of two fields, user name and number, each ended by "^|^"; every
// record is a user.

struct AuthenticUser {
  std::string name;
  std::string number;
};

// Takes the user of one record body into user: a field the body lacks
// keeps the value user held (the record before; empty at first).
void take_authentic_user(std::string body, AuthenticUser& user);

// The authentic list pages handle a name and a number up to this many
// characters each; the rest is cut.
inline constexpr std::size_t authentic_field_max = 51;

}  // namespace pagewright
