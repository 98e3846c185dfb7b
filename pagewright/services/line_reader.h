// The pieces fgets() would give: of a text already read, and of a file read
// through its descriptor in large blocks, without a copy or a call per line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace pagewright {

// The text cut into the reads of a line reader that takes at most limit
// characters: a line with its newline, or a limit-long part of a longer
// line. The last read may lack a newline.
std::vector<std::string_view> line_reads(std::string_view text, std::size_t limit);

class BlockLineReader {
 public:
  static constexpr std::size_t default_block = std::size_t{32} * 1024;
  // Reads fd (left open); block is the read size, at least the longest
  // piece asked for.
  explicit BlockLineReader(int fd, std::size_t block = default_block) : fd_(fd), buffer_(block) {}

  // The next piece: up to and including a newline, at most limit bytes (a
  // longer line comes in several pieces), the last bytes of a file without a
  // final newline as they are. NUL bytes are kept. False at the end of the file
  // (or a read error). The view is valid until the next call.
  bool next(std::string_view& piece, std::size_t limit);

 private:
  int fd_;
  std::vector<char> buffer_;
  std::size_t at_ = 0, end_ = 0;
  bool ended_ = false;
};

}  // namespace pagewright
