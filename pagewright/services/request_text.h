// Small text operations around SMS server requests and their files.
#pragma once

#include <string>
#include <string_view>

namespace pagewright {

// Replaces every occurrence of pattern ("*^*" in the pages: a blank inside a
// page argument word) by one blank, in place: the pattern is looked for
// again from the start after each replacement, until it no longer occurs.
// An empty pattern, or a single blank, changes nothing. Returns text.
std::string& restore_blanks(std::string& text, std::string_view pattern = "*^*");

// A number written in text, read as the pages read numbers: leading white
// space, an optional sign, then the leading digits; 0 without digits.
// Values beyond the range of int are held at its nearest end.
int leading_decimal(std::string_view text);

// True when request begins with one of the SMS verbs, each compared over
// its own length ("send-sms" matches "send-sms 1^|^" and "send-smsx").
bool is_sms_verb_request(std::string_view request);

}  // namespace pagewright
