// The daemon object's statistics: rates, the sweep tick, the signal query
// through the queue, the file round trip.
#include "tests/unit/mdmrelay/daemon_cases.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>

namespace {

using namespace daemon_cases;

// ---------------------------------------------------------------- statistics

TEST(Statistics, RatesAndTheSweepTick) {
  // The rate is half the messages counted since the last tick, rounded down: 6 gives 3, 7 also
  // gives 3, and an idle interval gives 0. The total is not reset by a tick, so it ends at 6 + 7 =
  // 13.
  mdmrelay::Stats s;
  for (int i = 0; i < 6; ++i) s.count_sent();
  s.tick();
  EXPECT_EQ(s.snapshot().send_rate, 3);
  for (int i = 0; i < 7; ++i) s.count_sent();
  s.tick();
  EXPECT_EQ(s.snapshot().send_rate, 3);
  s.tick();
  EXPECT_EQ(s.snapshot().send_rate, 0);
  EXPECT_EQ(s.snapshot().sms_count, 13);

  mdmrelay::Stats t;
  std::vector<int> due;
  // The tick reports a sweep due every 15 calls, with the first one call early, at 14.
  for (int tick = 1; tick <= 30; ++tick)
    if (t.tick()) due.push_back(tick);
  EXPECT_EQ(due, (std::vector<int>{14, 29}));
}

TEST(Statistics, SignalQueryThroughTheQueue) {
  Rig rig;
  rig.start();
  // Scripted only after start-up, because start-up sends this query too.
  rig.modem.script["AT+CSQ"] = {"\r\n+CSQ: 23,99\r\n\r\nOK\r\n"};
  rig.flags.markers_due = 1;
  rig.pass();
  EXPECT_EQ(rig.stats.snapshot().sig_val, "23");
  rig.command("cmd sig_strength_cmd ATI");  // no "+": never matches
  rig.modem.script["ATI"] = {"\r\n+CSQ: 5,99\r\n\r\nOK\r\n"};
  rig.flags.markers_due = 1;
  rig.pass();
  // The count shows that the query did go out, so the value stays at 23 because the reply was not
  // accepted, not because nothing was asked.
  EXPECT_EQ(rig.modem.count("ATI"), 1);
  EXPECT_EQ(rig.stats.snapshot().sig_val, "23");
  // Unsolicited signal lines count too.
  rig.modem.output = "\r\n+CSQ: 11,0\r\n";
  rig.pass();
  EXPECT_EQ(rig.stats.snapshot().sig_val, "11");
}

// Ticks during a job queue their queries behind it: after the job each is
// served, one per pass, in order with a job queued after them.
TEST(Statistics, QueriesQueuedBehindAJobAreEachServed) {
  Rig rig;
  rig.start();
  // Start-up has already sent a signal query, so only the difference is checked.
  const int before = rig.modem.count("AT+CSQ");
  rig.command(rig.job("j1", 0, "Hi", {"+1", "+2", "+3"}));
  // Three passes with two markers each leave six queries for the drain to account for.
  for (int i = 0; i < 3; ++i) {
    rig.flags.markers_due = 2;
    rig.pass();
  }
  rig.command(rig.job("j2", 0, "Ho", {"+4"}));
  rig.drain();
  EXPECT_EQ(rig.modem.count("AT+CSQ") - before, 6);
  EXPECT_EQ(rig.d().queue_length(), 0u);
  // The first match would be the start-up query, so the whole record is scanned for the last one.
  // It must fall after the first job's last recipient and before the second job.
  const int last_query = [&] {
    int at = -1;
    for (int i = 0; i < int(rig.modem.lines.size()); ++i)
      if (rig.modem.lines[std::size_t(i)] == "AT+CSQ") at = i;
    return at;
  }();
  EXPECT_GT(last_query, rig.modem.find("AT+CMGS=+3"));
  EXPECT_LT(last_query, rig.modem.find("AT+CMGS=+4"));
}

TEST(Statistics, DueSweepRunsBetweenParts) {
  Rig rig;
  rig.start();
  rig.command(rig.job("j1", 0, "Hi", {"+1", "+2"}));
  rig.flags.unread_sweep_due = true;
  rig.pass();
  // Start-up sends the same listing command, so the search begins further on.
  const int list = rig.modem.find("AT+CMGL=\"REC UNREAD\"", 12);
  ASSERT_GT(list, 0);
  EXPECT_LT(list, rig.modem.find("AT+CMGS=+2"));
  EXPECT_FALSE(rig.flags.unread_sweep_due);
}

TEST(Statistics, FileRoundTrip) {
  Rig rig;
  // Start-up loads the saved count and rates, then its own query replaces the signal value 21 with
  // 17. The one message below raises the count from 41 to 42.
  rig.write("/var/run/sms_stats_modem0", "sigVal=21\nsmsCount=41\nsend_rate=2\nrecv_rate=1\nsim_status=Enabled\n");
  rig.start();
  rig.command("message 5^|^+49^|^0^|^2^|^Hi");
  ASSERT_TRUE(rig.stats.write(rig.path("/var/run/sms_stats_modem0")));
  EXPECT_EQ(rig.read("/var/run/sms_stats_modem0"),
            "sigVal=17\nsmsCount=42\nsend_rate=2\nrecv_rate=1\nsim_status=Enabled\n");
  // The final write clears the signal value and marks the SIM inactive, but keeps the count and
  // rates for the next start.
  ASSERT_TRUE(rig.stats.write_final(rig.path("/var/run/sms_stats_modem0")));
  EXPECT_EQ(rig.read("/var/run/sms_stats_modem0"),
            "sigVal=0\nsmsCount=42\nsend_rate=2\nrecv_rate=1\nsim_status=Disabled - SIM Inactive\n");
}

// The counts taken back from the file are counts: a negative one is
// refused (with a warning) and the count starts from 0, for the rates as
// for the sent counter.
TEST(Statistics, CountsFromTheFileAreChecked) {
  struct Case {
    const char* line;
    int sms_count, send_rate, recv_rate;
    bool warned;
  } cases[] = {
      // clang-format off
      {"smsCount=41\nsend_rate=2\nrecv_rate=1\n", 41, 2, 1, false},
      {"send_rate=-4\n", 0, 0, 0, true},
      {"recv_rate=-1\n", 0, 0, 0, true},
      {"smsCount=-7\n", 0, 0, 0, true},
      {"send_rate=-2147483648\nrecv_rate=3\n", 0, 0, 3, true},
      {"send_rate=99999999999\n", 0, 2147483647, 0, false},  // saturates, like the counter
      {"send_rate=7 per tick\n", 0, 7, 0, false},            // the leading digits, as read everywhere
      // clang-format on
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.write("/var/run/sms_stats_modem0", std::string("sigVal=21\n") + c.line + "sim_status=Enabled\n");
    rig.d().load_settings();
    const auto v = rig.stats.snapshot();
    EXPECT_EQ(v.sms_count, c.sms_count) << c.line;
    EXPECT_EQ(v.send_rate, c.send_rate) << c.line;
    EXPECT_EQ(v.recv_rate, c.recv_rate) << c.line;
    EXPECT_EQ(!rig.host.warnings.empty(), c.warned) << c.line;
    EXPECT_EQ(rig.stats.send_rate_now(), c.send_rate) << c.line;  // what the fault handler writes
  }
}

}  // namespace
