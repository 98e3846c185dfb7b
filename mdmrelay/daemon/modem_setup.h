// Bringing the modem into the daemon's working state: the init table, the
// operator's init strings, the reset, the SIM state the modem announces,
// and the end of a text entry left open.
#pragma once

#include "mdmrelay/daemon/at_link.h"
#include "mdmrelay/daemon/charset_switch.h"
#include "mdmrelay/daemon/config.h"
#include "mdmrelay/daemon/ld_reports.h"
#include "mdmrelay/daemon/statistics.h"

#include <chrono>
#include <string>
#include <string_view>

namespace mdmrelay {

enum class InitResult { initialised = 1, failed = -1 };

class ModemSetup {
 public:
  ModemSetup(const Config& config, AtLink& link, CharsetSwitch& charset, LdReports& ld, Stats& stats,
             DaemonState& state, ModemEvents& events)
      : config_(config), link_(link), charset_(charset), ld_(ld), stats_(stats), state_(state), events_(events) {}

  // The SIM-state handler: "+WIND: 0", "+WIND: 1" and "+WIND: 4" in any text
  // read from the modem set the status byte, sim_status and sim_ready.
  void handle_wind_indication(std::string_view text);
  // The init table after "+WIND: 4" (or nine looks for it); three refused
  // commands fail.
  InitResult run_init_table();
  // The lines of the init-strings file; a character-set command among them
  // makes that set the modem's default.
  void apply_init_strings();
  // The reset: the command (empty: "AT+CFUN=0"), the driver's reset, the
  // init table until it succeeds, the init strings, then the sweep. A reset
  // asked for while one is under way joins it.
  void reset_modem(std::string_view command);
  // ESC ends a text entry the modem may still be in after a "> " prompt,
  // so that a reset command that follows is not taken for message text.
  void end_text_entry();

 private:
  void look_for_ready();
  // Timed exchange: one read per look, the look's interval slept after it.
  void look_for_ready_at_intervals();
  // Complete exchange: each look lasts its interval, or until the
  // indication is read.
  void look_for_ready_until_seen();
  // One look of the complete exchange, until look_end: true when the
  // indication came.
  bool ready_within(std::chrono::microseconds look_end);
  // Modem output read on a look, the rest of a message read on with it:
  // its SMS reported, its SIM indications seen; true when it says ready.
  bool ready_in(std::string& text);
  bool driver_reset();
  // A reply read here: its received SMS reported, its SIM indications seen.
  void modem_text(std::string_view text);

  const Config& config_;
  AtLink& link_;
  CharsetSwitch& charset_;
  LdReports& ld_;
  Stats& stats_;
  DaemonState& state_;
  ModemEvents& events_;
};

}  // namespace mdmrelay
