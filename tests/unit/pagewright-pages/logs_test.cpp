// The log viewer's pure parts: the names that select a log file, the API
// status records and slave message-id entries read from bytes, and the
// lines rebuilt from them.
#include "pagewright/pages/status/logs.h"
#include "bench/common/byte_order.h"
#include "pagewright/services/logs_api_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace pagewright;

namespace {

// Bytes laid out by offset, independently of the reader's struct.
class Bytes {
 public:
  explicit Bytes(std::size_t size) : bytes_(size, '\0') {}
  template <typename T>
  Bytes& put(std::size_t at, T value) {
    bench::put_int(bytes_, at, value);
    return *this;
  }
  Bytes& put_address(std::size_t at, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    bytes_[at] = char(a), bytes_[at + 1] = char(b), bytes_[at + 2] = char(c), bytes_[at + 3] = char(d);
    return *this;
  }
  const std::string& str() const { return bytes_; }

 private:
  // Sized once and zero-filled, so an offset that no call writes holds zero, and every offset
  // given must stay inside that size.
  std::string bytes_;
};

// The fields of one API status record as the test writes it.
struct StatusRecordFields {
  std::int32_t id = 1;
  int code = 0;
  // Order is seconds, minutes, hours, day of month, month from 0, years since 1900, day of week
  // from Sunday, day of year, daylight flag: month 5 is June and year 93 is 1993.
  std::int32_t tm[9] = {8, 49, 21, 30, 5, 93, 3, 180, 0};  // Wed Jun 30 21:49:08 1993
  std::uint8_t addr[4] = {10, 0, 0, 2};
  int slave = 0;
  std::int32_t reference = 0;
  std::int32_t first_entry = 0;
  int entries = 0;
};

// Lays out 72 bytes: the id at 0, nine time numbers from 8 to 43, the address at 52, the packed
// fields at 4, 56 and 68. The gaps stay zero. Codes must stay within 1023, slaves within 7 and
// entries within 2047, or the casts drop their high bits.
std::string record(const StatusRecordFields& s) {
  Bytes b(72);
  // The code fills the upper ten bits; 0x2a sets some of the six below, so a reader that forgets
  // to shift them off gets a wrong code. Code 6 is stored as 6 * 64 + 42 = 426.
  b.put<std::int32_t>(0, s.id).put<std::uint16_t>(4, std::uint16_t((s.code << 6) | 0x2a));
  for (int i = 0; i < 9; ++i) b.put<std::int32_t>(8 + 4 * std::size_t(i), s.tm[i]);
  b.put_address(52, s.addr[0], s.addr[1], s.addr[2], s.addr[3]);
  b.put<std::uint8_t>(56, std::uint8_t((s.slave << 5) | 0x1f));  // low bits are not the slave
  b.put<std::int32_t>(60, s.reference).put<std::int32_t>(64, s.first_entry);
  b.put<std::uint16_t>(68, std::uint16_t((s.entries << 5) | 0x1f));
  return b.str();
}

// Twelve bytes: a leading number the tests never check, the address at 4 and the message id at 8.
std::string slave_entry(std::uint8_t last_octet, std::int32_t id) {
  return Bytes(12).put<std::int32_t>(0, -1).put_address(4, 192, 168, 1, last_octet).put<std::int32_t>(8, id).str();
}

// Modem numbers count from 1 while the files count from 0, so "8" selects modem7, and both "0" and
// "9" select nothing. Logs without a modem in their path ignore the number, as "99" with
// loadbalancelog_details shows. Names must match whole and in case.
TEST(LogChoice, OnlyTheViewersNamesSelectAFile) {
  struct Case {
    std::string name;
    std::optional<std::string> modem;
    std::optional<std::string> path;
    std::optional<ApiLog> rebuild = std::nullopt;
  } cases[] = {
      // clang-format off
      {"smssent", "1", "/var/log/modem0_sent.log"},
      {"smssent", "8", "/var/log/modem7_sent.log"},
      {"smsinbox", "3", "/var/log/modem2_recv.log"},
      {"livelog", "4", "/var/log/modem3_live.log"},
      {"smsfailure", "2", "/var/log/modem1_fail.log"},
      {"smssent", "9", std::nullopt},
      {"smssent", "0", std::nullopt},
      {"smssent", "-1", std::nullopt},
      {"smssent", "x", std::nullopt},
      {"smssent", std::nullopt, std::nullopt},
      {"smssent", " 2x", "/var/log/modem1_sent.log"},  // numbers read as the pages read them
      {"loadbalancelog", std::nullopt, "/var/log/loadbalance_live.log"},
      {"loadbalancelog_details", "99", "/var/log/loadbalance_live.log"},
      {"httprecvfailurelog", std::nullopt, "/var/log/recv_api_fail.log"},
      {"httprecvlog", "12", "/var/log/recv_api_live.log"},
      {"systemlog", std::nullopt, "/var/log/system.log"},
      {"httpsentlog", std::nullopt, "/var/run/http-sent-logs", ApiLog::sent},
      {"httpsendfailurelog", std::nullopt, "/var/run/http-send-failure-log", ApiLog::failure},
      {"httpsentlivelog", std::nullopt, "/var/log/send_http_api_live.log"},
      {"tcpsentlivelog", std::nullopt, "/var/log/send_tcp_api_live.log"},
      {"SMSSENT", "1", std::nullopt},
      {"smssentx", "1", std::nullopt},
      {"systemlogx", std::nullopt, std::nullopt},
      {"loadbalancelo", std::nullopt, std::nullopt},
      {"/etc/passwd", std::nullopt, std::nullopt},
      {"../../etc/shadow", "1", std::nullopt},
      {"", std::nullopt, std::nullopt},
      // clang-format on
  };
  for (const Case& c : cases) {
    // The view points into the case's own string, which outlives the call; an absent modem stays
    // absent rather than becoming an empty text.
    const auto modem = c.modem ? std::optional<std::string_view>(*c.modem) : std::nullopt;
    const auto got = log_choice(c.name, modem);
    ASSERT_EQ(got.has_value(), c.path.has_value()) << c.name;
    if (!got) continue;
    EXPECT_EQ(got->path, *c.path) << c.name;
    EXPECT_EQ(got->rebuild, c.rebuild) << c.name;
  }
}

// Code, slave number and entry count take the largest values their 10, 3 and 11 bits hold, and the
// id and reference are negative, so a field read too narrow or with the wrong sign shows up.
TEST(ApiStatusRecord, ReadsEveryFieldAtItsOffset) {
  StatusRecordFields s;
  s.id = -70000;
  s.code = 1023;
  s.slave = 7;
  s.reference = -15;
  s.first_entry = 123456;
  s.entries = 2047;
  const auto r = api_status_record_of(record(s));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->message_id, -70000);
  EXPECT_EQ(r->status_code, 1023);
  EXPECT_EQ(r->time.seconds, 8);
  EXPECT_EQ(r->time.day_of_week, 3);
  EXPECT_EQ(r->time.daylight, 0);
  EXPECT_EQ(r->time.years_since_1900, 93);
  EXPECT_EQ(dotted(r->slave_address), "10.0.0.2");
  EXPECT_EQ(r->slave_number, 7);
  EXPECT_EQ(r->slave_reference, -15);
  EXPECT_EQ(r->first_slave_entry, 123456);
  EXPECT_EQ(r->slave_entry_count, 2047);
}

