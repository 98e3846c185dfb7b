// The record forms of the bench's stand-ins and the byte layouts the bench
// writes for the daemon: what a test reads back must be exactly what was
// received, and what it writes exactly what the daemon expects.
#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_records.h"
#include "bench/common/byte_order.h"

#include <gtest/gtest.h>

#include <syslog.h>
#include <cstring>

namespace {

using namespace std::string_literals;

// Line feed, carriage return, tab and backslash get short escapes, other unprintable bytes become
// \xhh, and printable ones stay. Each row is checked in both directions, so nothing may be lost on
// the way.
TEST(BenchRecords, EscapeKeepsEveryByteAndUnescapeRefusesMalformedText) {
  struct Case {
    std::string bytes;
    std::string escaped;
  };
  // The s suffix on the row with the NUL matters: a plain literal would end at its first byte and
  // the row would test an empty string.
  const Case cases[] = {
      // clang-format off
      {"free:0\n", "free:0\\n"},
      {"Msg_Modem:3:1:4294967295\n", "Msg_Modem:3:1:4294967295\\n"},
      {"a\\b", "a\\\\b"},
      {"\r\t", "\\r\\t"},
      {"SMSG\x03^|^", "SMSG\\x03^|^"},
      {"\0\x7f\xff\xe9"s, "\\x00\\x7f\\xff\\xe9"},
      {"", ""},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bench::escape(c.bytes), c.escaped);
    EXPECT_EQ(bench::unescape(c.escaped), c.bytes) << c.escaped;
  }
  for (const char* bad : {"\\", "a\\q", "\\x4", "\\xg0", "end\\x"})
    EXPECT_EQ(bench::unescape(bad), std::nullopt) << bad;
}

// Here a line feed becomes \x0a instead of \n. The same unescape() reads both styles, so a reader
// need not know which one wrote the text.
TEST(BenchRecords, HexOnlyEscapesWriteEveryControlByteAsHex) {
  // The stand-ins' record files: "\\" and "\xhh", no named escapes.
  struct Case {
    std::string bytes;
    std::string escaped;
  };
  const Case cases[] = {
      // clang-format off
      {"get sys_name\0"s, "get sys_name\\x00"},
      {"a\\b\n", "a\\\\b\\x0a"},
      {"\r\t\x7f\xff", "\\x0d\\x09\\x7f\\xff"},
      {"plain text ~", "plain text ~"},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bench::escape(c.bytes, bench::EscapeStyle::hex_only), c.escaped);
    EXPECT_EQ(bench::unescape(c.escaped), c.bytes) << c.escaped;
  }
}

// Where unescape() refuses the whole text, this reader copies the bad part through: "a\q" gives
// nothing there and the same three characters here.
TEST(BenchRecords, LenientUnescapeKeepsWhatItDoesNotKnow) {
  // The hand-written replies, answer and values files: "\0" and either
  // case of hex are read; an unknown or cut escape stays as written.
  struct Case {
    std::string escaped;
    std::string bytes;
  };
  const Case cases[] = {
      // clang-format off
      {"a\\0b", "a\0b"s},
      {"\\xAB\\xab", "\xab\xab"},
      {"tab\\there\\n", "tab\there\n"},
      {"back\\\\slash", "back\\slash"},
      {"a\\q", "a\\q"},
      {"\\x4", "\\x4"},
      {"\\xg0", "\\xg0"},
      {"end\\", "end\\"},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(bench::unescape_lenient(c.escaped), c.bytes) << c.escaped;
}

TEST(BenchRecords, SmsReportsKeepRawBytesAndStopAtARecordBeingWritten) {
  // An index byte, a line feed inside the text and a NUL: all kept.
  const std::string first = "SMSG\x05^|^+123^|^21/03/05^|^10:11:12^|^Hi\nthere\0^|^0^|^"s;
  // The second report has no separators at all, which shows that the record form does not depend
  // on the SMSG layout.
  const std::string second = "SMSGapi 77 0";
  // Kept on its own because its size marks where the second record begins. The cuts below run from
  // there, with nothing of the second record present, to one byte short of the whole file.
  const std::string one = bench::sms_report_record(12.5, first);
  const std::string file = one + bench::sms_report_record(13.25, second);
  auto reports = bench::parse_sms_reports(file);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].bytes, first);
  EXPECT_DOUBLE_EQ(reports[0].time, 12.5);
  EXPECT_EQ(reports[1].bytes, second);

  // Cut anywhere inside the last record: only the complete ones are read.
  for (std::size_t cut = one.size(); cut < file.size(); ++cut)
    EXPECT_EQ(bench::parse_sms_reports(std::string_view(file).substr(0, cut)).size(), 1u) << cut;
  // Text that is no record gives an empty list, not an error.
  EXPECT_TRUE(bench::parse_sms_reports("garbage\n").empty());
}

