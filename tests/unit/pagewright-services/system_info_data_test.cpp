#include "pagewright/services/system_info_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pagewright;

namespace {

using Lines = std::vector<std::string>;

TEST(Uptime, WholeSecondsOfTheFirstNumber) {
  EXPECT_EQ(uptime_seconds("90061.55 350000.10\n"), 90061u);
  EXPECT_EQ(uptime_seconds("42\n"), 42u);
  EXPECT_EQ(uptime_seconds(""), 0u);
  EXPECT_EQ(uptime_seconds("x1"), 0u);
}

constexpr const char* meminfo =
    "MemTotal:       16318256 kB\n"
    "MemFree:         1234560 kB\n"
    "MemAvailable:   12345678 kB\n"
    "Buffers:          456789 kB\n"
    "HugePages_Total:       0\n";

TEST(Memory, TotalThenFreeSqueezedWithTheirLineBreaks) {
  EXPECT_EQ(memory_lines(meminfo), (Lines{"MemTotal: 16318256 kB\n", "MemFree: 1234560 kB\n"}));
  // grep order: every total line before every free line; only line starts count.
  EXPECT_EQ(memory_lines("MemFree: 2 kB\nXMemTotal: 9 kB\nMemTotal: 1 kB"),
            (Lines{"MemTotal: 1 kB", "MemFree: 2 kB\n"}));
  EXPECT_EQ(memory_lines(""), Lines{});
}

TEST(Memory, FreeBlocksOfTheFirstMarkedLine) {
  EXPECT_EQ(free_block_words(meminfo), Lines{});
  EXPECT_EQ(free_block_words("a 1\nFree blocks (4 kB) = 12 34\nlast (8 kB)\n"), (Lines{"Free", "blocks", "(4", "kB)"}));
}

// /proc/net/dev as the kernel writes it.
constexpr const char* net_dev =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
    "    lo:    9048     108    0    0    0     0          0         0     9048     108    0    0    0     0       0          0\n"
    "  eth0: 5123456   40321    0    3    0     0          0        12  2345678   30210    0    0    0     0       0          0\n"
    "  eth1:  700100    5001    0    0    0     0          0         0   800200    6002    0    0    0     0       0          0\n"
    " veth10:      1       2    0    0    0     0          0         0        3       4    0    0    0     0       0          0\n";

TEST(InterfaceCounters, LinesNamingTheInterfaceSqueezed) {
  EXPECT_EQ(interface_reads(net_dev, "eth1"), (Lines{" eth1: 700100 5001 0 0 0 0 0 0 800200 6002 0 0 0 0 0 0\n",
                                                     " veth10: 1 2 0 0 0 0 0 0 3 4 0 0 0 0 0 0\n"}));
  EXPECT_EQ(interface_reads(net_dev, "eth2"), Lines{});
  // A line longer than one read comes back in parts.
  const std::string long_line = " eth0: " + std::string(300, '1') + "\n";
  const Lines parts = interface_reads(long_line, "eth0");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].size(), 255u);
  EXPECT_EQ(parts[0] + parts[1], long_line);
}

TEST(InterfaceCounters, NameAndTheFourShownCounters) {
  auto c = interface_counters(" eth0: 5123456 40321 0 3 0 0 0 12 2345678 30210 0 0 0 0 0 0\n");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "eth0");
  EXPECT_EQ(c->bytes_received, "5123456");
  EXPECT_EQ(c->packets_received, "40321");
  EXPECT_EQ(c->bytes_sent, "2345678");
  EXPECT_EQ(c->packets_sent, "30210");
  // Older kernels: no blank after the colon.
  c = interface_counters(" eth1:700 5 0 0 0 0 0 0 800 6 0 0 0 0 0 0");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "eth1");
  EXPECT_EQ(c->bytes_received, "700");
  EXPECT_EQ(c->packets_sent, "6");
  // Counters the line does not have are empty.
  c = interface_counters(" eth2: 1 2\n");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->packets_received, "2");
  EXPECT_EQ(c->bytes_sent, "");
  EXPECT_FALSE(interface_counters(" veth10: 1 2 0 0 0 0 0 0 3 4\n"));
  EXPECT_FALSE(interface_counters(" eth0 no colon\n"));
  EXPECT_FALSE(interface_counters("  eth0: 1\n"));  // only one blank is skipped
  EXPECT_FALSE(interface_counters(""));
}

TEST(FirmwareVersion, FirstWordAfterThePrefixAndOneCharacter) {
  struct Case {
    const char* read;
    const char* want;  // nullptr: not a version line
  } cases[] = {
      // clang-format off
      {"Version : 2.4.1 build 7\n", "2.4.1"},
      {"Version :  2.4.1\n", "2.4.1"},
      {"Version :x2.4.1\n", "2.4.1"},
      {"Version :\n", "0"},
      {"Version :", "0"},
      {"Version: 2.4.1\n", nullptr},
      {"version : 2.4.1\n", nullptr},
      {"Build : 7\n", nullptr},
      // clang-format on
  };
  for (const Case& c : cases) {
    const auto got = version_of_read(c.read);
    if (c.want == nullptr)
      EXPECT_FALSE(got) << c.read;
    else
      EXPECT_EQ(got.value_or("<none>"), c.want) << c.read;
  }
}

TEST(ProductModel, ModelStringThenBootLoaderModel) {
  struct Case {
    const char* model_string;
    const char* boot;
    unsigned model_number;
    const char* want;
  } cases[] = {
      // clang-format off
      {"GW4-MDM\n", "GW8-MDM-X", 1, "GW4-MDM"},
      {"GW4-MDM-R2\n", "AUTO", 1, "GW4-MDM"},
      {"GW8-MDM\n", "CUSTOM-9", 4, "GW8-MDM"},
      {"GW1-MDM", "AUTO", 4, "GW4-MDM"},
      {"GW1-MDM", "AUTO", 1, "GW8-MDM"},
      {"GW1-MDM", "GW8-MDM-R2", 4, "GW4-MDM"},
      {"GW1-MDM", "GW8-MDM-R2", 2, "GW8-MDM"},
      {"540-P1-K2-ZZ\n", "CUSTOM-9", 4, "CUSTOM-9"},
      {"gw4-mdm\n", "CUSTOM-9", 1, "CUSTOM-9"},
      // clang-format on
  };
  for (const Case& c : cases)
    EXPECT_EQ(product_model(c.model_string, c.boot, c.model_number), c.want) << c.model_string << " / " << c.boot;
}

TEST(DateLine, TheDateToolsDefaultForm) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 1;
  t.tm_wday = 2;
  t.tm_hour = 4;
  t.tm_min = 5;
  t.tm_sec = 9;
  const std::string line = date_line(t);
  EXPECT_TRUE(line.starts_with("Tue Dec  1 04:05:09 ")) << line;
  EXPECT_TRUE(line.ends_with(" 2026")) << line;
}

}  // namespace
