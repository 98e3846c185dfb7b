// Receiving: direct "+CMT:" indications and the sweep of stored messages,
// reported to the SMS server as "SMSG" datagrams, byte for byte.
#include "tests/daemon/mdmrelay/scenario.h"

#include <gtest/gtest.h>

namespace scenario {
namespace {

// Plays incoming SMS into a simulated modem and compares what the daemon reports with exact
// expected bytes. Messages come in as direct indications, from modem storage or as raw line text.
// Each scenario starts its daemon first, injects, then waits for a number of reports before
// reading them, since reports arrive asynchronously. Where the commands to the modem matter too, a
// mark taken beforehand limits the check to later ones. Two modems are set up because one scenario
// needs a daemon with a non-zero index.
class Receive : public DaemonTest {
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o;
    o.modems = 2;
    o.model = "GW4-MDM";
    return o;
  }
};

// Leaves the timestamp at the simulator's default, which is why most expected reports carry
// 21/03/05 and 10:11:12.
modem_sim::IncomingSms sms(const std::string& sender, const std::string& text, int dcs = 0,
                           modem_sim::Delivery delivery = modem_sim::Delivery::direct) {
  modem_sim::IncomingSms s;
  s.sender = sender;
  s.text = text;
  s.dcs = dcs;
  s.delivery = delivery;
  return s;
}

TEST_P(Receive, DirectIndicationsForIndexZeroAndAbove) {
  start_ready(0);
  start_ready(1);
  ASSERT_TRUE(bench().sim(0).inject_sms(sms("+123", "Hi")));
  ASSERT_TRUE(bench().wait_for_sms_reports(1));
  // The literal is split because a hex escape takes every hex digit that follows: joined, \xDF
  // would swallow the "e".
  ASSERT_TRUE(bench().sim(1).inject_sms(sms("+456",
                                            "Gr\xFC\xDF"
                                            "e")));  // ISO-8859-1, CP437 on the line
  // Waiting for each report before the next injection fixes the order, so reports[0] belongs to
  // modem 0 and reports[1] to modem 1.
  ASSERT_TRUE(bench().wait_for_sms_reports(2));
  const auto reports = bench().sms_reports();
  EXPECT_EQ(reports[0].bytes, "SMSG^|^+123^|^21/03/05^|^10:11:12^|^Hi^|^0^|^");
  // A non-zero modem index follows "SMSG" as a raw byte, here \x01; index 0 adds no byte.
  EXPECT_EQ(reports[1].bytes, std::string("SMSG\x01^|^+456^|^21/03/05^|^10:11:12^|^Gr\xFC\xDF"
                                          "e^|^0^|^"));
  EXPECT_TRUE(bench().wait_for_syslog("modem", "recvlog: [RECV FROM] : +123 : [MSG] : Hi"));
  EXPECT_TRUE(bench().wait_for_syslog("mdmrelay1-modem", "recvlog: [RECV FROM] : +456 : [MSG] : Gr"));
}

TEST_P(Receive, CodingFlagsAndTimeZones) {
  start_ready(0);
  auto ucs2 = sms("+1", "004800E9", 8);
  // The zone is dropped and the clock time kept as received. Converting to UTC would have moved
  // the date to 22/01/01.
  ucs2.timestamp = "21/12/31,23:59:58-08";
  ASSERT_TRUE(bench().sim(0).inject_sms(ucs2));
  ASSERT_TRUE(bench().wait_for_sms_reports(1));
  ASSERT_TRUE(bench().sim(0).inject_sms(sms("+2", "\x01\x02", 4)));
  ASSERT_TRUE(bench().wait_for_sms_reports(2));
  const auto reports = bench().sms_reports();
  // The last field follows the coding: dcs 8 gives 2 with the text left as hex digits, dcs 4 gives
  // 1, and dcs 0 gives 0 in the other scenarios.
  EXPECT_EQ(reports[0].bytes, "SMSG^|^+1^|^21/12/31^|^23:59:58^|^004800E9^|^2^|^");
  EXPECT_EQ(reports[1].bytes, "SMSG^|^+2^|^21/03/05^|^10:11:12^|^\x01\x02^|^1^|^");
}

TEST_P(Receive, IndicationWithoutServiceCentreResetsTheModem) {
  start_ready(0);
  const std::size_t from = mark(0);
  auto bad = sms("+1", "lost");
  bad.sca_form = modem_sim::ScaForm::absent;
  ASSERT_TRUE(bench().sim(0).inject_sms(bad));
  EXPECT_TRUE(wait_command(0, "AT+CFUN=0", from, 1, 3s));
  EXPECT_TRUE(wait_command(0, "AT+CNMI=2,2,0,0,0", from, 2, 5s));
  // Checked only after the modem has been set up again, so a report sent late during the reset
  // would still be seen.
  EXPECT_TRUE(bench().sms_reports().empty());
}

TEST_P(Receive, SweepReadsThenDeletesEachStoredMessage) {
  start_ready(0);
  auto& sim = bench().sim(0);
  for (const char* text : {"one", "two"}) ASSERT_TRUE(sim.inject_sms(sms("+7", text, 0, modem_sim::Delivery::stored)));
  const auto stored = sim.storage();
  ASSERT_TRUE(stored && stored->size() == 2u);
  const int a = (*stored)[0].index;
  const int b = (*stored)[1].index;
  // Taken before the reset is requested, so that commands from start-up cannot be mistaken for
  // this sweep.
  const std::size_t from = mark(0);
  // A reset ends with the sweep.
  ASSERT_TRUE(bench().send_command(0, "cmd reset_modem"));
  ASSERT_TRUE(wait_command(0, "AT+CNMI=2,2,0,0,0", from, 2, 10s));
  const auto lines = command_lines(bench(), 0, from);
  const auto list = std::find(lines.begin(), lines.end(), "AT+CMGL=\"REC UNREAD\"");
  ASSERT_NE(list, lines.end());
  // Seven commands: the listing, a read and a delete for each of two messages, the final delete
  // and AT+CNMI.
  const std::vector<std::string> sweep(list, std::min(list + 7, lines.end()));
  // Each message is read before it is deleted, and AT+CMGD=1,4, which clears the whole storage,
  // comes only after both reads.
  EXPECT_EQ(sweep, (std::vector<std::string>{"AT+CMGL=\"REC UNREAD\"", "AT+CMGR=" + std::to_string(a),
                                             "AT+CMGD=" + std::to_string(a), "AT+CMGR=" + std::to_string(b),
                                             "AT+CMGD=" + std::to_string(b), "AT+CMGD=1,4", "AT+CNMI=2,2,0,0,0"}));
  ASSERT_TRUE(bench().wait_for_sms_reports(2));
  EXPECT_EQ(bench().sms_reports()[0].bytes, "SMSG^|^+7^|^21/03/05^|^10:11:12^|^one^|^0^|^");
  EXPECT_EQ(bench().sms_reports()[1].bytes, "SMSG^|^+7^|^21/03/05^|^10:11:12^|^two^|^0^|^");
  EXPECT_EQ(sim.storage()->size(), 0u);
}

TEST_P(Receive, TextsWholeHeadersOfOtherModemsAndBursts) {
  start_ready(0);
  auto& sim = bench().sim(0);
  // A text that holds CR LF and a header of its own is one SMS.
  const std::string forged = "x\r\n+CMT: \"+666\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,4\r\nPay!";
  auto s = sms("+123", "");
  s.raw = forged;
  ASSERT_TRUE(sim.inject_sms(s));
  ASSERT_TRUE(bench().wait_for_sms_reports(1));
  // Other header forms, then twenty at once in one write.
  std::string burst =
      "\r\n+CMT: \"+124\",\"Anna\",\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHi\r\n"
      "\r\n+CMT:\"+125\",,\"2021/03/05,10:11:12+04\"\r\nHo\r\n";
  // The embedded header must stay inside the first text; taken as a header, it would add a report
  // from +666. The +125 form has no length field and a four-digit year, which is reported with two
  // digits.
  std::vector<std::string> expected = {"SMSG^|^+123^|^21/03/05^|^10:11:12^|^" + forged + "^|^0^|^",
                                       "SMSG^|^+124^|^21/03/05^|^10:11:12^|^Hi^|^0^|^",
                                       "SMSG^|^+125^|^21/03/05^|^10:11:12^|^Ho^|^0^|^"};
  for (int i = 10; i < 30; ++i) {
    const std::string text = "burst message " + std::to_string(i);
    // The last header field is the text's length, 16 for "burst message 10".
    burst += "\r\n+CMT: \"+4917" + std::to_string(i) + "\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145," +
             std::to_string(text.size()) + "\r\n" + text + "\r\n";
    expected.push_back("SMSG^|^+4917" + std::to_string(i) + "^|^21/03/05^|^10:11:12^|^" + text + "^|^0^|^");
  }
  ASSERT_TRUE(sim.emit(burst));
  ASSERT_TRUE(bench().wait_for_sms_reports(expected.size(), 10s));
  std::vector<std::string> got;
  for (const auto& r : bench().sms_reports()) got.push_back(r.bytes);
  // Comparing the whole list catches a lost, repeated, merged or reordered message among the 23:
  // the first one, the two other header forms and the twenty of the loop.
  EXPECT_EQ(got, expected);
}

DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(Receive);

}  // namespace
}  // namespace scenario
