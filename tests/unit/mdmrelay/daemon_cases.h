// What the daemon-object tests share: the scripted rig and readers of what
// the daemon did.
#pragma once

#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon/daemon.h"
#include "tests/unit/mdmrelay/fake_modem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace daemon_cases {

using fake::Rig;
using Lines = std::vector<std::string>;
using mdmrelay::CharsetRow;
using mdmrelay::CharsetState;

inline bool has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The LD messages that are job results.
inline Lines results(const Rig& rig) {
  Lines out;
  for (const auto& l : rig.host.ld)
    if (l.rfind("Msg_Modem:", 0) == 0) out.push_back(l);
  return out;
}

inline const Lines init_commands = {"ATE0",      "AT+CMEE=1", "AT+CMGF=1", "AT+CSDH=1",
                                    "AT+WUSS=1", "AT+CSMS=0", "AT+WIND=9", "AT+CNMI=2,2,0,0,0"};

}  // namespace daemon_cases
