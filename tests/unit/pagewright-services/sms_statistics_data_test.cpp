// The statistics readers: the key-value rule over a statistics file's
// text, the weak-signal mark, count files, job counters and the
// international-dialing setting.
#include "pagewright/services/sms_statistics_data.h"
#include "bench/common/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace pagewright;

TEST(StatisticsFile, KeyValueRule) {
  struct Case {
    const char* text;
    const char* key;
    std::size_t limit;
    std::optional<std::string> value;
  } cases[] = {
      // clang-format off
      {"sigVal=25\n", "sigVal", 99, "25"},
      {"sigVal=25\n", "sigVal", 1, "2"},
      {"sigVal=25\n", "sig", 99, std::nullopt},           // the whole key must match
      {"sigVal=1\nsigVal=2\n", "sigVal", 99, "1"},        // the first line wins
      {"  =sigVal=7", "sigVal", 99, "7"},                 // blanks and "=" before the key skipped
      {"sigVal 7\n", "sigVal", 99, "7"},                  // a blank ends the key
      {"sigVal = 7\n", "sigVal", 99, "= 7"},              // only one separator is dropped
      {"sigVal\nsigVal=\nsigVal=3\n", "sigVal", 99, "3"},  // lines without a value do not count
      {"sim_status=Enabled\r\n", "sim_status", 49, "Enabled\r"},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(key_value_of(c.text, c.key, c.limit), c.value) << c.text;
  // A line longer than one read: its second part is a line of its own.
  const std::string long_line = std::string(1023, 'x') + "sigVal=9\n";
  EXPECT_EQ(key_value_of(long_line, "sigVal", 99), "9");
}

TEST(StatisticsFile, ValuesDefaultsAndLimits) {
  const ModemStatistics none = modem_statistics_of("");
  EXPECT_EQ(none.signal, "0");
  EXPECT_EQ(none.sim_status, "Disabled - SIM Inactive");
  EXPECT_EQ(none.sms_count + none.send_rate + none.recv_rate, 0);

  const ModemStatistics s =
      modem_statistics_of("sigVal=" + std::string(120, '3') +
                          "\nsmsCount=12abc\nsend_rate=-4\nrecv_rate=x\nsim_status=" + std::string(60, 's') + "\n");
  EXPECT_EQ(s.signal, std::string(99, '3'));
  EXPECT_EQ(s.sim_status, std::string(49, 's'));
  EXPECT_EQ(s.sms_count, 12);
  EXPECT_EQ(s.send_rate, -4);
  EXPECT_EQ(s.recv_rate, 0);
}

TEST(StatisticsFile, WeakSignal) {
  struct Case {
    const char* value;
    bool weak;
  } cases[] = {{"0", true}, {"7", true},   {"8", false}, {"31", false},  {"abc", true},
               {"", true},  {"-1", false}, {" 5", true}, {"7dBm", true}, {"99", false}};
  for (const Case& c : cases) EXPECT_EQ(is_weak_signal(c.value), c.weak) << c.value;
}

TEST(CountFiles, WholeNumbersOnly) {
  // A count above 65535 and one with all four bytes set read whole.
  std::string bytes = bench::int_bytes(std::int32_t(5)) + bench::int_bytes(std::int32_t(-3)) +
                      bench::int_bytes(std::int32_t(70000)) + bench::int_bytes(std::int32_t(0x01020304));
  bytes += "\0\0";
  EXPECT_EQ(int32_at(bytes, 0), 5);
  EXPECT_EQ(int32_at(bytes, 1), -3);
  EXPECT_EQ(int32_at(bytes, 2), 70000);
  EXPECT_EQ(int32_at(bytes, 3), 0x01020304);
  EXPECT_EQ(int32_at(bytes, 4), std::nullopt);  // two bytes are left
  EXPECT_EQ(int32_at(bytes, std::size_t(-1)), std::nullopt);
  EXPECT_EQ(int32s_of(bytes), (std::vector<std::int32_t>{5, -3, 70000, 0x01020304}));
  EXPECT_EQ(statistics_file_of(1), "/var/run/sms_stats_modem0");
  EXPECT_EQ(statistics_file_of(8), "/var/run/sms_stats_modem7");
}

TEST(JobCounters, MasterLinesAndMissingFiles) {
  const std::optional<std::string> jobs = "10\n1\n2\n3\n4\n5\n6\n";
  auto counters = [&](std::optional<std::string> lb, std::optional<std::string> j) {
    const JobCounters c = job_counters_of(lb, j);
    return std::vector<int>{c.total, c.low, c.normal, c.high, c.distributed, c.dispatched};
  };
  EXPECT_EQ(counters("master enable a b c d\n", jobs), (std::vector<int>{10, 1, 2, 3, 4, 5}));
  // Both words anywhere in the first line make the master.
  EXPECT_EQ(counters("enable-master\n", jobs), (std::vector<int>{10, 1, 2, 3, 4, 5}));
  EXPECT_EQ(counters("master disable\nx enable\n", jobs), (std::vector<int>{10, 1, 2, 3, 0, 5}));
  EXPECT_EQ(counters("", jobs), (std::vector<int>{10, 1, 2, 3, 0, 5}));
  EXPECT_EQ(counters(std::nullopt, jobs), (std::vector<int>(6, 0)));
  EXPECT_EQ(counters("master enable\n", std::nullopt), (std::vector<int>(6, 0)));
  EXPECT_EQ(counters("master enable\n", "7\n8\n9\n"), (std::vector<int>{7, 8, 9, 0, 0, 0}));
  // A line longer than 63 characters counts as two lines.
  EXPECT_EQ(counters("master enable\n", std::string(63, '1') + "2\n3\n"),
            (std::vector<int>{2147483647, 2, 3, 0, 0, 0}));
}

TEST(InternationalDialing, Lines) {
  struct Case {
    const char* text;
    bool disabled;
    int max_digits;
  } cases[] = {
      // clang-format off
      {"int-dialing=enable\nmax-digits=12\n", true, 12},
      {"int-dialing=enable\nint-dialing=disable\n", false, 0},
      {" int-dialing=enable\n", false, 0},  // the form must begin the line
      {"int-dialing=enable now\n", true, 0},
      {"max-digits= 8\nmax-digits=x\n", false, 8},
      {"int-dialing=", false, 0},
      {"", false, 0},
      // clang-format on
  };
  for (const Case& c : cases) {
    const InternationalDialing d = international_dialing_of(c.text);
    EXPECT_EQ(d.disabled, c.disabled) << c.text;
    EXPECT_EQ(d.max_digits, c.max_digits) << c.text;
  }
}

}  // namespace
