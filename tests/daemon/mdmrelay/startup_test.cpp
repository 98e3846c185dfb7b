// Start-up and life of the process: the exchange with the modem in order,
// the pid record and log identity, the SIM states and the free report, the
// re-register file, a port that cannot be used, SIGTERM and SIGSEGV.
#include "tests/daemon/mdmrelay/scenario.h"

#include <gtest/gtest.h>
#include <syslog.h>
#include <csignal>

namespace scenario {
namespace {

// The line clear (ESC, CR) first: it ends a text entry that an earlier
// process may have left.
const std::vector<std::string> start_up_exchange = {"\x1b",
                                                    "AT+CFUN=0",
                                                    "ATE0",
                                                    "AT+CMEE=1",
                                                    "AT+CMGF=1",
                                                    "AT+CSDH=1",
                                                    "AT+WUSS=1",
                                                    "AT+CSMS=0",
                                                    "AT+WIND=9",
                                                    "AT+CNMI=2,2,0,0,0",
                                                    "AT+CMGL=\"REC UNREAD\"",
                                                    "AT+CNMI=2,2,0,0,0",
                                                    "AT+CSQ"};

class Startup : public DaemonTest {
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o;
    // Four modems make indices 0 to 3 usable, and give four pid records and four status bytes.
    o.modems = 4;
    return o;
  }
};

TEST_P(Startup, ExchangeInOrderPidRecordIdentityAndFree) {
  start_ready(2);
  // Compares the whole log from position 0, so an additional, missing or swapped command fails,
  // not just a wrong one.
  EXPECT_EQ(command_lines(bench(), 2), start_up_exchange);
  // Record 2 of the pid file, the others untouched.
  const auto records = bench().pid_records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[2].device, "/dev/ttyMU1c");
  // The record keeps only the low 16 bits of the pid: 70000 would be stored as 70000 - 65536 =
  // 4464.
  EXPECT_EQ(records[2].pid, static_cast<unsigned>(bench().daemon_pid(2)) & 0xFFFF);
  EXPECT_TRUE(records[2].tail_zero);
  EXPECT_EQ(records[0].device, "");
  // Live-log lines under the modem's identity, facility LOCAL0.
  ASSERT_TRUE(bench().wait_for_syslog("mdmrelay2-modem", "livelog: [RECV] : \r\n+CSQ: 17,99"));
  const auto entries = bench().syslog_entries("mdmrelay2-modem", LOG_INFO);
  // front() on an empty list is undefined, so the test has to stop here if nothing was logged.
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().facility, LOG_LOCAL0);
  const auto lines = info_lines(bench(), 2);
  // The simulator received the ESC of the line clear first, but the live log opens with the
  // command after it.
  EXPECT_EQ(lines.front(), "livelog: [SEND] : AT+CFUN=0");
  // On a pseudo-terminal the board driver's reset request fails.
  EXPECT_TRUE(has_line(lines, "livelog: [SEND] : Modem Reset unsuccessful"));
  EXPECT_TRUE(bench().wait_for_ld_line("free:2\n"));
  // One character per modem, in index order: only modem 2 runs a daemon with a ready SIM.
  EXPECT_EQ(bench().status_bytes(), "0010");
}

TEST_P(Startup, SimStatesReachTheStatusByteAndTheStatistics) {
  start_ready(0);
  // Removing the file first makes any content proof of a fresh write. If the daemon does not
  // answer in 2 s the result is empty, and the find on it fails the check.
  auto stats_after_usr1 = [&] {
    std::remove("/var/run/sms_stats_modem0");
    bench().signal_daemon(0, SIGUSR1);
    ApplianceBench::wait_until([&] { return !bench().stats_file(0).empty(); }, 2s);
    return bench().stats_file(0);
  };
  EXPECT_NE(stats_after_usr1().find("sim_status=Enabled\n"), std::string::npos);
  ASSERT_TRUE(bench().sim(0).remove_sim());
  ASSERT_TRUE(bench().wait_for_syslog("modem", "+WIND: 0"));
  EXPECT_TRUE(ApplianceBench::wait_until([&] { return bench().status_bytes() == "0000"; }, 2s));
  EXPECT_NE(stats_after_usr1().find("sim_status=Disabled - No SIM\n"), std::string::npos);
  ASSERT_TRUE(bench().sim(0).insert_sim());
  EXPECT_TRUE(ApplianceBench::wait_until([&] { return bench().status_bytes() == "1000"; }, 3s));
  EXPECT_NE(stats_after_usr1().find("sim_status=Enabled\n"), std::string::npos);
  // "free" is told once per process.
  EXPECT_EQ(bench().ld_texts(), std::vector<std::string>{"free:0\n"});
}

