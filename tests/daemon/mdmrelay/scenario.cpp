/*
 * Gives a scenario its start and reads back what the bench recorded. SetUp puts the exchange
 * parameter into the settings file before a test body can start a daemon. A test then marks the
 * simulator's command log, acts, and waits for or reads the commands from that position on, so
 * that earlier commands do not count.
 */
#include "tests/daemon/mdmrelay/scenario.h"

#include <syslog.h>
#include <fstream>

namespace scenario {

std::vector<std::string> command_lines(ApplianceBench& bench, int index, std::size_t from) {
  std::vector<std::string> out;
  // A log that cannot be read gives an empty list, the same as no commands.
  if (auto cmds = bench.sim(index).commands(from))
    for (const auto& c : *cmds) out.push_back(c.line);
  return out;
}

std::size_t count_of(const std::vector<std::string>& lines, const std::string& line) {
  std::size_t n = 0;
  for (const auto& l : lines)
    if (l == line) ++n;
  return n;
}

std::vector<std::string> info_lines(ApplianceBench& bench, int index) {
  return bench.syslog_texts(ApplianceBench::identity(index), LOG_INFO);
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

std::string exchange_name(const ::testing::TestParamInfo<mdmrelay::Exchange>& info) {
  return info.param == mdmrelay::Exchange::complete ? "complete" : "timed";
}

void DaemonTest::SetUp() {
  testsupport::ApplianceBenchTest::SetUp();
  // A skip in the base SetUp only returns from that call; without this check the settings file
  // would still be written.
  if (IsSkipped()) return;
  std::ofstream conf("/var/config/mdmrelay.conf", std::ios::app);
  conf << "exchange=" << (exchange() == mdmrelay::Exchange::complete ? "complete" : "timed") << "\n";
}

testsupport::BenchOptions DaemonTest::bench_options() const { return {}; }

void DaemonTest::start_ready(int index) {
  // Marked before the start: a test may start the daemon twice, and the AT+CSQ of the first
  // process must not satisfy the wait for the second.
  const std::size_t from = mark(index);
  ASSERT_TRUE(bench().start_daemon(index));
  // The start-up reset ends with the sweep, whose last command re-arms
  // direct delivery; the signal query follows it.
  ASSERT_TRUE(wait_command(index, "AT+CSQ", from, 1, 15s)) << "the daemon did not finish its start-up";
}

std::size_t DaemonTest::mark(int index) {
  auto cmds = bench().sim(index).commands();
  return cmds ? cmds->size() : 0;
}

bool DaemonTest::wait_command(int index, const std::string& pattern, std::size_t from, std::size_t count,
                              std::chrono::milliseconds timeout) {
  return bench().sim(index).wait_for_command(pattern, timeout, from, count).has_value();
}

}  // namespace scenario
