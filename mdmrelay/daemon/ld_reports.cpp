#include "mdmrelay/daemon/ld_reports.h"

#include "mdmrelay/wire/builders.h"

namespace mdmrelay {

void LdReports::report(std::string_view message) {
  if (!link_.host().send_to_ld(message))
    link_.trace("mdmrelay", "send_to_ld_fifo", "message to the load distributor lost");
}

void LdReports::job_result(int result, std::uint32_t job_id) { report(ld_msg_modem(modem_index_, result, job_id)); }

void LdReports::free_once(bool only_if_written) {
  if (state_.free_reported) return;
  const bool written = link_.host().send_to_ld(ld_free(modem_index_));
  // Without only_if_written a lost write still sets the flag, so no retry follows.
  if (written || !only_if_written) state_.free_reported = true;
}

}  // namespace mdmrelay
