// What the load distributor learns from the daemons' lines on the FIFO:
// each modem's free or busy state and its last job result. Pure.
//
// Lines: "free:<index>", "busy:<index>", "Msg_Modem:<index>:<result>:<job id>"
// (each with its line feed). A job result also marks the modem free again.
// The result with job id 4294967295 is a daemon's answer to SIGUSR2 while
// its SIM is ready (it set its current job aside or took it up again): it
// marks the modem free and ends no job, so it is not counted as a result.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace load_distributor {

inline constexpr int max_modems = 8;
inline constexpr std::uint32_t toggle_job_id = 4294967295u;

enum class ModemState { unknown, free, busy };

struct Modem {
  ModemState state = ModemState::unknown;
  bool has_result = false;
  int last_result = 0;
  std::uint32_t last_job = 0;
  unsigned jobs = 0;  // results received
};

using Modems = std::array<Modem, max_modems>;

enum class LineKind { free, busy, result };

struct DaemonLine {
  LineKind kind = LineKind::free;
  int index = 0;          // 0 to 7
  int result = 0;         // -1, 0 or 1 (results only)
  std::uint32_t job = 0;  // results only
};

// One line read; nullopt for a line of no known form or an index outside
// 0 to 7.
std::optional<DaemonLine> parse_line(std::string_view line);

void apply(Modems& modems, const DaemonLine& line);

// parse_line and apply; false (nothing changed) when the line is not known.
bool apply_line(Modems& modems, std::string_view line);

// The state file: one line per modem index that has said anything,
// "<index> <free|busy|unknown> <jobs> <last job id> <last result>" ("-" for
// the last two before any result).
std::string state_text(const Modems& modems);

}  // namespace load_distributor
