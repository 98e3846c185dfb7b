// The appliance's option values, checked before anything starts: a value
// it does not take is named in one line with the values it does take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace appliance {

// The one-line refusal of option's value, or nullopt when the appliance
// takes it (options whose value is free text are always taken).
std::optional<std::string> refused_value(std::string_view option, std::string_view value);

}  // namespace appliance