TEST(BenchRecords, LdLinesKeepTheLineFeedOrItsAbsence) {
  const std::string file = bench::ld_line_record(1.0, "free:2\n") + bench::ld_line_record(2.0, "Msg_Modem:2:1:0\n") +
                           bench::ld_line_record(3.0, "busy:2") + "4.0 half-writ";
  const auto lines = bench::parse_ld_lines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "free:2\n");
  EXPECT_EQ(lines[1].text, "Msg_Modem:2:1:0\n");
  EXPECT_EQ(lines[2].text, "busy:2");  // a writer closed in the middle of it
  EXPECT_DOUBLE_EQ(lines[2].time, 3.0);
}

// The number in angle brackets is facility plus priority, as in syslog.h: LOG_LOCAL0 is 128 and
// LOG_INFO is 6, giving 134; 135 is LOG_DEBUG, and 14 is LOG_USER (8) plus 6. A message without a
// bracketed process id reports -1.
TEST(BenchRecords, SyslogMessagesAsGlibcSendsThem) {
  struct Case {
    std::string datagram;
    bool parsed;
    int facility, priority;
    std::string ident;
    int pid;
    std::string text;
  };
  const Case cases[] = {
      // clang-format off
      {"<134>Mar  5 10:11:12 mdmrelay3-modem: livelog: [SEND] : ATE0", true, LOG_LOCAL0, LOG_INFO,
       "mdmrelay3-modem", -1, "livelog: [SEND] : ATE0"},
      {"<135>Dec 21 00:01:02 modem[4711]: debug mdmrelay main", true, LOG_LOCAL0, LOG_DEBUG, "modem",
       4711, "debug mdmrelay main"},
      // A stream sender's NUL is no part of the text; a text may hold ": ".
      {"<14>Jan 01 23:59:59 probe: a: b\0"s, true, LOG_USER, LOG_INFO, "probe", -1, "a: b"},
      // Line feeds and CRs in the text are kept.
      {"<134>Mar  5 10:11:12 modem: livelog: [RECV] : \r\nOK\r\n", true, LOG_LOCAL0, LOG_INFO, "modem",
       -1, "livelog: [RECV] : \r\nOK\r\n"},
      {"<134>Mar  5 10:11:12 modem: ", true, LOG_LOCAL0, LOG_INFO, "modem", -1, ""},
      // Not syslog()'s form.
      {"hello", false, -1, -1, "", -1, ""},
      {"<134>no timestamp: x", false, -1, -1, "", -1, ""},
      {"<99999>Mar  5 10:11:12 modem: x", false, -1, -1, "", -1, ""},
      {"<134>Mar  5 10:11:12 no colon", false, -1, -1, "", -1, ""},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto m = bench::parse_syslog_message(c.datagram);
    EXPECT_EQ(m.parsed, c.parsed) << c.datagram;
    // For refused messages the flag is all that is checked.
    if (!c.parsed) continue;
    EXPECT_EQ(m.facility, c.facility) << c.datagram;
    EXPECT_EQ(m.priority, c.priority) << c.datagram;
    EXPECT_EQ(m.ident, c.ident) << c.datagram;
    EXPECT_EQ(m.pid, c.pid) << c.datagram;
    EXPECT_EQ(m.text, c.text) << c.datagram;
  }
}

TEST(BenchRecords, SyslogRecordsReadBackWithTheirRawMessage) {
  const std::string messages[] = {
      // clang-format off
      "<134>Mar  5 10:11:12 mdmrelay3-modem: recvlog: [RECV FROM] : +123 : [MSG] : 100% \xe9t\xe9",
      "<135>Mar  5 10:11:12 odd ident[12]: x",
      "<134>Mar  5 10:11:12 -: dash",
      "not syslog at all\n",
      // clang-format on
  };
  // Two files are built in step, one with the split fields and one with the untouched messages.
  // The parser pairs them, so both need the same records in the same order.
  std::string file, raw;
  for (const auto& m : messages) {
    file += bench::syslog_record(5.0, m);
    raw += bench::syslog_raw_record(5.0, m);
  }
  const auto records = bench::parse_syslog_records(file, raw);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].ident, "mdmrelay3-modem");
  EXPECT_EQ(records[0].facility, LOG_LOCAL0);
  EXPECT_EQ(records[0].priority, LOG_INFO);
  EXPECT_EQ(records[0].text, "recvlog: [RECV FROM] : +123 : [MSG] : 100% \xe9t\xe9");
  // An ident may contain a space; the bracketed number after it is split off as the process id.
  EXPECT_EQ(records[1].ident, "odd ident");
  EXPECT_EQ(records[1].pid, 12);
  EXPECT_EQ(records[1].priority, LOG_DEBUG);
  EXPECT_EQ(records[2].ident, "-");
  // A message not in syslog's form still gets a record: facility -1, with the whole message, line
  // feed included, as its text.
  EXPECT_EQ(records[3].facility, -1);
  EXPECT_EQ(records[3].text, "not syslog at all\n");
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(records[i].raw, messages[i]);
}

