// The command channel: the port of index 7, the control commands as the
// modem sees their effect, and datagrams of any content.
#include "tests/daemon/mdmrelay/scenario.h"

#include <gtest/gtest.h>
#include <syslog.h>

namespace scenario {
namespace {

// Eight modems give the indexes 0 to 7, so that the last one can be tested. The options start from
// the plain defaults and not from the base class's.
class Commands : public DaemonTest {
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o;
    o.modems = 8;
    return o;
  }
};

TEST_P(Commands, IndexSevenListensOnPort40411) {
  EXPECT_EQ(ApplianceBench::command_port(7), 40411);
  start_ready(7);
  ASSERT_TRUE(bench().send_command(7, ApplianceBench::direct_message(70, "+4977", 0, "seven")));
  // The fields after the name are the modem's index, 1 for sent or 0 for failed, and the message's
  // id.
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:7:1:70\n"));
  EXPECT_EQ(bench().sim(7).sent()->at(0).raw, "seven");
  // Index 7 logs under a name with its number in it, while index 0 logs as plain "modem".
  EXPECT_TRUE(bench().wait_for_syslog("mdmrelay7-modem", "sentlog: [SENT TO] : +4977 : [MSG] : seven"));
}

TEST_P(Commands, ControlCommandsChangeWhatTheModemGets) {
  start_ready(0);
  ASSERT_TRUE(bench().send_command(0, "cmd set_international_num_dial 6"));
  // The space in the number is gone in the log line expected below.
  ASSERT_TRUE(bench().send_command(0, ApplianceBench::direct_message(1, "+49 1234567", 0, "far")));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:0:1\n"));
  EXPECT_TRUE(bench().wait_for_syslog("modem",
                                      "faillog: [FAILED TO] : +491234567 : [MSG] : International "
                                      "messaging is disabled, message cannot be sent."));
  // The failure was already reported by now, so a count of zero means the modem never got the
  // message.
  EXPECT_EQ(bench().sim(0).sent()->size(), 0u);

  // A new signal-strength command is used from the next timer tick on.
  ASSERT_TRUE(bench().send_command(0, "cmd sig_strength_cmd AT+CSQ;+CSQ"));
  EXPECT_TRUE(wait_command(0, "AT+CSQ;+CSQ", 0, 1, 5s));

  // Marked before the reset is sent, so that an earlier AT+CFUN=0 cannot satisfy the wait.
  const std::size_t from = mark(0);
  ASSERT_TRUE(bench().send_command(0, "cmd reset_modem"));
  EXPECT_TRUE(wait_command(0, "AT+CFUN=0", from, 1, 3s));
}

TEST_P(Commands, DatagramsOfAnyContentLeaveTheDaemonRunning) {
  start_ready(0);
  // The zero bytes need their explicit length, as a C string would end at the first one.
  const std::vector<std::string> datagrams = {
      // clang-format off
      std::string(3000, 'x'),                         // longer than 2047 bytes: refused
      std::string(2047, 'm'),
      "message 1^|^+49^|^0^|^5",                      // incomplete: ignored
      "message 2^|^" + std::string(60, '9') + "^|^0^|^2^|^Hi",  // number too long
      "message 3^|^+49^|^9^|^2^|^Hi",                 // unknown encoding
      "cmd sig_strength_cmd",
      "cmd set-sms-timer",
      std::string("\0\0\0", 3),
      "%s%n%s%n",
      "cmd sig_strength_cmd AT+CSQ\r\nAT+CFUN=1",     // would be two commands to the modem
      // clang-format on
  };
  for (const auto& d : datagrams) ASSERT_TRUE(bench().send_command(0, d));
  // A valid message after all the odd ones: its report shows that the daemon still works, and
  // waiting for it gives the checks below a point to start from.
  ASSERT_TRUE(bench().send_command(0, ApplianceBench::direct_message(4, "+49", 0, "after")));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:4\n"));
  EXPECT_TRUE(bench().daemon_running(0));
  const auto sent = bench().sim(0).sent();
  ASSERT_EQ(sent->size(), 1u);
  EXPECT_EQ(sent->at(0).raw, "after");
  const auto ld = bench().ld_texts();
  // Messages 2 and 3 have readable ids, so each must be reported as failed exactly once under its
  // own id.
  EXPECT_EQ(std::count(ld.begin(), ld.end(), "Msg_Modem:0:0:2\n"), 1);
  EXPECT_EQ(std::count(ld.begin(), ld.end(), "Msg_Modem:0:0:3\n"), 1);
  EXPECT_EQ(std::count(ld.begin(), ld.end(), "Msg_Modem:0:0:0\n"), 2);  // the two odd paths
  const auto warnings = bench().syslog_texts("modem", LOG_WARNING);
  EXPECT_TRUE(has_line(warnings, "refused a command datagram longer than 2047 bytes")) << warnings.size();
  EXPECT_TRUE(has_line(warnings, "ignored a direct message with fewer than four fields"));
  // The text after the line break in the last datagram must not reach the modem as a command of
  // its own.
  EXPECT_EQ(count_of(command_lines(bench(), 0), "AT+CFUN=1"), 0u);
}

// Tests written with TEST_P run only once their suite is instantiated, which happens here.
DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(Commands);

}  // namespace
}  // namespace scenario
