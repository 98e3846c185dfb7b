/*
 * Keeps a bounded log of serial-line bytes and formats its pieces as text. Transcript::add trims
 * the log as it grows; stored bytes stay raw until transcript_line escapes them.
 */
#include "bench/modem-sim/transcript.h"

#include <cinttypes>
#include <cstdio>

namespace modem_sim {

std::string escape_bytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else if (b >= 0x20 && b < 0x7F)
      out.push_back(c);
    else {
      char hex[5];
      // b is unsigned, so byte 0xE9 gives \xE9 without sign extension, which with the terminating
      // NUL fills hex exactly.
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

std::string transcript_line(const Piece& piece) {
  char stamp[32];
  // 1234567 microseconds print as 1234.567.
  std::snprintf(stamp, sizeof stamp, "%" PRId64 ".%03" PRId64, piece.us / 1000, piece.us % 1000);
  return std::string(stamp) + (piece.to_modem ? " >> " : " << ") + escape_bytes(piece.bytes);
}

void Transcript::add(std::int64_t us, bool to_modem, std::string_view bytes) {
  if (bytes.empty()) return;
  pieces_.push_back(Piece{us, to_modem, std::string(bytes)});
  bytes_ += bytes.size();
  // The newest piece stays even when it alone exceeds max_bytes_.
  while (bytes_ > max_bytes_ && pieces_.size() > 1) {
    bytes_ -= pieces_.front().bytes.size();
    pieces_.pop_front();
    ++dropped_;
  }
}

void Transcript::clear() {
  dropped_ = 0;
  pieces_.clear();
  bytes_ = 0;
}

}  // namespace modem_sim
