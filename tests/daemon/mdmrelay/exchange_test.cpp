// A modem that answers slowly, in pieces, or with an indication in the
// middle of a reply: in either exchange every number is sent once, in
// order, no reply is cut short, no command goes out before the reply to
// the one before it, and no indication is lost.
#include "tests/daemon/mdmrelay/scenario.h"

#include <gtest/gtest.h>
#include <functional>

namespace scenario {
namespace {

class ModemFaults : public DaemonTest {
 protected:
  // A reply settle of 50 ms: the timed exchange reads a reply 50 ms after
  // it began, so slow or split replies that the faults make last 15 to 30 ms
  // are whole in both exchanges.
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o = DaemonTest::bench_options();
    o.time_scale = 0.05;
    return o;
  }
};

// A received SMS whose text reads like a final result code.
const std::string indication_text_ok =
    "\r\n+CMT: \"+4917\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+447785016005\",145,2\r\nOK\r\n";

struct FaultCase {
  const char* name;
  std::function<bool(modem_sim::Client&)> fault;
  std::size_t received;  // SMS the daemon must report
};

TEST_P(ModemFaults, EveryNumberSentOnceInOrder) {
  const FaultCase cases[] = {
      // clang-format off
      {"slow replies", [](modem_sim::Client& m) { return m.fault_slow(modem_sim::Millis(15)); }, 0},
      {"replies in pieces", [](modem_sim::Client& m) { return m.fault_split(3, modem_sim::Millis(4)); }, 0},
      {"ring before the prompt and the result",
       [](modem_sim::Client& m) { return m.fault_garbage("\r\nRING\r\n", 2); }, 0},
      {"+WIND: 10 before the prompt and the result",
       [](modem_sim::Client& m) { return m.fault_garbage("\r\n+WIND: 10\r\n", 2); }, 0},
      {"+CMT: reading OK before the prompt and the result",
       [](modem_sim::Client& m) { return m.fault_garbage(indication_text_ok, 2); }, 2},
      {"+CMT: in pieces before the prompt",
       [](modem_sim::Client& m) {
         return m.fault_garbage(indication_text_ok, 1) && m.fault_split(5, modem_sim::Millis(3), 4);
       },
       1},
      // clang-format on
  };
  start_ready(0);
  auto& sim = bench().sim(0);
  const std::vector<std::string> numbers = {"+4911", "+4912", "+4913"};
  std::size_t reports = bench().sms_reports().size();
  std::size_t sent_before = sim.sent()->size();
  std::size_t jobs = 0;
  for (const auto& c : cases) {
    const std::size_t from = mark(0);
    ASSERT_TRUE(c.fault(sim)) << c.name;
    const std::string job = bench().write_job("job" + std::to_string(jobs), 0, "Hello", numbers);
    ASSERT_TRUE(bench().send_command(0, job)) << c.name;
    ++jobs;
    ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:0\n", jobs)) << c.name;
    ASSERT_TRUE(sim.clear_faults()) << c.name;

    // The commands: one AT+CMGS and its text per number, nothing in between.
    std::vector<std::string> expected;
    for (const auto& n : numbers) {
      expected.push_back("AT+CMGS=" + n);
      expected.push_back("<ctrl-z>");
    }
    EXPECT_EQ(command_lines(bench(), 0, from), expected) << c.name;
    const auto sent = sim.sent(sent_before);
    ASSERT_TRUE(sent) << c.name;
    ASSERT_EQ(sent->size(), numbers.size()) << c.name;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      EXPECT_EQ((*sent)[i].number, numbers[i]) << c.name;
      EXPECT_EQ((*sent)[i].outcome, "sent") << c.name;
      EXPECT_EQ((*sent)[i].raw, "Hello") << c.name;
    }
    sent_before += sent->size();
    for (const auto& n : numbers)
      EXPECT_TRUE(bench().wait_for_syslog("modem", "sentlog: [SENT TO] : " + n + " : [MSG] : Hello")) << c.name;

    // Each indication reported once, whole.
    reports += c.received;
    if (c.received > 0) {
      ASSERT_TRUE(bench().wait_for_sms_reports(reports)) << c.name;
    }
    const auto all = bench().sms_reports();
    EXPECT_EQ(all.size(), reports) << c.name;
    for (std::size_t i = reports - c.received; i < all.size(); ++i)
      EXPECT_NE(all[i].bytes.find("+4917^|^21/03/05^|^10:11:12^|^OK^|^"), std::string::npos) << c.name;
  }
  EXPECT_FALSE(has_line(info_lines(bench(), 0), "faillog: [FAILED TO] : +4911 : [MSG] : Hello"));
}

// A late "OK" to an earlier command comes just before each of the send's
// replies (the prompt, the reference), at every gap from 0 to 20 ms: the
// SMS goes out once and is reported sent.
TEST_P(ModemFaults, StrayOkBeforeEachReplyAtEveryGapSendsOnce) {
  start_ready(0);
  auto& sim = bench().sim(0);
  const std::size_t sent_before = sim.sent()->size();
  const std::size_t from = mark(0);
  constexpr int max_gap_ms = 20;
  for (int gap = 0; gap <= max_gap_ms; ++gap) {
    const std::string id = std::to_string(100 + gap);
    // The stray OK is the first 6-byte piece of both replies; the rest
    // follows gap ms after it.
    ASSERT_TRUE(sim.fault_garbage("\r\nOK\r\n", 2)) << gap;
    ASSERT_TRUE(sim.fault_split(6, modem_sim::Millis(gap), 2)) << gap;
    ASSERT_TRUE(bench().send_command(0, "message " + id + "^|^+4920^|^0^|^2^|^Hi")) << gap;
    ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:" + id + "\n")) << "gap " << gap << " ms";
    ASSERT_TRUE(sim.clear_faults()) << gap;
  }
  const auto lines = command_lines(bench(), 0, from);
  EXPECT_EQ(count_of(lines, "AT+CMGS=+4920"), std::size_t(max_gap_ms + 1));
  const auto sent = sim.sent(sent_before);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->size(), std::size_t(max_gap_ms + 1));
  for (const auto& s : *sent) EXPECT_EQ(s.outcome, "sent");
  EXPECT_EQ(count_of(info_lines(bench(), 0), "sentlog: [SENT TO] : +4920 : [MSG] : Hi"), std::size_t(max_gap_ms + 1));
  for (const auto& l : bench().ld_texts()) EXPECT_NE(l.rfind("Msg_Modem:0:0:", 0), 0u) << l;
}

DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(ModemFaults);

}  // namespace
}  // namespace scenario
