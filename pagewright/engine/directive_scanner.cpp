#include "directive_scanner.h"

namespace pagewright {

void scan_piece(std::string_view piece, PieceSink& sink) {
  std::size_t position = 0;
  while (position < piece.size()) {
    const std::size_t open = piece.find(directive_delimiter, position);
    if (open == std::string_view::npos) break;
    // Empty text is skipped but an empty directive is reported: "~~" makes one directive call and
    // no text call.
    if (open > position) sink.text(piece.substr(position, open - position));
    const std::size_t close = piece.find(directive_delimiter, open + 1);
    if (close == std::string_view::npos) {
      // Unclosed: printed from its '~' on.
      position = open;
      break;
    }
    sink.directive(piece.substr(open + 1, close - open - 1));
    position = close + 1;
  }
  if (position < piece.size()) sink.text(piece.substr(position));
}

}  // namespace pagewright
