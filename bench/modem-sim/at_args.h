// The parameters of an AT command, as the simulated modem reads them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modem_sim {

// Upper case (ASCII).
std::string upper(std::string_view s);

// A whole decimal integer (blanks around it allowed), nothing else.
std::optional<int> parse_int(std::string_view s);

// Parameters separated by commas; commas inside double quotes do not count.
std::vector<std::string> split_args(std::string_view args);

// The parameter without blanks around it and without its double quotes.
std::string unquote(std::string_view s);

}  // namespace modem_sim
