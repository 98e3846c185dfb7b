// The webscript keywords of the appliance's pages and their generators.
#pragma once

#include "pagewright/engine/dispatcher.h"

#include <span>

namespace pagewright {

std::span<const Keyword> keyword_table();

}  // namespace pagewright