// The count is the byte length divided by 72, rounded down: 142 bytes give one record, and the 70
// left over are ignored.
TEST(ApiStatusRecord, OnlyWholeRecordsAreRead) {
  StatusRecordFields a, b;
  a.id = 1;
  b.id = 2;
  const std::string two = record(a) + record(b);
  struct Case {
    std::string bytes;
    std::size_t records;
  } cases[] = {
      // clang-format off
      {"", 0},
      {two.substr(0, 71), 0},             // a record cut in its last field
      {two.substr(0, 6), 0},              // cut inside the status word
      {two.substr(0, 72), 1},
      {two.substr(0, 72 + 70), 1},        // the second one cut short
      {two, 2},
      {std::string(144, '\xff'), 2},      // bytes that are no record still read as numbers
      // clang-format on
  };
  for (const Case& c : cases) {
    const auto records = api_status_records_of(c.bytes);
    EXPECT_EQ(records.size(), c.records) << c.bytes.size();
  }
  EXPECT_FALSE(api_status_record_of(two.substr(0, 71)));
  // With all bits set, the packed fields must come out as unsigned maxima: 0xffff >> 6 is 1023,
  // 0xff >> 5 is 7 and 0xffff >> 5 is 2047. A signed read would give -1.
  const auto all_ones = api_status_records_of(std::string(72, '\xff'));
  ASSERT_EQ(all_ones.size(), 1u);
  EXPECT_EQ(all_ones[0].status_code, 1023);
  EXPECT_EQ(all_ones[0].slave_number, 7);
  EXPECT_EQ(all_ones[0].slave_entry_count, 2047);
}

