/*
 * Parses status lines into the Modems array, prints that array as text and picks a free modem from
 * such text. apply_line checks a line in full before it touches the array, so a refused line
 * leaves the state as it was. next_free reads the first two columns that state_text prints, so
 * both must keep the same column order.
 */
#include "modem_state.h"

#include <cstdio>
#include <sstream>

namespace load_distributor {
namespace {

// Leading digits of text into value; false when there are none or more than
// fit in 32 bits.
bool number(std::string_view text, std::size_t& used, std::uint64_t& value) {
  value = 0;
  used = 0;
  // Ten digits are enough for 4294967295, the largest value accepted, and cannot overflow 64 bits.
  // An eleventh digit stays unread, and callers refuse it when they look at the character at used.
  while (used < text.size() && text[used] >= '0' && text[used] <= '9' && used < 10)
    value = value * 10 + std::uint64_t(text[used++] - '0');
  return used > 0 && value <= 0xffffffffULL;
}

}  // namespace

bool apply_line(Modems& modems, std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::size_t used = 0;
  std::uint64_t index = 0;
  for (const auto& [prefix, state] : {std::pair{std::string_view("free:"), ModemState::free},
                                      std::pair{std::string_view("busy:"), ModemState::busy}}) {
    if (line.substr(0, prefix.size()) != prefix) continue;
    const auto rest = line.substr(prefix.size());
    if (!number(rest, used, index) || used != rest.size() || index >= max_modems) return false;
    modems[index].state = state;
    return true;
  }
  constexpr std::string_view msg = "Msg_Modem:";
  if (line.substr(0, msg.size()) != msg) return false;
  auto rest = line.substr(msg.size());
  if (!number(rest, used, index) || index >= max_modems || used >= rest.size() || rest[used] != ':') return false;
  rest.remove_prefix(used + 1);
  bool negative = !rest.empty() && rest[0] == '-';
  if (negative) rest.remove_prefix(1);
  std::uint64_t result = 0, job = 0;
  if (!number(rest, used, result) || used >= rest.size() || rest[used] != ':' || result > 1) return false;
  rest.remove_prefix(used + 1);
  if (!number(rest, used, job) || used != rest.size()) return false;
  // Nothing can fail from here on: "Msg_Modem:3:-1:57" has been read as index 3, result -1 and job
  // 57.
  Modem& m = modems[index];
  m.has_result = true;
  m.last_result = negative ? -int(result) : int(result);
  m.last_job = std::uint32_t(job);
  ++m.jobs;
  m.state = ModemState::free;
  return true;
}

std::string state_text(const Modems& modems) {
  std::string out;
  for (int i = 0; i < max_modems; ++i) {
    const Modem& m = modems[std::size_t(i)];
    if (m.state == ModemState::unknown && !m.has_result) continue;
    const char* s = m.state == ModemState::free ? "free" : m.state == ModemState::busy ? "busy" : "unknown";
    out += std::to_string(i) + " " + s + " " + std::to_string(m.jobs) + " " +
           (m.has_result ? std::to_string(m.last_job) + " " + std::to_string(m.last_result) : std::string("- -")) +
           "\n";
  }
  return out;
}

std::optional<int> next_free(std::string_view state_file, int modems, int from) {
  bool free[max_modems] = {};
  std::istringstream in{std::string(state_file)};
  int index = -1;
  std::string state;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    if (f >> index >> state && index >= 0 && index < max_modems) free[index] = state == "free";
  }
  // Must come before the loop, where modems is the divisor and bounds the index into free.
  if (modems < 1 || modems > max_modems) return std::nullopt;
  for (int k = 0; k < modems; ++k) {
    // A C++ remainder keeps the sign of from, so modems is added: from -1 with 4 modems starts at
    // index 3.
    const int i = ((from % modems) + modems + k) % modems;
    if (free[i]) return i;
  }
  return std::nullopt;
}

}  // namespace load_distributor
