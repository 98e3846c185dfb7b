// Readers of job files, command datagrams, settings lines and the
// unfinished-jobs list.
#include "mdmrelay/wire/records.h"
#include "mdmrelay/daemon/daemon.h"
#include "mdmrelay/timing.h"
#include "tests/unit/mdmrelay/fake_modem.h"

#include <gtest/gtest.h>

namespace mdmrelay {
namespace {

TEST(JobFile, HeaderAndNumberRecords) {
  // The file is a 12-byte header, the text, then a 50-byte record per number. With the 4 bytes of
  // "0041" the records begin at 12 + 4 = 16.
  const std::string bytes = fake::Rig::job_bytes(2, "0041", {"+4912345", std::string(60, '7')});
  const auto h = read_job_header(bytes);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->encoding, 2);
  EXPECT_EQ(h->length, 4);
  // One byte short of the header, which is refused and not read in part.
  EXPECT_FALSE(read_job_header(std::string_view(bytes).substr(0, 11)));
  const std::string_view records = std::string_view(bytes).substr(16);
  EXPECT_EQ(number_from_record(records.substr(0, 50)), "+4912345");
  EXPECT_EQ(number_from_record(records.substr(50, 50)), std::string(50, '7'));  // no terminator: all 50
}

TEST(ClassifyCommand, ControlWordsJobPathsAndDirectMessages) {
  using K = Command::Kind;
  // A known control word with a missing or unusable argument is ignored, while an unknown word
  // after "cmd" makes the whole datagram a job path. Arguments keep their case and further words,
  // as "at+csq=1 x" shows, and a job path keeps its "api " prefix.
  struct Case {
    const char* datagram;
    K kind;
    const char* argument;
  } cases[] = {
      // clang-format off
      {"cmd sig_strength_cmd AT+CSQ", K::sig_strength_cmd, "AT+CSQ"},
      {"cmd sig_strength_cmd at+csq=1 x", K::sig_strength_cmd, "at+csq=1 x"},
      {"cmd sig_strength_cmd CSQ", K::ignored, ""},       // neither AT nor at
      {"cmd sig_strength_cmd", K::ignored, ""},
      {"cmd sig_strength_cmd AT", K::sig_strength_cmd, "AT"},
      {"cmd reset_modem", K::reset_modem, ""},
      {"cmd set_international_num_dial 12", K::set_international_num_dial, "12"},
      {"cmd set-sms-timer 30", K::set_sms_timer, "30"},
      {"cmd set-sms-timer", K::ignored, ""},
      {"cmd set-sms-status disable", K::set_sms_status, "disable"},
      {"cmd something else", K::job_path, "cmd something else"},
      // "cmd" wins over "message ".
      {"cmd message 1^|^+1^|^0^|^2^|^Hi", K::job_path, "cmd message 1^|^+1^|^0^|^2^|^Hi"},
      {"message 1^|^+1^|^0^|^2^|^Hi", K::direct_message, "message 1^|^+1^|^0^|^2^|^Hi"},
      {"/var/spool/sms/job-1", K::job_path, "/var/spool/sms/job-1"},
      {"api /var/spool/sms/job-77-1", K::job_path, "api /var/spool/sms/job-77-1"},
      // clang-format on
  };
  for (const auto& c : cases) {
    const Command cmd = classify_command(c.datagram);
    EXPECT_EQ(cmd.kind, c.kind) << c.datagram;
    if (c.kind != K::ignored) {
      EXPECT_EQ(cmd.argument, c.argument) << c.datagram;
    }
  }
  // The text ends at a NUL byte.
  EXPECT_EQ(classify_command(std::string("cmd reset_modem\0x", 17)).kind, K::reset_modem);
}

TEST(ParseDirectMessage, FourFieldsThenTheText) {
  using S = DirectMessage::Status;
  struct Case {
    const char* datagram;
    S status;
    std::uint32_t id;
    const char* number;
    int encoding;
    const char* text;
  } cases[] = {
      // clang-format off
      {"message 7^|^+4912345^|^0^|^2^|^Hi", S::ok, 7, "+4912345", 0, "Hi"},
      {"message 7^|^+49^|^1^|^5^|^a^|^b^|^", S::ok, 7, "+49", 1, "a^|^b"},  // the text may hold separators
      {"message 4294967295^|^+1^|^0^|^3^|^abcdef", S::ok, 4294967295u, "+1", 0, "abc"},  // N cuts
      {"message 7^|^+1^|^0^|^10^|^short", S::ok, 7, "+1", 0, "short"},
      {"message 7^|^+1^|^0^|^2", S::incomplete, 0, "", 0, ""},
      {"message 7^|^+1^|^0^|^", S::incomplete, 0, "", 0, ""},
      {"message ", S::incomplete, 0, "", 0, ""},
      {"message 7^|^+1^|^9^|^2^|^Hi", S::bad_encoding, 7, "+1", 9, ""},
      // clang-format on
  };
  for (const auto& c : cases) {
    const DirectMessage m = parse_direct_message(c.datagram);
    EXPECT_EQ(m.status, c.status) << c.datagram;
    if (c.status != S::ok) continue;
    EXPECT_EQ(m.job_id, c.id) << c.datagram;
    EXPECT_EQ(m.number, c.number) << c.datagram;
    EXPECT_EQ(m.encoding, c.encoding) << c.datagram;
    EXPECT_EQ(m.text, c.text) << c.datagram;
  }
  const DirectMessage long_number = parse_direct_message("message 1^|^" + std::string(51, '1') + "^|^0^|^2^|^Hi");
  EXPECT_EQ(long_number.status, S::number_too_long);
  EXPECT_EQ(parse_direct_message("message 1^|^" + std::string(50, '1') + "^|^0^|^2^|^Hi").status, S::ok);
}

TEST(InitStrings, ValueAfterTheFirstEqualsSign) {
  struct Case {
    const char* line;
    bool used;
    const char* command;
    // The set is recognised when the line feed directly follows the closing quote. With CR LF or
    // no line feed the command is still used, without its line end, but reports no set.
    std::optional<CharsetRow> charset;
  } cases[] = {
      // clang-format off
      {"initstring1=AT+CSCS=\"HEX\"\n", true, "AT+CSCS=\"HEX\"", CharsetRow::hex},
      {"initstring1=AT+CSCS=\"HEX\"\r\n", true, "AT+CSCS=\"HEX\"", std::nullopt},  // sent, set unchanged
      {"initstring2=AT+CSCS=\"GSM\"\n", true, "AT+CSCS=\"GSM\"", CharsetRow::gsm},
      {"initstring3=AT+CSCS=\"PCCP437\"\n", true, "AT+CSCS=\"PCCP437\"", CharsetRow::pccp437},
      {"initstring3=AT+CSCS=\"HEX\"", true, "AT+CSCS=\"HEX\"", std::nullopt},     // no line feed
      {"initstring1=ATX1\n", true, "ATX1", std::nullopt},
      {"initstring1=A", false, "", std::nullopt},                                 // shorter than 2
      {"sim_number=12345\n", false, "", std::nullopt},
      {"initstring1 AT\n", false, "", std::nullopt},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto s = parse_initstring_line(c.line);
    EXPECT_EQ(s.has_value(), c.used) << c.line;
    // EXPECT_EQ does not end the test, so this also keeps a wrongly empty result from being
    // dereferenced.
    if (!s) continue;
    EXPECT_EQ(s->command, c.command) << c.line;
    EXPECT_EQ(s->charset, c.charset) << c.line;
  }
}

TEST(InternationalDialing, FirstDecidingLineWins) {
  // enable decides nothing by itself, so reading goes on to max-digits; disable gives 0 at once,
  // unless a max-digits line stands before it.
  EXPECT_EQ(parse_international_dialing("int-dialing=enable\nmax-digits=10\n"), 10);
  EXPECT_EQ(parse_international_dialing("int-dialing=disable\nmax-digits=10\n"), 0);
  EXPECT_EQ(parse_international_dialing("max-digits=12\nint-dialing=disable\n"), 12);
  // nullopt means that no line decided, which a caller can tell from the 0 of a disable line.
  EXPECT_EQ(parse_international_dialing("other=1\n"), std::nullopt);
  EXPECT_EQ(parse_international_dialing(" max-digits=12\n"), std::nullopt);  // the line must begin with it
  EXPECT_EQ(parse_international_dialing(""), std::nullopt);
}

TEST(UnfinishedList, LinesRoundTripAndBadLinesAreSkipped) {
  const UnfinishedJob j{512, 3, 1, "api /var/spool/sms/job-7-1"};
  EXPECT_EQ(unfinished_line(j), "512 3 1 api /var/spool/sms/job-7-1\n");
  const auto back = parse_unfinished_list(
      "512 3 1 api /var/spool/sms/job-7-1\n"
      "/var/spool/sms/legacy-line\n"
      "x 0 -1 /var/spool/sms/a\n"
      "0 0 7 /var/spool/sms/b\n"
      "\n"
      "0 0 -1 /var/spool/sms/c");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].offset, 512u);
  EXPECT_EQ(back[0].served, 3u);
  EXPECT_EQ(back[0].api_result, 1);
  EXPECT_EQ(back[0].text, "api /var/spool/sms/job-7-1");
  EXPECT_EQ(back[1].text, "/var/spool/sms/c");
  EXPECT_EQ(back[1].api_result, -1);
}

