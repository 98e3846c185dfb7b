// The command port: one datagram at a time, a job path, a direct message
// or a control command.
#pragma once

#include "mdmrelay/daemon/at_link.h"
#include "mdmrelay/daemon/job_queue.h"
#include "mdmrelay/daemon/ld_reports.h"
#include "mdmrelay/daemon/modem_setup.h"
#include "mdmrelay/daemon/ports.h"
#include "mdmrelay/daemon/sender.h"

namespace mdmrelay {

class CommandPort {
 public:
  CommandPort(AtLink& link, JobQueue& jobs, Sender& sender, ModemSetup& setup, LdReports& ld, DaemonState& state)
      : link_(link), jobs_(jobs), sender_(sender), setup_(setup), ld_(ld), state_(state) {}

  // Takes every datagram: refused when too long, ignored when it says
  // nothing, else carried out by its kind.
  void take_datagram(const Datagram& datagram);

 private:
  void take_direct_message(std::string_view arguments);

  AtLink& link_;
  JobQueue& jobs_;
  Sender& sender_;
  ModemSetup& setup_;
  LdReports& ld_;
  DaemonState& state_;
};

}  // namespace mdmrelay