TEST(ApiSlaveEntries, HeaderEntriesAndTheirOffset) {
  EXPECT_FALSE(api_slave_base_index_of(""));
  EXPECT_FALSE(api_slave_base_index_of(std::string(7, '\0')));
  // The base index is the first of two header numbers, so 40 is returned and 99 passed over; fewer
  // than eight bytes give nothing.
  EXPECT_EQ(api_slave_base_index_of(Bytes(8).put<std::int32_t>(0, 40).put<std::int32_t>(4, 99).str()), 40);

  const std::string entries = slave_entry(1, 5) + slave_entry(2, 6) + slave_entry(3, 7);
  EXPECT_EQ(api_slave_entries_of(entries, 3).size(), 3u);
  EXPECT_EQ(api_slave_entries_of(entries, 2).size(), 2u);                // no more than the record asks for
  EXPECT_EQ(api_slave_entries_of(entries.substr(0, 35), 3).size(), 2u);  // a cut entry is not read
  EXPECT_TRUE(api_slave_entries_of("", 3).empty());
  const auto read = api_slave_entries_of(entries, 3);
  EXPECT_EQ(dotted(read[1].address), "192.168.1.2");
  EXPECT_EQ(read[2].message_id, 7);

  // An offset is 8 header bytes plus 12 for each entry after the base index: entry 43 with base 40
  // gives 8 + 3 * 12 = 44.
  EXPECT_EQ(api_slave_entries_offset(40, 40), 8u);
  EXPECT_EQ(api_slave_entries_offset(40, 43), 8u + 3 * 12);
  // The index difference is 4294967295, beyond a signed 32-bit number, so it has to be taken in a
  // wider type before multiplying.
  EXPECT_EQ(api_slave_entries_offset(-2147483647 - 1, 2147483647), 8u + 4294967295ull * 12);
  EXPECT_FALSE(api_slave_entries_offset(40, 39));  // before the file's first entry
}

// The log depends on the code, not on whether its text is known: 616 is "Unknown" yet belongs to
// the failure log. Code 4 and the cases from 601 up go there, while 600 still counts as sent.
// Codes 6 and 8 are absent because their lines name slaves, which EachFormat covers.
TEST(ApiStatusText, CodesTextsAndLogs) {
  struct Case {
    int code;
    std::string text;
    ApiLog log;
  } cases[] = {
      // clang-format off
      {0, "Done", ApiLog::sent},
      {2, "In Progress", ApiLog::sent},
      {3, "Request Received", ApiLog::sent},
      {4, "Error", ApiLog::failure},
      {5, "Message ID Not Found", ApiLog::sent},
      {7, "Distribution resulted in error", ApiLog::sent},
      {9, "Request Canceled", ApiLog::sent},
      {10, "Unknown", ApiLog::sent},
      {600, "Unknown", ApiLog::sent},
      {601, "Authentication Failed", ApiLog::failure},
      {604, "SMS message size is greater than 160 chars", ApiLog::failure},
      {615, "Invalid encoding type", ApiLog::failure},
      {616, "Unknown", ApiLog::failure},
      {1023, "Unknown", ApiLog::failure},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(api_status_text(c.code), c.text) << c.code;
    EXPECT_EQ(api_log_of(c.code), c.log) << c.code;
  }
}

