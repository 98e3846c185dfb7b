#include "piece_reader.h"

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pagewright {
namespace {

constexpr std::size_t block_size = std::size_t{64} * 1024;
static_assert(block_size > 2 * piece_max);

}  // namespace

std::size_t piece_length(std::string_view rest) {
  // With a piece_max of 4, "abcdef\n" would give "abcd" and then "ef\n".
  const std::string_view window = rest.substr(0, piece_max);
  const std::size_t newline = window.find('\n');
  return newline == std::string_view::npos ? window.size() : newline + 1;
}

PieceReader::~PieceReader() { std::free(block_); }

bool PieceReader::fill() {
  if (block_ == nullptr) {
    block_ = static_cast<char*>(std::malloc(block_size));
    if (block_ == nullptr) {
      at_eof_ = true;
      return false;
    }
  }
  // Read behind what is there; only when less than a piece fits behind it
  // does the unread tail move to the front.
  if (begin_ > 0 && block_size - end_ < piece_max) {
    std::memmove(block_, block_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    moved_ = true;
  }
  while (!at_eof_ && end_ < block_size) {
    const ssize_t n = ::read(fd_, block_ + end_, block_size - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      at_eof_ = true;
      read_failed_ = n < 0;
      break;
    }
    end_ += std::size_t(n);
    // One read is enough once a whole piece is there.
    if (end_ - begin_ >= piece_max) break;
  }
  return true;
}

bool PieceReader::next(std::string_view& piece) {
  if (end_ - begin_ < piece_max && !at_eof_) fill();
  // Bytes left after end of file are still handed out; only an empty rest ends the reading.
  if (begin_ == end_) return false;
  const std::string_view rest(block_ + begin_, end_ - begin_);
  const std::size_t length = piece_length(rest);
  piece = rest.substr(0, length);
  begin_ += length;
  return true;
}

bool PieceReader::rewind() {
  if (!at_eof_ || read_failed_ || moved_ || begin_ != end_) return false;
  begin_ = 0;
  return true;
}

}  // namespace pagewright
