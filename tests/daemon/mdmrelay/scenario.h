// Helpers of the daemon scenarios: a bench fixture with the daemon's usual
// start, and readers of what the simulator and the peers saw.
#pragma once

#include "mdmrelay/daemon/exchange.h"
#include "tests/support/appliance_bench.h"

#include <gtest/gtest.h>
#include <ostream>

#include <string>
#include <vector>

namespace mdmrelay {
// The exchange by name in test output.
inline void PrintTo(Exchange e, std::ostream* os) { *os << (e == Exchange::complete ? "complete" : "timed"); }
}  // namespace mdmrelay

namespace scenario {

using namespace std::chrono_literals;
using testsupport::ApplianceBench;

// Command lines the simulator received from position from on.
std::vector<std::string> command_lines(ApplianceBench& bench, int index, std::size_t from = 0);
// Positions of the lines equal to line.
std::size_t count_of(const std::vector<std::string>& lines, const std::string& line);
// The live-log and SMS event lines (priority info) of the daemon of index.
std::vector<std::string> info_lines(ApplianceBench& bench, int index);
bool has_line(const std::vector<std::string>& lines, const std::string& line);

// Every scenario runs once per exchange: the daemon's settings file names
// it before any daemon starts.
class DaemonTest : public testsupport::ApplianceBenchTest, public ::testing::WithParamInterface<mdmrelay::Exchange> {
 protected:
  void SetUp() override;
  testsupport::BenchOptions bench_options() const override;
  mdmrelay::Exchange exchange() const { return GetParam(); }
  // Starts the daemon of index and waits until it has initialised the modem
  // and swept the storage once (the last command of the start-up reset).
  void start_ready(int index = 0);
  // The simulator's command log length now (a mark for later reads).
  std::size_t mark(int index = 0);
  // Waits until the simulator received count lines matching pattern after from.
  bool wait_command(int index, const std::string& pattern, std::size_t from = 0, std::size_t count = 1,
                    std::chrono::milliseconds timeout = 10s);
};

// "timed" or "complete", for test names.
std::string exchange_name(const ::testing::TestParamInfo<mdmrelay::Exchange>& info);

}  // namespace scenario

// Runs the scenarios of suite in both exchanges.
#define DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(suite)                                                      \
  INSTANTIATE_TEST_SUITE_P(Exchange, suite,                                                            \
                           ::testing::Values(mdmrelay::Exchange::timed, mdmrelay::Exchange::complete), \
                           ::scenario::exchange_name)
