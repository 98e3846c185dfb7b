// The byte transcript of the serial line: every piece read from the daemon
// and written to it, with the time, kept in memory (bounded: the oldest
// pieces go first) and formatted one piece per line for the transcript file:
//
//   <milliseconds since start, three decimals> >> <bytes from the daemon>
//   <milliseconds since start, three decimals> << <bytes from the modem>
//
// Bytes are escaped so that a piece stays on one line: \r, \n, \t, \\ and
// \xNN for every other byte outside printable ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace modem_sim {

inline constexpr std::size_t kMaxTranscriptBytes = 16u << 20;

struct Piece {
  std::int64_t us = 0;
  bool to_modem = false;  // written by the daemon
  std::string bytes;
};

// \r, \n, \t, \\ and \xNN escapes.
std::string escape_bytes(std::string_view bytes);
// One transcript line, without its line feed.
std::string transcript_line(const Piece& piece);

class Transcript {
 public:
  explicit Transcript(std::size_t max_bytes = kMaxTranscriptBytes) : max_bytes_(max_bytes) {}
  void add(std::int64_t us, bool to_modem, std::string_view bytes);
  const std::deque<Piece>& pieces() const { return pieces_; }
  // Pieces dropped from the front since the last clear() (the index of
  // pieces().front()).
  std::size_t dropped() const { return dropped_; }
  void clear();

 private:
  std::size_t max_bytes_;
  std::size_t bytes_ = 0;
  std::size_t dropped_ = 0;
  std::deque<Piece> pieces_;
};

}  // namespace modem_sim
