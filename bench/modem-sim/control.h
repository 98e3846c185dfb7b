// The control channel's commands, carried out on a Modem and a Transcript.
// One request line in, one reply line out (see docs/modem-sim.md for every
// command). "wait" cannot be answered at once when nothing matches yet: the
// caller keeps the returned Wait and asks wait_reply() again as commands
// arrive, until it answers or the deadline passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bench/modem-sim/modem.h"
#include "bench/modem-sim/transcript.h"

namespace modem_sim {

// The longest a "wait" may ask for.
inline constexpr std::int64_t kMaxWaitMs = 600'000;

struct Wait {
  std::string pattern;
  std::size_t from = 0;
  std::size_t count = 1;
  std::int64_t deadline_ms = 0;
  // Progress, so that each command line is looked at once: the log
  // position scanned up to, the matches so far, and the log's epoch (a
  // reset of the records starts the scan again).
  std::size_t scanned = 0;
  std::size_t found = 0;
  std::uint64_t epoch = 0;
};

struct ControlAnswer {
  std::string reply;  // empty while `wait` is pending
  std::optional<Wait> wait;
};

ControlAnswer handle_control(Modem& modem, Transcript& transcript, std::string_view line, std::int64_t now_ms);

// The reply to a pending wait: the match, "error timeout" once the deadline
// has passed, or nullopt while it must go on waiting.
std::optional<std::string> wait_reply(const Modem& modem, Wait& wait, std::int64_t now_ms);

// Whole-text match, case ignored: '*' any run of characters, '?' one.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace modem_sim
