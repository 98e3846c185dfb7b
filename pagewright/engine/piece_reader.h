// Reading a template in pieces: one line with its newline, or, for a line
// longer than piece_max characters, successive piece_max-character parts of
// it (the last part ends with the line's newline). Every template rule works
// on one piece at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace pagewright {

// A template is read in pieces of at most 254 characters; a longer line
// goes on in the next piece.
inline constexpr std::size_t piece_max = 254;

// Length of the piece at the start of rest, when rest holds at least
// piece_max bytes or everything up to the end of the template; 0 only for an
// empty rest. Bytes are bytes: NUL bytes are part of a piece.
std::size_t piece_length(std::string_view rest);

// Reads a template from a file descriptor (which it does not own) in large
// blocks and hands out its pieces. Memory stays bounded whatever the size
// of the template; a template up to the block size is read in one read.
class PieceReader {
 public:
  explicit PieceReader(int fd) : fd_(fd) {}
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;
  ~PieceReader();

  // The next piece, valid until the next call; false at the end of the
  // template (or on a read error, which ends it too).
  bool next(std::string_view& piece);

  // After the last piece: starts the pieces again from the first and gives
  // true when the whole template is still in the block (it was read to its
  // end without a read error and never moved), so a second pass reads
  // nothing; false, and nothing changed, otherwise.
  bool rewind();

 private:
  bool fill();
  int fd_;
  char* block_ = nullptr;
  std::size_t begin_ = 0;  // first unread byte
  std::size_t end_ = 0;    // one past the last byte read
  bool at_eof_ = false;
  bool read_failed_ = false;
  bool moved_ = false;  // bytes at the front of the block were given up
};

}  // namespace pagewright
