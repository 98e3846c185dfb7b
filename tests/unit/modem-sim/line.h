// The daemon's side of the simulated modem's line, with the clock under the
// test's hand.
#pragma once

#include "bench/modem-sim/modem.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace modem_sim {

// Writes as the daemon does (the command, then CR LF as a separate write)
// and collects what the modem says.
class Line {
 public:
  explicit Line(Config config = quick()) : modem(config, 0) {}

  static Config quick() {
    Config c;
    c.ready_delay_ms = 50;
    return c;
  }

  // Everything due up to `now + ms`.
  std::string advance(std::int64_t ms) {
    const std::int64_t until = now + ms;
    std::string out;
    for (;;) {
      const auto due = modem.next_due();
      if (!due || *due > until) break;
      now = std::max(now, *due);
      out += modem.take_due(now);
    }
    now = until;
    return out;
  }

  std::string command(const std::string& cmd, std::int64_t settle = 0) {
    modem.feed(cmd, now);
    modem.feed("\r\n", now);
    return advance(settle);
  }

  std::string write(const std::string& bytes, std::int64_t settle = 0) {
    modem.feed(bytes, now);
    return advance(settle);
  }

  // The daemon's initialisation, after the boot announcements.
  void initialise() {
    advance(1000);
    for (const char* c :
         {"ATE0", "AT+CMEE=1", "AT+CMGF=1", "AT+CSDH=1", "AT+WUSS=1", "AT+CSMS=0", "AT+WIND=9", "AT+CNMI=2,2,0,0,0"})
      command(c);
  }

  Modem modem;
  std::int64_t now = 0;
};

}  // namespace modem_sim