TEST(CheckNumber, KeepsALeadingPlusAndTheDigits) {
  // max_digits 0 means no limit. The plus is not counted: "+44 123 4567890" has 2 + 3 + 7 = 12
  // digits, refused at 10 and accepted at 12. A plus after the first character is dropped.
  struct Case {
    const char* number;
    int max_digits;
    const char* normal;
    int digits;
    bool refused;
  } cases[] = {
      // clang-format off
      {"+44 123 4567890", 10, "+441234567890", 12, true},
      {"+44 123 4567890", 12, "+441234567890", 12, false},
      {"+44 123 4567890", 0, "+441234567890", 12, false},
      {"0049-(171)-123", 0, "0049171123", 10, false},
      {"1+2", 0, "12", 2, false},
      {"abc", 0, "", 0, false},
      {"+", 0, "+", 0, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    const CheckedNumber n = check_number(c.number, c.max_digits);
    EXPECT_EQ(n.number, c.normal) << c.number;
    EXPECT_EQ(n.digits, c.digits) << c.number;
    // This tells of the digit limit alone: "abc" and "+" have 0 digits and are not refused, and a
    // refused number still comes back in its normal form.
    EXPECT_EQ(n.refused, c.refused) << c.number;
  }
}

TEST(TimeScale, PositiveDecimalsOnly) {
  // The whole text must be one finite number above 0, so trailing characters, a leading blank and
  // 1e999, which overflows a double, are refused.
  struct Case {
    const char* text;
    bool ok;
    double scale;
  } cases[] = {
      // clang-format off
      {"1", true, 1}, {"0.01", true, 0.01}, {"2.5", true, 2.5}, {"1e-2", true, 0.01},
      {"0", false, 0}, {"-1", false, 0}, {"", false, 0}, {"abc", false, 0},
      {"0.01x", false, 0}, {" 1", false, 0}, {"nan", false, 0}, {"inf", false, 0}, {"1e999", false, 0},
      // clang-format on
  };
  for (const auto& c : cases) {
    double s = 0;
    EXPECT_EQ(parse_time_scale(c.text, s), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(s, c.scale) << c.text;
    }
  }
  // The scale multiplies the delays: at 0.01 a look interval of 20 s becomes 0.2 s, and a reply
  // timeout of 30 s becomes 300000 microseconds.
  const TimeTable t(0.01);
  EXPECT_DOUBLE_EQ(t.seconds(Delay::ind_look_interval), 0.2);
  EXPECT_EQ(t.duration(Delay::reply_timeout), std::chrono::microseconds(300000));
  EXPECT_EQ(TimeTable().duration(Delay::timer_first), std::chrono::seconds(180));
}

}  // namespace
}  // namespace mdmrelay
