/*
 * Keeps the forwarder's protocol knowledge apart from its sockets: one function writes the line
 * sent ahead of a client's bytes, and a small state machine counts those bytes to tell whether a
 * request is still unfinished. The state machine only watches the bytes; the forwarder passes them
 * on itself.
 */
#include "forwarder_limits.h"

#include <algorithm>

namespace appliance {
namespace {

// Takes the address in host order: 0x7F000001 gives 127.0.0.1.
std::string dotted(std::uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) + "." +
         std::to_string(a & 255);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

// The parameters pair each address with its port, but the line puts both addresses before both
// ports.
std::string proxy_line(std::uint32_t client_address, std::uint16_t client_port, std::uint32_t server_address,
                       std::uint16_t server_port) {
  return "PROXY TCP4 " + dotted(client_address) + " " + dotted(server_address) + " " + std::to_string(client_port) +
         " " + std::to_string(server_port) + "\r\n";
}

std::uint64_t content_length_of(std::string_view head) {
  // The leading newline ties the match to the start of a header line, so "X-Content-Length:" does
  // not count.
  constexpr std::string_view name = "\ncontent-length:";
  for (std::size_t at = 0; at + name.size() <= head.size(); ++at) {
    bool match = true;
    for (std::size_t i = 0; i < name.size() && match; ++i) match = lower(head[at + i]) == name[i];
    if (!match) continue;
    std::size_t p = at + name.size();
    while (p < head.size() && (head[p] == ' ' || head[p] == '\t')) ++p;
    std::uint64_t v = 0;
    std::size_t digits = 0;
    // Fifteen digits stay below 10^15, so v cannot overflow.
    for (; p < head.size() && head[p] >= '0' && head[p] <= '9' && digits < 15; ++p, ++digits)
      v = v * 10 + std::uint64_t(head[p] - '0');
    return digits > 0 ? v : 0;
  }
  return 0;
}

void RequestProgress::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    if (state_ == State::complete) {
      // Bytes after a finished request begin the next one, possibly within the same read.
      state_ = State::head;
      head_.clear();
    }
    if (state_ == State::head) {
      const std::size_t before = head_.size();
      // Bounds the memory a client can make head_ hold, whatever it sends.
      const std::size_t room = max_head + 4 > before ? max_head + 4 - before : 0;
      head_.append(bytes.substr(0, std::min(bytes.size(), room)));
      // A blank line may straddle two reads: look from a little before.
      const std::size_t end = head_.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
      if (end == std::string::npos) {
        bytes = {};  // an overlong head stays unfinished: the idle bound ends it
        continue;
      }
      // Keeps the last header line's own line end but not the blank line.
      body_left_ = content_length_of(std::string_view(head_).substr(0, end + 2));
      // Drops only this read's share of the head: with 20 bytes held and the blank line found at
      // 17, 17 + 4 - 20 = 1 byte goes.
      bytes.remove_prefix(end + 4 - before);
      state_ = body_left_ > 0 ? State::body : State::complete;
      continue;
    }
    const std::uint64_t take = std::min<std::uint64_t>(body_left_, bytes.size());
    body_left_ -= take;
    bytes.remove_prefix(std::size_t(take));
    if (body_left_ == 0) state_ = State::complete;
  }
}

}  // namespace appliance
