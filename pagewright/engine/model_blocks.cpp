/*
 * Decides from the text of a STARTTAG piece whether its block fits the model string.
 */
#include "model_blocks.h"

#include "common-corvane/parsing/appliance_paths.h"
#include "pagewright/constants.h"

namespace pagewright {

bool model_block_kept(std::string_view starttag_piece, std::string_view model) {
  // The eight-modem name is looked for first, so it alone decides when a piece holds both.
  if (starttag_piece.find(model_block_eight) != std::string_view::npos)
    return model.starts_with(corvane::model_eight_modems);
  if (starttag_piece.find(model_block_four) != std::string_view::npos)
    return model.starts_with(corvane::model_four_modems);
  // A STARTTAG piece that names neither drops its block on every model.
  return false;
}

std::string_view ModelBlocks::model_start() { return model_block_start; }
std::string_view ModelBlocks::model_end() { return model_block_end; }

}  // namespace pagewright