TEST(BenchLayouts, JobFileHeaderTextAndNumberRecords) {
  const std::string bytes = bench::job_file_bytes(2, "0048", {"+4912345", std::string(60, '7')});
  ASSERT_EQ(bytes.size(), 12u + 4u + 2 * 50u);
  EXPECT_EQ(bench::int_at<std::uint32_t>(bytes, 0), 0u);
  EXPECT_EQ(bench::int_at<std::uint32_t>(bytes, 4), 2u);
  EXPECT_EQ(bench::int_at<std::uint32_t>(bytes, 8), 4u);
  EXPECT_EQ(bytes.substr(12, 4), "0048");
  EXPECT_EQ(bytes.substr(16, 50), "+4912345" + std::string(42, '\0'));
  EXPECT_EQ(bytes.substr(66, 50), std::string(50, '7'));  // cut to the record

  // A declared length may differ from the text (the daemon must cope).
  const std::string lying = bench::job_file_bytes(0, "Hi", {}, 500);
  EXPECT_EQ(bench::int_at<std::uint32_t>(lying, 8), 500u);
  EXPECT_EQ(lying.size(), 14u);
}

TEST(BenchLayouts, DirectMessagesPortsAndNames) {
  // A separator inside the text is not escaped; the length before it, 5 for "a^|^b", counts it as
  // text.
  EXPECT_EQ(bench::direct_message(42, "+4912", 1, "a^|^b"), "message 42^|^+4912^|^1^|^5^|^a^|^b");
  // An explicit length replaces the computed one, 9 for a one-byte text here, and the largest
  // 32-bit id must not turn negative.
  EXPECT_EQ(bench::direct_message(4294967295u, "1", 0, "x", 9), "message 4294967295^|^1^|^0^|^9^|^x");
  // Ports count up from 40403 to 40409 for index 6, but index 7 has 40411, not 40410. Index 0 is
  // also special: its ident carries no number.
  const struct {
    int index, port;
    const char *ident, *device;
  } cases[] = {
      // clang-format off
      {0, 40403, "modem", "/dev/ttyMU1a"},
      {1, 40404, "mdmrelay1-modem", "/dev/ttyMU1b"},
      {6, 40409, "mdmrelay6-modem", "/dev/ttyMU1g"},
      {7, 40411, "mdmrelay7-modem", "/dev/ttyMU1h"},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bench::command_port(c.index), c.port);
    EXPECT_EQ(bench::identity_of(c.index), c.ident);
    EXPECT_EQ(bench::device_of(c.index), c.device);
  }
  // Indexes just outside 0 to 7 give -1 instead of a port computed past the range.
  EXPECT_EQ(bench::command_port(8), -1);
  EXPECT_EQ(bench::command_port(-1), -1);
}

// The helper every binary fixture goes through writes the programs' order:
// the build's own unless a pass against a cross build names the target's.
TEST(BenchLayouts, IntegersInTheProgramsByteOrder) {
  const std::string big("\x01\x02\x03\x04", 4);
  const std::string want = bench::programs_byte_order == std::endian::big ? big : std::string(big.rbegin(), big.rend());
  EXPECT_EQ(bench::int_bytes(std::int32_t(0x01020304)), want);
  EXPECT_EQ(bench::int_at<std::int32_t>(want), 0x01020304);
#ifndef GW_PROGRAMS_BIG_ENDIAN
  const std::int32_t native = 0x01020304;
  char stored[4];
  std::memcpy(stored, &native, sizeof native);
  EXPECT_EQ(want, std::string(stored, 4));
#endif
  // Negative and unsigned values of each width read back as written; put_int
  // grows the bytes; a value cut short reads 0.
  std::string bytes;
  bench::put_int(bytes, 2, std::int16_t(-2));
  bench::put_int(bytes, 4, std::uint32_t(0xFEDCBA98u));
  bench::put_int(bytes, 8, std::int64_t(-1234567890123));
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(0, 2), std::string(2, '\0'));
  EXPECT_EQ(bench::int_at<std::int16_t>(bytes, 2), -2);
  EXPECT_EQ(bench::int_at<std::uint32_t>(bytes, 4), 0xFEDCBA98u);
  EXPECT_EQ(bench::int_at<std::int64_t>(bytes, 8), -1234567890123);
  EXPECT_EQ(bench::int_at<std::int32_t>(bytes, 14), 0);
}

TEST(BenchLayouts, PidRecords) {
  std::string bytes(45, '\0');  // two records and a short tail
  std::memcpy(&bytes[20], "/dev/ttyMU1b", 12);
  bench::put_int(bytes, 36, std::uint16_t(54321));
  bytes[39] = 1;
  const auto records = bench::parse_pid_records(bytes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].device, "");
  EXPECT_EQ(records[0].pid, 0u);
  EXPECT_TRUE(records[0].tail_zero);
  EXPECT_EQ(records[1].device, "/dev/ttyMU1b");
  EXPECT_EQ(records[1].pid, 54321u);
  EXPECT_FALSE(records[1].tail_zero);
}

}  // namespace
