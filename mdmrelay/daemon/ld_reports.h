// The reports to the load distributor: one FIFO line per message, and the
// "free" report given once.
#pragma once

#include "mdmrelay/daemon/at_link.h"
#include "mdmrelay/daemon/state.h"

#include <cstdint>
#include <string_view>

namespace mdmrelay {

class LdReports {
 public:
  LdReports(AtLink& link, DaemonState& state, int modem_index)
      : link_(link), state_(state), modem_index_(modem_index) {}

  // One message; a lost one is traced.
  void report(std::string_view message);
  // "Msg_Modem:<index>:<result>:<job id>\n".
  void job_result(int result, std::uint32_t job_id);
  // "free:<index>\n" once: only_if_written keeps it due when the write failed.
  void free_once(bool only_if_written);

 private:
  AtLink& link_;
  DaemonState& state_;
  int modem_index_;
};

}  // namespace mdmrelay
