// How the daemon times its exchange with the modem, from the setting
// "exchange" of the daemon's settings file:
//   timed     every wait of the timing table (timing.h) is slept in full
//             (the default);
//   complete  a reply is read as soon as it is whole, its wait in the
//             table being its upper bound; the main loop serves the next
//             number at once while work is queued.
// Commands, texts, log lines, reports, files and retries are the same in
// both; only the time between them differs.
#pragma once

#include <optional>
#include <string_view>

namespace mdmrelay {

enum class Exchange { timed, complete };

inline constexpr std::string_view exchange_key = "exchange";

// "timed" or "complete", exactly; anything else is no setting.
inline std::optional<Exchange> parse_exchange(std::string_view value) {
  if (value == "timed") return Exchange::timed;
  if (value == "complete") return Exchange::complete;
  return std::nullopt;
}

}  // namespace mdmrelay
