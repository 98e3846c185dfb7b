// Directive scanning of one template piece: text between two '~' is a
// directive; everything else is copied. Each piece starts with no directive
// open, so a directive never spans two pieces: an unclosed one is printed
// as text from its '~' to the end of the piece.
#pragma once

#include <string_view>

namespace pagewright {

// A directive stands between two of these within one piece.
inline constexpr char directive_delimiter = '~';

class PieceSink {
 public:
  // Text to copy to the page.
  virtual void text(std::string_view bytes) = 0;
  // The text between two '~' (possibly empty), in order with the text.
  virtual void directive(std::string_view directive) = 0;

 protected:
  ~PieceSink() = default;
};

void scan_piece(std::string_view piece, PieceSink& sink);

}  // namespace pagewright
