// The state that is the whole process's, not one part's: the modem's busy
// flag and the recovery guards, the SIM, the peers' settings. The daemon
// object owns it; its parts share it.
#pragma once

#include "mdmrelay/wire/records.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace mdmrelay {

struct DaemonState {
  bool modem_busy = false;  // a multi-step exchange is under way
  bool resetting = false;   // a reset is in progress (nested requests join it)
  bool sweeping = false;    // an unread-message sweep is in progress
  bool sim_ready = false;
  bool free_reported = false;     // the load distributor was told "free"
  std::uint32_t last_job_id = 0;  // of the last API job or direct message
  int max_digits = 0;             // longest number dialled; 0 no limit
  std::string query_command;      // the signal-strength query
  HttpSettings http;
};

// The upward calls of the parts, wired by the daemon object: the modem's
// text is shown to the SIM-state handler and to the receiver wherever it
// is read, and recovery (a reset, the due sweep) may be asked for from any
// exchange.
class ModemEvents {
 public:
  virtual ~ModemEvents() = default;
  // Every text read from the modem: its SIM indications.
  virtual void sim_state_text(std::string_view text) = 0;
  // A text from its first "+CMT:" on: each received SMS in it.
  virtual void received_indications(std::string_view text, bool count) = 0;
  // The modem reset with command (joins a reset under way).
  virtual void reset_modem(std::string_view command) = 0;
  // The unread-message sweep, when the timer made it due.
  virtual void run_due_sweep() = 0;
  // The unread-message sweep, now (the end of every reset).
  virtual void sweep_unread() = 0;
};

}  // namespace mdmrelay