TEST_P(Startup, NoSimMeansNoFreeUntilItIsReady) {
  // Removed before the start, so this process has not seen a ready SIM when the wait for "free"
  // begins.
  ASSERT_TRUE(bench().sim(1).remove_sim());
  ASSERT_TRUE(bench().start_daemon(1));
  // The start-up exchange runs to its last command without a SIM too, so a missing "free" below is
  // not just a daemon that is still starting.
  ASSERT_TRUE(wait_command(1, "AT+CSQ", 0, 1, 15s));
  EXPECT_FALSE(bench().wait_for_ld_line("free:1\n", 1, 300ms));
  ASSERT_TRUE(bench().sim(1).insert_sim());
  EXPECT_TRUE(bench().wait_for_ld_line("free:1\n", 1, 3s));
}

TEST_P(Startup, ReregisterFileResetsTheModem) {
  start_ready(0);
  // Taken before the file appears. The start-up has already sent AT+CNMI twice, once before and
  // once after the storage listing, so counting from 0 would satisfy the last wait at once. From
  // here, the second one means that the new initialisation got past its listing.
  const std::size_t from = mark(0);
  testsupport::write_file("/var/run/reregister_now.0", "");
  ASSERT_TRUE(wait_command(0, "AT+CFUN=1", from, 1, 3s));
  // The daemon removes the file by the time it sends the reset command, so one request does not
  // reset the modem again and again.
  EXPECT_FALSE(testsupport::file_exists("/var/run/reregister_now.0"));
  // Then the whole initialisation again.
  EXPECT_TRUE(wait_command(0, "AT+CNMI=2,2,0,0,0", from, 2, 5s));
}

TEST_P(Startup, PortThatCannotBeUsedStopsTheDaemon) {
  // A path that exists but is no terminal. The 0x81a4 expected below is the file mode of a regular
  // file with permissions 0644: 0x8000 + 0x1a4.
  testsupport::write_file("/var/run/not-a-tty", "");
  struct Case {
    const char* device;
    const char* says;
  } cases[] = {
      // clang-format off
      {"/dev/ttyMU9z", "In - else\r\nSig_strength: Serial device does not exists \n Error Opening \n"},
      {"/var/run/not-a-tty", "In - else\r\nSig_strength: Serial device type 0x81a4, is wrong\n Error Opening \n"},
      // clang-format on
  };
  for (const auto& c : cases) {
    testsupport::DaemonLaunch launch;
    launch.device = c.device;
    // Success here means only that the process was launched; the refusal of the port shows in its
    // exit code 1 and on stderr.
    ASSERT_TRUE(bench().start_daemon(3, launch));
    EXPECT_EQ(bench().wait_daemon_exit(3, 3s), 1) << c.device;
    const std::string err = bench().daemon_stderr(3);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

TEST_P(Startup, SigtermEndsTheDaemonEvenInTheMiddleOfAnExchange) {
  start_ready(0);
  // The modem stops answering: the daemon waits in its reply read.
  ASSERT_TRUE(bench().sim(0).fault_silence(modem_sim::forever));
  ASSERT_TRUE(bench().send_command(0, "message 1^|^+49^|^0^|^2^|^Hi"));
  // The start-up sends no AT+CMGS, so position 0 will do. Once the command is seen, the daemon is
  // waiting for an answer that will not come.
  ASSERT_TRUE(wait_command(0, "AT+CMGS=+49", 0, 1, 3s));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(bench().stop_daemon(0, 3s), 0);
  // The stop may take up to 3 s before it counts as failed, but the daemon must not sit out its
  // wait for the modem, so the limit is 1 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(bench().status_bytes(), "0000");
  // No SIGUSR1 was sent: the daemon writes the file on its way out, with the signal value at 0 and
  // the SIM shown as inactive.
  const std::string stats = bench().stats_file(0);
  EXPECT_NE(stats.find("sigVal=0\n"), std::string::npos) << stats;
  EXPECT_NE(stats.find("sim_status=Disabled - SIM Inactive\n"), std::string::npos) << stats;
}

TEST_P(Startup, SegmentationFaultWritesTheStatisticsAndIsNoCleanExit) {
  start_ready(0);
  ASSERT_TRUE(bench().signal_daemon(0, SIGSEGV));
  // -1 stands for an end without an exit code; the signal that ended the process is read
  // separately. The handler thus does its writing and still lets the process die of SIGSEGV, so
  // that whoever waits for it sees a crash.
  EXPECT_EQ(bench().wait_daemon_exit(0, 3s), -1);
  EXPECT_EQ(bench().daemon_exit_signal(0), SIGSEGV);
  EXPECT_EQ(bench().status_bytes(), "0000");
  // The whole file is compared, so a write cut short by the crash would fail as well.
  EXPECT_EQ(bench().stats_file(0),
            "sigVal=0\nsmsCount=0\nsend_rate=0\nrecv_rate=0\nsim_status=Disabled - SIM Inactive\n");
}

DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(Startup);

}  // namespace
}  // namespace scenario
