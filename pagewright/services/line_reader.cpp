/*
 * Cuts input into newline-ended or limit-long pieces, either from text in memory or from a
 * descriptor through one shared buffer. In the buffered reader, bytes from at_ up to end_ are read
 * but not yet given out. Each call first looks there and refills only when no piece can be formed.
 */
#include "line_reader.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pagewright {

std::vector<std::string_view> line_reads(std::string_view text, std::size_t limit) {
  std::vector<std::string_view> reads;
  if (limit == 0) return reads;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    if (length > limit) length = limit;
    reads.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return reads;
}

bool BlockLineReader::next(std::string_view& piece, std::size_t limit) {
  limit = std::min(limit, buffer_.size());
  if (limit == 0) return false;
  for (;;) {
    const std::size_t available = end_ - at_;
    const std::size_t window = std::min(available, limit);
    const char* const start = buffer_.data() + at_;
    if (const void* newline = std::memchr(start, '\n', window)) {
      const std::size_t length = std::size_t(static_cast<const char*>(newline) - start) + 1;
      piece = std::string_view(start, length);
      at_ += length;
      return true;
    }
    // No newline in a full window means a long line, cut here. After the end, the leftover goes
    // out once as the last piece.
    if (window == limit || (ended_ && available > 0)) {
      piece = std::string_view(start, window);
      at_ += window;
      return true;
    }
    if (ended_) return false;
    // The unread rest to the front, then more after it.
    if (at_ > 0) {
      std::memmove(buffer_.data(), start, available);
      at_ = 0;
      end_ = available;
    }
    // Never a zero-size read: available is below limit here, and limit is at most the buffer size.
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ended_ = true;
    else
      end_ += std::size_t(n);
  }
}

}  // namespace pagewright