TEST(CalendarText, StandardFormAndOutOfRangeFields) {
  struct Case {
    CalendarTime t;
    std::string text;
  } cases[] = {
      // clang-format off
      {{8, 49, 21, 30, 5, 93, 3, 180, 0}, "Wed Jun 30 21:49:08 1993"},
      {{2, 5, 9, 7, 2, 126, 6, 65, 0}, "Sat Mar  7 09:05:02 2026"},
      {{59, 59, 23, 31, 11, 99, 5, 364, 1}, "Fri Dec 31 23:59:59 1999"},
      {{0, 0, 0, 1, 12, 70, 7, 0, 0}, "??? ???  1 00:00:00 1970"},
      {{0, 0, 0, 1, -1, 70, -1, 0, 0}, "??? ???  1 00:00:00 1970"},
      {{-1, 0, 0, 0, 0, 2147483647, 0, 0, 0}, "Sun Jan  0 00:00:-01 2147485547"},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(calendar_text(c.t), c.text);
}

// Only neighbours are merged: slaves 1, 2, 1 give three groups, keeping the order of the entries.
// Each group starts with a space, so the text can directly follow the slave name in a log line.
TEST(SlaveList, RunsOfOneSlaveShareBrackets) {
  const auto entries = [](std::vector<std::pair<std::uint8_t, std::int32_t>> list) {
    std::string bytes;
    for (const auto& [octet, id] : list) bytes += slave_entry(octet, id);
    return api_slave_entries_of(bytes, list.size());
  };
  EXPECT_EQ(slave_list_text({}), "");
  EXPECT_EQ(slave_list_text(entries({{1, 5}})), " 192.168.1.1[5]");
  EXPECT_EQ(slave_list_text(entries({{1, 5}, {1, 6}, {2, 7}})), " 192.168.1.1[5,6] 192.168.1.2[7]");
  EXPECT_EQ(slave_list_text(entries({{1, 5}, {2, 7}, {1, -6}})), " 192.168.1.1[5] 192.168.1.2[7] 192.168.1.1[-6]");
}

// Code 6 names its slave and, with an entry count of zero, adds the address and reference; with a
// count above zero the list takes that place. Code 8 names no single slave. When a list is wanted
// but none is given, the line ends after the slave part.
TEST(ApiLogLine, EachFormat) {
  // The id follows this prefix padded to five columns: 42 and -7 both get three spaces, and 123456
  // runs over uncut.
  const std::string when = "[Wed Jun 30 21:49:08 1993] : [MSG ID] : ";
  StatusRecordFields six;
  six.id = 42;
  six.code = 6;
  six.slave = 3;
  six.reference = 15;
  StatusRecordFields six_listed = six;
  six_listed.entries = 2;
  StatusRecordFields eight = six_listed;
  eight.code = 8;
  StatusRecordFields eight_unlisted = eight;
  eight_unlisted.entries = 0;
  StatusRecordFields plain;
  plain.id = 123456;
  plain.code = 2;
  StatusRecordFields failed;
  failed.id = -7;
  failed.code = 601;
  const std::string list = " 192.168.1.1[5,6]";
  struct Case {
    StatusRecordFields r;
    std::optional<std::string> list;
    std::string line;
    bool wants_list;
  } cases[] = {
      // clang-format off
      {six, std::nullopt, when + "   42 [STATUS] : Distributed to Slave3 [10.0.0.2(15)]\n", false},
      {six_listed, list, when + "   42 [STATUS] : Distributed to Slave3 192.168.1.1[5,6]\n", true},
      {six_listed, std::nullopt, when + "   42 [STATUS] : Distributed to Slave3\n", true},
      {eight, list, when + "   42 [STATUS] : Distributed to Slaves 192.168.1.1[5,6]\n", true},
      {eight, std::nullopt, when + "   42 [STATUS] : Distributed to Slaves\n", true},
      {eight_unlisted, std::nullopt, when + "   42 [STATUS] : Distributed to Slaves\n", false},
      {plain, std::nullopt, when + "123456 [STATUS] : In Progress\n", false},
      {failed, std::nullopt, when + "   -7 [STATUS] : Authentication Failed\n", false},
      // clang-format on
  };
  for (const Case& c : cases) {
    const auto r = api_status_record_of(record(c.r));
    ASSERT_TRUE(r);
    EXPECT_EQ(api_log_line(*r, c.list), c.line);
    EXPECT_EQ(wants_slave_list(*r), c.wants_list) << c.line;
  }
}

// The start is last done minus first id minus 50, never below zero: 4000 - 1000 - 50 = 2950, while
// a distance of 49 gives 0. If either id is absent, or the file is below 512000 bytes, reading
// starts at record 0.
TEST(SentLogStart, FiftyRecordsBeforeLastDoneInLongFiles) {
  constexpr std::uint64_t long_file = 512000, short_file = 511999;
  struct Case {
    std::uint64_t size;
    std::optional<std::int64_t> last_done;
    std::optional<std::int32_t> first_id;
    std::uint64_t first_record;
  } cases[] = {
      // clang-format off
      {long_file, 1000 + 3000, 1000, 2950},
      {long_file, 1000 + 50, 1000, 0},
      {long_file, 1000 + 51, 1000, 1},
      {long_file, 1000 + 49, 1000, 0},
      {long_file, 1000, 1000, 0},
      {long_file, 999, 1000, 0},          // last-done before the first record
      {long_file, std::nullopt, 1000, 0}, // no last-done
      {long_file, 4000, std::nullopt, 0}, // no first record
      {short_file, 4000, 1000, 0},        // smaller files are read whole
      {long_file, 2147483647, -2147483647 - 1, 4294967295ull - 50},
      // clang-format on
  };
  for (const Case& c : cases)
    EXPECT_EQ(sent_log_first_record(c.size, c.last_done, c.first_id), c.first_record)
        << c.size << " " << c.last_done.value_or(-1);
}

}  // namespace

namespace {

// Any bytes at all: whole records and entries only, every line one line.
TEST(ApiStatusRecord, AnyBytesGiveWholeRecordsAndOneLineEach) {
  // A fixed seed makes a failing round repeat with the same bytes.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return char(seed >> 16);
  };
  for (int round = 0; round < 200; ++round) {
    // Lengths step by 7 modulo 400, so the 200 rounds all differ in length; round 11 gives 77
    // bytes, one whole record and six whole entries.
    std::string bytes(std::size_t(round * 7 % 400), '\0');
    for (char& c : bytes) c = next();
    const auto records = api_status_records_of(bytes);
    EXPECT_EQ(records.size(), bytes.size() / 72);
    const auto entries = api_slave_entries_of(bytes, 2047);
    EXPECT_EQ(entries.size(), bytes.size() / 12);
    const std::string list = slave_list_text(entries);
    for (const ApiStatusRecord& r : records) {
      EXPECT_GE(r.status_code, 0);
      EXPECT_LE(r.status_code, 1023);
      const std::string line = api_log_line(r, wants_slave_list(r) ? std::optional<std::string>(list) : std::nullopt);
      EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
      EXPECT_EQ(line.find('\0'), std::string::npos);
    }
  }
}

}  // namespace
