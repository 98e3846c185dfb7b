// The home page's dashboard: signal bars, the SMS server's hourly counts,
// the load distributor's account, the pending jobs, and the JSON that puts
// them per modem and hour.
#include "bench/web-front/dashboard_view.h"
#include "bench/common/byte_order.h"
#include "bench/stand-ins/sms-server/page_counters.h"

#include <gtest/gtest.h>

namespace {

using namespace web_front;

TEST(DashboardView, SignalBars) {
  const struct {
    const char* value;
    SignalBars bars;
  } cases[] = {
      // clang-format off
      {"0", SignalBars::none}, {"1", SignalBars::none},  {"2", SignalBars::one},    {"9", SignalBars::one},
      {"10", SignalBars::two}, {"14", SignalBars::two},  {"15", SignalBars::three}, {"19", SignalBars::three},
      {"20", SignalBars::four}, {"31", SignalBars::four}, {"99", SignalBars::none},  {"", SignalBars::none},
      {"17x", SignalBars::none}, {"-5", SignalBars::none},
      // clang-format on
  };
  // The bars change at 2, 10, 15 and 20. The value 99 gives none although it is above 31, and so
  // does text that is not wholly a plain number, such as "17x".
  for (const auto& c : cases) EXPECT_EQ(signal_bars(c.value), c.bars) << c.value;
}

TEST(DashboardView, ServerCountsSkipMalformedLinesAndOtherModems) {
  // Modems count from 1 here, so with two modems the lines for 0 and 9 are dropped. So are "queue
  // 2 x", which leaves that queue at 0, and "hour 1 3600 1", which lacks its last count.
  const auto c = parse_server_counts(
      "queue 1 3\nqueue 2 x\nqueue 9 4\nhour 2 7200 5 1\nhour 1 3600 1\nhour 0 3600 1 1\nrubbish\n\nhour 1 3600 0 2",
      2);
  EXPECT_EQ(c.queue, (std::vector<std::size_t>{3, 0}));
  ASSERT_EQ(c.hours.size(), 2u);
  EXPECT_EQ(c.hours[0].modem, 2);
  EXPECT_EQ(c.hours[0].hour, 7200);
  EXPECT_EQ(c.hours[0].sent, 5u);
  EXPECT_EQ(c.hours[1].received, 2u);  // the last line without its newline
}

TEST(DashboardView, ModemStatesAndWaitingJobs) {
  // These lines count modems from 0, unlike the server's counts. Modem 1 has the unlisted word
  // "odd" and becomes unknown, and modem 5 lies beyond the three asked for.
  EXPECT_EQ(modem_states_of("0 busy 3 7 0\n2 free 0 0 0\n5 free\n1 odd\n", 3),
            (std::vector<std::string>{"busy", "unknown", "free"}));
  EXPECT_EQ(jobs_waiting_of("9\n1\n2\n3\n4\n5\n"), 6u);  // lines 2 to 4
  // A line that is not a number adds nothing, and missing lines do no harm: x and 2 give 2.
  EXPECT_EQ(jobs_waiting_of("9\nx\n2"), 2u);
  EXPECT_EQ(jobs_waiting_of(""), 0u);
}

// Follows one set of inputs into the JSON. The chart covers 24 hours, 77 to 100, while today
// starts at hour 90, so a count can be in the chart without being part of today's sums.
TEST(DashboardView, JsonPutsCountsInTheirHourAndToday) {
  DashboardInput in;
  in.modems = 2;
  in.now = 100 * 3600 + 125;  // in hour 100
  in.day_start = 90 * 3600;   // today began at hour 90
  in.stats = {std::string("sigVal=17\nsmsCount=12\nsim_status=SIM <Ready>\n"), std::nullopt};
  in.server_counts =
      "queue 1 2\n"
      "hour 1 360000 4 1\n"  // this hour
      "hour 1 277200 1 0\n"  // hour 77: the oldest of the chart, not today
      "hour 1 273600 7 7\n"  // hour 76: older than the chart
      "hour 1 327600 0 3\n"  // hour 91: today
      "hour 2 360000 1 0\n";
  in.modem_states = "0 busy 1 5 0\n";
  in.job_stats = "3\n0\n1\n0\n";
  const std::string json = dashboard_json(in);
  std::string hours = "[";
  for (int h = 77; h <= 100; ++h) hours += (h > 77 ? "," : "") + std::to_string(h * 3600);
  hours += "]";
  EXPECT_NE(json.find("\"now\":360125,\"waiting\":1,\"hours\":" + hours), std::string::npos) << json;
  // Both series start at hour 77, where the server counted 1 sent and 0 received; the loop adds
  // the other 23 hours, with 0 where no line gave a count.
  std::string sent1 = "[1", recv1 = "[0";
  for (int h = 78; h <= 100; ++h) {
    sent1 += "," + std::string(h == 100 ? "4" : "0");
    recv1 += "," + std::string(h == 91 ? "3" : h == 100 ? "1" : "0");
  }
  EXPECT_NE(json.find("{\"modem\":1,\"sim\":\"SIM \\u003cReady\\u003e\",\"signal\":\"17\",\"bars\":3,"
                      "\"state\":\"busy\",\"queue\":2,\"sentToday\":4,\"receivedToday\":4,\"sentTotal\":12,"
                      "\"sent\":" +
                      sent1 + "],\"received\":" + recv1 + "]}"),
            std::string::npos)
      << json;
  // No statistics file: the daemon's defaults.
  EXPECT_NE(json.find("{\"modem\":2,\"sim\":\"Disabled - SIM Inactive\",\"signal\":\"0\",\"bars\":0,"
                      "\"state\":\"unknown\",\"queue\":0,\"sentToday\":1,\"receivedToday\":0,\"sentTotal\":0,"),
            std::string::npos)
      << json;
}

TEST(DashboardView, ServerWritesWhatTheFrontReads) {
  // Ties the server's writer to the front's parser, so a change of the format on one side shows
  // here. Element 0 of the queues is written as modem 1, and an empty queue still gets its line.
  const std::string text = sms_server::hours_file_text({0, 5}, {{2, 7200, 3, 4}});
  EXPECT_EQ(text, "queue 1 0\nqueue 2 5\nhour 2 7200 3 4\n");
  const auto c = parse_server_counts(text, 2);
  EXPECT_EQ(c.queue, (std::vector<std::size_t>{0, 5}));
  ASSERT_EQ(c.hours.size(), 1u);
  EXPECT_EQ(c.hours[0].received, 4u);
}

TEST(DashboardView, DaemonPidsOfThePidFile) {
  std::string file(60, '\0');
  file.replace(0, 12, "/dev/ttyMU1a");
  // The offsets 16 and 56 fit records of 20 bytes with the pid at byte 16. The middle record then
  // stays all zero and must give no pid, while the last gives 77 although its name is empty.
  bench::put_int<std::uint16_t>(file, 16, 4321);
  bench::put_int<std::uint16_t>(file, 56, 77);
  file += "short";  // a cut record is no record
  EXPECT_EQ(sms_server::daemon_pids(file), (std::vector<unsigned>{4321, 77}));
}

}  // namespace
