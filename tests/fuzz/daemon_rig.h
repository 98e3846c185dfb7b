// What the daemon fuzz targets share: one daemon on the scripted modem of
// the unit tests (tests/unit/mdmrelay/fake_modem.h), kept across inputs so
// that state left by one input meets the next, as in a running daemon. An
// input names the daemon's job spool as "SPOOL/"; the target puts the
// rig's spool there.
#pragma once

#include "mdmrelay/appliance.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/unit/mdmrelay/fake_modem.h"

#include <string>
#include <string_view>

namespace fuzzing {

inline fake::Rig& daemon_rig() {
  static fake::Rig* rig = [] {
    auto* r = new fake::Rig();
    r->modem.max_lines = static_cast<std::size_t>(-1);
    r->start();
    return r;
  }();
  return *rig;
}

// The rig's records forgotten, so that they do not grow across inputs.
inline void forget_records(fake::Rig& rig) {
  rig.modem.lines.clear();
  rig.modem.line_times.clear();
  rig.modem.texts.clear();
  rig.modem.reset_requests.clear();
  rig.modem.reset_arguments.clear();
  rig.host.info.clear();
  rig.host.traces.clear();
  rig.host.warnings.clear();
  rig.host.ld.clear();
  rig.host.reports.clear();
  rig.host.stderr_text.clear();
}

inline std::string with_spool(std::string_view input, const fake::Rig& rig) {
  std::string out;
  const std::string spool = rig.spool() + "/";
  for (std::size_t i = 0; i < input.size();) {
    if (input.substr(i, 6) == "SPOOL/") {
      out += spool;
      i += 6;
    } else {
      out += input[i++];
    }
  }
  return out;
}

// The daemon's bounds hold whatever came in.
inline void promise_bounds(fake::Rig& rig) {
  promise(rig.d().jobs().jobs_held() <= mdmrelay::max_queued_jobs, "at most max_queued_jobs held");
  promise(rig.d().pending_count() <= mdmrelay::max_pending_messages + 1, "pending messages bounded");
  promise(!rig.d().modem_busy(), "the modem is not left busy between passes");
}

}  // namespace fuzzing
