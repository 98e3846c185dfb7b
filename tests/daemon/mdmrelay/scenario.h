// Helpers of the daemon scenarios: a bench fixture with the daemon's usual
// start, and readers of what the simulator and the peers saw.
#pragma once

#include "tests/support/appliance_bench.h"

#include <string>
#include <vector>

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

class DaemonTest : public testsupport::ApplianceBenchTest {
 protected:
  testsupport::BenchOptions bench_options() const override;
  // Starts the daemon of index and waits until it has initialised the modem
  // and swept the storage once (the last command of the start-up reset).
  void start_ready(int index = 0);
  // The simulator's command log length now (a mark for later reads).
  std::size_t mark(int index = 0);
  // Waits until the simulator received count lines matching pattern after from.
  bool wait_command(int index, const std::string& pattern, std::size_t from = 0, std::size_t count = 1,
                    std::chrono::milliseconds timeout = 10s);
};

}  // namespace scenario
