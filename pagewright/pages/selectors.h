// The selectors the send page shows by default (its "webscript" generators
// are in fragment_generators.h); the edit pages' selectors are in
// fragments.h.
#pragma once

#include "pagewright/engine/output.h"

namespace pagewright {

// The priority the send page starts with: "Normal".
inline constexpr int default_priority = 2;
void default_priority_selector(Output& out);

// Which encoding the send page starts with, from the API settings.
enum class DefaultEncoding { ascii, extended_ascii, unicode };
void default_encoding_selector(Output& out, DefaultEncoding encoding);

}  // namespace pagewright
