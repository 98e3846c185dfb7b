// Sending: jobs in the three encodings, unsplit and split, byte for byte as
// the modem received them; the reports of a job; direct messages before
// and after the SIM is ready.
#include "tests/daemon/mdmrelay/scenario.h"

#include <gtest/gtest.h>

namespace scenario {
namespace {

class Send : public DaemonTest {};

struct WireCase {
  const char* name;
  int encoding;
  std::string text;
  modem_sim::Charset charset;
  // One entry per expected SMS, so the size of the list is also the number of parts the text must
  // be cut into.
  std::vector<std::string> raw;  // the bytes of each part on the line
};

TEST_P(Send, JobsInEachEncodingByteForByte) {
  const std::string ucs2_70 = [] {
    std::string s;
    // Each turn adds one character as four hexadecimal digits: 0041, 0051, 0061, then 0041 again.
    // 70 turns give 280 digits, the most that goes out unsplit.
    for (int i = 0; i < 70; ++i) s += "00" + std::string(1, "456"[i % 3]) + "1";
    return s;
  }();
  const std::string ucs2_71 = ucs2_70 + "00E9";
  // Each encoding is tried at its limit and one character beyond it. The header counts towards the
  // part: for 161 characters, "(1of2)" takes 6 of the 160, so the first part carries 154 and the
  // second the other 7. In 8-bit, 140 - 6 = 134 bytes and then 7. In UCS2 the header is itself 24
  // digits, so 280 - 24 = 256 digits of text fit and 28 are left. In the default alphabet the
  // bytes E9 and C4 must arrive as their code page 437 values, 82 and 8E.
  const WireCase cases[] = {
      // clang-format off
      {"default alphabet, 160", 0, std::string(159, 'a') + "\xE9", modem_sim::Charset::pccp437,
       {std::string(159, 'a') + "\x82"}},
      {"default alphabet, 161", 0, "\xC4" + std::string(160, 'b'), modem_sim::Charset::pccp437,
       {"(1of2)\x8E" + std::string(153, 'b'), "(2of2)" + std::string(7, 'b')}},
      {"8-bit, 140", 1, std::string(140, 'c'), modem_sim::Charset::gsm, {std::string(140, 'c')}},
      {"8-bit, 141", 1, std::string(141, 'd'), modem_sim::Charset::gsm,
       {"(1of2)" + std::string(134, 'd'), "(2of2)" + std::string(7, 'd')}},
      {"UCS2, 280", 2, ucs2_70, modem_sim::Charset::hex, {ucs2_70}},
      {"UCS2, 284", 2, ucs2_71, modem_sim::Charset::hex,
       {"00280031006F006600320029" + ucs2_71.substr(0, 256), "00280032006F006600320029" + ucs2_71.substr(256)}},
      // clang-format on
  };
  start_ready(0);
  auto& sim = bench().sim(0);
  std::size_t sent_before = 0;
  int n = 0;
  for (const auto& c : cases) {
    // n grows here, so the wait below asks for as many report lines as jobs written so far. The
    // line reads the same for each of these jobs, and only its count tells the new one from the
    // old.
    const std::string job = bench().write_job("job" + std::to_string(n++), c.encoding, c.text, {"+4912345"});
    ASSERT_TRUE(bench().send_command(0, job));
    ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:0\n", static_cast<std::size_t>(n))) << c.name;
    const auto sent = sim.sent(sent_before);
    ASSERT_TRUE(sent);
    // Moves past this case's messages, so that the next read returns only its own. The cases give
    // 1, 2, 1, 2, 1, 2 messages, so the third starts at position 3.
    sent_before += sent->size();
    // Must stop the test on a mismatch, because the loop indexes c.raw by the position in sent.
    ASSERT_EQ(sent->size(), c.raw.size()) << c.name;
    for (std::size_t i = 0; i < sent->size(); ++i) {
      EXPECT_EQ((*sent)[i].number, "+4912345") << c.name;
      EXPECT_EQ((*sent)[i].raw, c.raw[i]) << c.name << " part " << i + 1;
      EXPECT_EQ((*sent)[i].charset, c.charset) << c.name;
      EXPECT_EQ((*sent)[i].outcome, "sent") << c.name;
    }
    EXPECT_TRUE(ApplianceBench::wait_for_file_gone(job)) << c.name;
  }
  // The modem's default set is restored after each job.
  const auto status = sim.status();
  ASSERT_TRUE(status);
  // The last case went out in the hex set, so this value cannot be a leftover of it.
  EXPECT_EQ(status->charset, modem_sim::Charset::pccp437);
  // The second part of the 141-byte case: each part is logged with its header, as it was sent.
  EXPECT_TRUE(bench().wait_for_syslog("modem", "sentlog: [SENT TO] : +4912345 : [MSG] : (2of2)ddddddd"));
  EXPECT_TRUE(ApplianceBench::wait_for_file_gone("/var/run/unfinished_jobs.0"));
}

TEST_P(Send, ApiJobIsReportedToTheSmsServer) {
  start_ready(0);
  // The 77 in the file name comes back as the id in both reports below; the job names of the test
  // above carry no such number and are reported with 0.
  const std::string job = bench().write_job("job-77-1", 0, "Hello", {"+491", "+492"});
  ASSERT_TRUE(bench().send_command(0, "api " + job));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:77\n"));
  ASSERT_TRUE(bench().wait_for_sms_reports(1));
  EXPECT_EQ(bench().sms_reports()[0].bytes, "SMSGapi 77 0");
  // One message for each of the two numbers, though the job is reported once.
  EXPECT_EQ(bench().sim(0).sent()->size(), 2u);
}

TEST_P(Send, DirectMessagesBeforeAndAfterTheSimIsReady) {
  start_ready(0);
  auto& sim = bench().sim(0);
  ASSERT_TRUE(sim.remove_sim());
  // The daemon must have read the indication before the message arrives; otherwise it could still
  // take the SIM for ready and send at once.
  ASSERT_TRUE(bench().wait_for_syslog("modem", "+WIND: 0"));
  ASSERT_TRUE(bench().send_command(0, ApplianceBench::direct_message(31, "+4930", 0, "early")));
  // Proves an absence, so a passing run waits the full 500 ms.
  EXPECT_FALSE(bench().wait_for_ld_line("Msg_Modem:0:1:31\n", 1, 500ms));
  EXPECT_EQ(sim.sent()->size(), 0u);
  ASSERT_TRUE(sim.insert_sim());
  // Nothing is sent to the daemon again: the report of 31 shows that it kept the message and sent
  // it once the SIM was back.
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:31\n", 1, 5s));
  ASSERT_TRUE(bench().send_command(0, ApplianceBench::direct_message(32, "+4931", 1, std::string(141, 'x'))));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:32\n"));
  const auto sent = sim.sent();
  // One message for 31 and two parts for 32, whose 141 bytes are one over the 8-bit limit.
  ASSERT_EQ(sent->size(), 3u);
  EXPECT_EQ((*sent)[0].raw, "early");
  EXPECT_EQ((*sent)[1].raw, "(1of2)" + std::string(134, 'x'));
  EXPECT_EQ((*sent)[2].raw, "(2of2)" + std::string(7, 'x'));
  EXPECT_EQ((*sent)[2].charset, modem_sim::Charset::gsm);
}

TEST_P(Send, RefusedTextIsTriedThreeTimesThenLoggedAndTheModemReset) {
  start_ready(0);
  // Three refusals at the end of the text entry, one for each attempt; a fourth attempt would meet
  // no fault and succeed.
  ASSERT_TRUE(bench().sim(0).fault_error(3, "<ctrl-z>", "\r\n+CMS ERROR: 500\r\n"));
  // The start-up sends AT+CFUN=0 too. Counting from here leaves only the one of the reset after
  // the failure.
  const std::size_t from = mark(0);
  ASSERT_TRUE(bench().send_command(0, ApplianceBench::direct_message(8, "+4940", 0, "nope")));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:0:8\n", 1, 10s));
  const auto lines = command_lines(bench(), 0, from);
  EXPECT_EQ(count_of(lines, "AT+CMGS=+4940"), 3u);
  EXPECT_EQ(count_of(lines, "AT+CFUN=0"), 1u);
  EXPECT_TRUE(bench().wait_for_syslog("modem", "faillog: [FAILED TO] : +4940 : [MSG] : nope"));
}

TEST_P(Send, TextsNeverCommandTheModem) {
  start_ready(0);
  auto& sim = bench().sim(0);
  const std::size_t from = mark(0);
  // Ctrl-Z ends a text entry, so a modem that received it raw would take the rest as a command.
  // The literal is cut after \x1a because the A that follows would be read as another digit of the
  // escape.
  ASSERT_TRUE(bench().send_command(0, ApplianceBench::direct_message(41, "+4941", 0,
                                                                     "Hi\x1a"
                                                                     "AT+CMGD=1,4\r")));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:41\n", 1, 10s));
  // ESC abandons a text entry, after which ATD would dial. This literal is cut for the same
  // reason.
  ASSERT_TRUE(bench().send_command(0, ApplianceBench::direct_message(42, "+4942", 1,
                                                                     "Ho\x1b"
                                                                     "ATD123;")));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:42\n", 1, 10s));
  // A hexadecimal text that is not one, and a message without length: refused.
  ASSERT_TRUE(bench().send_command(0, ApplianceBench::direct_message(43, "+4943", 2,
                                                                     "0048\x1a"
                                                                     "AT+CMGD=1,4")));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:0:43\n", 1, 10s));
  // The fields are id, number, encoding, length and text; the length here is -1.
  ASSERT_TRUE(bench().send_command(0, "message 44^|^+4944^|^0^|^-1^|^Hi"));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:0:44\n", 1, 10s));
  const auto sent = sim.sent();
  ASSERT_TRUE(sent);
  // Only 41 and 42 went out. Their control characters arrive as question marks and the carriage
  // return as a line feed, so the command letters stay plain text.
  ASSERT_EQ(sent->size(), 2u);
  EXPECT_EQ((*sent)[0].raw, "Hi?AT+CMGD=1,4\n");
  EXPECT_EQ((*sent)[1].raw, "Ho?ATD123;");
  EXPECT_EQ((*sent)[1].outcome, "sent");
  const auto lines = command_lines(bench(), 0, from);
  EXPECT_EQ(count_of(lines, "AT+CMGD=1,4"), 0u);
  EXPECT_EQ(count_of(lines, "ATD123;"), 0u);
  // The refusal comes before the modem is involved: not even the number of 43 or 44 reaches it.
  EXPECT_EQ(count_of(lines, "AT+CMGS=+4943"), 0u);
  EXPECT_EQ(count_of(lines, "AT+CMGS=+4944"), 0u);
  EXPECT_TRUE(bench().wait_for_syslog(
      "modem", "faillog: [FAILED TO] : +4943 : [MSG] : Message text is not hexadecimal, message cannot be sent."));
}

// TEST_P bodies run only for an instantiated suite; this one gives each scenario a timed and a
// complete run.
DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(Send);

}  // namespace
}  // namespace scenario
