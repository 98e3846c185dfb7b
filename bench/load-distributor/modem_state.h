// What the load distributor learns from the daemons' lines on the FIFO:
// each modem's free or busy state and its last job result. Pure.
//
// Lines: "free:<index>", "busy:<index>", "Msg_Modem:<index>:<result>:<job id>"
// (each with its line feed). A job result also marks the modem free again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace load_distributor {

inline constexpr int max_modems = 8;

enum class ModemState { unknown, free, busy };

struct Modem {
  ModemState state = ModemState::unknown;
  bool has_result = false;
  int last_result = 0;
  std::uint32_t last_job = 0;
  unsigned jobs = 0;  // results received
};

using Modems = std::array<Modem, max_modems>;

// Applies one line; false (nothing changed) for a line of no known form or
// an index outside 0 to 7.
bool apply_line(Modems& modems, std::string_view line);

// The state file: one line per modem index that has said anything,
// "<index> <free|busy|unknown> <jobs> <last job id> <last result>" ("-" for
// the last two before any result).
std::string state_text(const Modems& modems);

// The modem indices a sender may use, read back from a state file's text:
// the first free index at or after from (wrapping), nullopt when none is free.
std::optional<int> next_free(std::string_view state_file, int modems, int from);

}  // namespace load_distributor
