// The statistics file: refreshed on SIGUSR1 within a second, also while the
// daemon is deep in an exchange with the modem; the timer's signal query;
// the counters across a restart.
#include "tests/daemon/mdmrelay/scenario.h"

#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>

namespace scenario {
namespace {

class Statistics : public DaemonTest {
 protected:
  // Removes the file, signals, and returns it as soon as it is there again.
  std::string refreshed(std::chrono::milliseconds* took = nullptr) {
    std::remove("/var/run/sms_stats_modem0");
    const auto start = std::chrono::steady_clock::now();
    bench().signal_daemon(0, SIGUSR1);
    ApplianceBench::wait_until([&] { return !bench().stats_file(0).empty(); }, 2s, 5ms);
    if (took) *took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return bench().stats_file(0);
  }
};

TEST_P(Statistics, AfterTheFirstTickAndAcrossARestart) {
  ASSERT_TRUE(bench().sim(0).set_csq(23, 99));
  start_ready(0);
  // The first tick (180 s scaled) queues a signal query.
  ASSERT_TRUE(wait_command(0, "AT+CSQ", 0, 2, 5s));
  ApplianceBench::wait_until([] { return false; }, 100ms);
  EXPECT_EQ(refreshed(), "sigVal=23\nsmsCount=0\nsend_rate=0\nrecv_rate=0\nsim_status=Enabled\n");
  for (std::uint32_t id : {1u, 2u})
    ASSERT_TRUE(bench().send_command(0, ApplianceBench::direct_message(id, "+49", 0, "count me")));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:2\n"));
  EXPECT_EQ(bench().stop_daemon(0), 0);
  EXPECT_EQ(bench().stats_file(0),
            "sigVal=0\nsmsCount=2\nsend_rate=0\nrecv_rate=0\nsim_status=Disabled - SIM Inactive\n");
  // The next process counts on from there.
  start_ready(0);
  const std::string after = refreshed();
  EXPECT_NE(after.find("smsCount=2\n"), std::string::npos) << after;
  EXPECT_NE(after.find("sim_status=Enabled\n"), std::string::npos) << after;
}

TEST_P(Statistics, Sigusr1InTheMiddleOfAnExchange) {
  start_ready(0);
  // The modem goes silent: the send times out, and the reset that follows
  // keeps the daemon in its exchange for as long as the silence lasts.
  ASSERT_TRUE(bench().sim(0).fault_silence(modem_sim::forever));
  ASSERT_TRUE(bench().send_command(0, ApplianceBench::direct_message(1, "+49", 0, "stuck")));
  const std::size_t from = mark(0);
  ASSERT_TRUE(wait_command(0, "AT+CFUN=0", from, 1, 5s));
  for (int i = 0; i < 3; ++i) {
    std::chrono::milliseconds took{};
    const std::string stats = refreshed(&took);
    EXPECT_NE(stats.find("sim_status=Enabled\n"), std::string::npos) << stats;
    EXPECT_LT(took, 1000ms);
  }
  EXPECT_TRUE(bench().daemon_running(0));
}

DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(Statistics);

}  // namespace
}  // namespace scenario
