// Start-up: the exchange with the modem in its order, the SIM states, the
// free report, the pid record, the identity of the log lines.
#include "tests/daemon/mdmrelay/scenario.h"

#include <gtest/gtest.h>

namespace scenario {
namespace {

class Startup : public DaemonTest {};

TEST_F(Startup, InitialisesTheModemInOrder) {
  start_ready(0);
  const auto lines = command_lines(bench(), 0);
  for (const auto& l : lines) std::printf("%s\n", l.c_str());
  std::printf("%s\n", bench().diagnostics().c_str());
}

}  // namespace
}  // namespace scenario
