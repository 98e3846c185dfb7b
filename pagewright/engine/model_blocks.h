// Model blocks: the pieces from a STARTTAG piece up to the next ENDTAG piece
// are printed only on the product model the STARTTAG piece names
// ("eightmodems" or "fourmodems"). A kept block is processed like any other
// text, markers included. A dropped block loses its STARTTAG piece and every
// piece up to the ENDTAG piece, which is processed again; blocks do not nest.
#pragma once

#include <string_view>

namespace pagewright {

// Whether the block opened by this STARTTAG piece is printed on model (the
// model string, first line of the model file).
bool model_block_kept(std::string_view starttag_piece, std::string_view model);

class ModelBlocks {
 public:
  // Decides one piece, in template order. read_model is called (only) for a
  // STARTTAG piece met outside a dropped block, and returns the model string.
  // True: process the piece; false: discard it.
  template <class ReadModel>
  bool process(std::string_view piece, ReadModel&& read_model) {
    if (dropping_) {
      if (piece.find(model_end()) == std::string_view::npos) return false;
      dropping_ = false;
      return true;
    }
    if (piece.find(model_start()) == std::string_view::npos) return true;
    if (model_block_kept(piece, read_model())) return true;
    dropping_ = true;
    return false;
  }

  bool dropping() const { return dropping_; }

 private:
  static std::string_view model_start();
  static std::string_view model_end();
  bool dropping_ = false;
};

}  // namespace pagewright
