/*
 * Checks the functions that turn a received SMS into wire text and header fields, turn submitted
 * bytes back into text, and judge length and destination, without a modem or a clock. A builder
 * supplies one well-formed message, and the cases change the fields they are about. The larger
 * tests walk tables and stream the case name, so a failure says which row broke.
 */
#include "bench/modem-sim/messages.h"

#include <gtest/gtest.h>

namespace modem_sim {
namespace {

// The defaults carry international numbers, so an unchanged message gives number type 145 for both
// sender and service centre.
IncomingSms message(std::string text, int dcs = 0) {
  IncomingSms m;
  m.sender = "+123";
  m.text = std::move(text);
  m.dcs = dcs;
  m.timestamp = "21/03/05,10:11:12+04";
  m.sca = "+447785016005";
  return m;
}

TEST(Messages, CmtIndicationAsTheDaemonParsesIt) {
  const IncomingSms m = message("Hi");
  const auto text = wire_text(m, Charset::pccp437, nullptr);
  ASSERT_TRUE(text);
  // The final 2 is the length of "Hi". With the flag false the header stops after the timestamp.
  EXPECT_EQ(cmt_indication(m, *text, true),
            "\r\n+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+447785016005\",145,2\r\nHi\r\n");
  EXPECT_EQ(cmt_indication(m, *text, false), "\r\n+CMT: \"+123\",,\"21/03/05,10:11:12+04\"\r\nHi\r\n");
}

TEST(Messages, HeaderFields) {
  struct Case {
    const char* name;
    IncomingSms m;
    const char* fields;
  };
  // Without a leading plus the number type becomes 129. An empty or missing service centre gives
  // 129 too, but only the empty one keeps its quotes.
  IncomingSms national = message("x");
  national.sender = "0791234567";
  national.sca = "0800";
  IncomingSms empty = message("x");
  empty.sca_form = ScaForm::empty;
  IncomingSms absent = message("x", 8);
  absent.sca_form = ScaForm::absent;
  IncomingSms negative = message("x");
  negative.timestamp = "21/03/05,10:11:12-08";
  const Case cases[] = {
      // clang-format off
      {"national numbers", national, "\"0791234567\",,\"21/03/05,10:11:12+04\",129,4,0,0,\"0800\",129,7"},
      {"empty service centre", empty, "\"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"\",129,7"},
      {"service centre missing", absent, "\"+123\",,\"21/03/05,10:11:12+04\",145,4,0,8,,129,7"},
      {"negative zone", negative, "\"+123\",,\"21/03/05,10:11:12-08\",145,4,0,0,\"+447785016005\",145,7"},
      // clang-format on
  };
  // The caller supplies the length: 7 must appear last although the text is one character.
  for (const auto& c : cases) EXPECT_EQ(header_fields(c.m, 7, true), c.fields) << c.name;
}

TEST(Messages, TextOnTheWireByCharsetAndCoding) {
  struct Case {
    const char* name;
    IncomingSms m;
    Charset charset;
    std::string bytes;
    int length;
  };
  IncomingSms raw = message("ignored");
  raw.raw = std::string("\x01\x02\x03", 3);
  // Split literals such as "\x8E" "b" stop the hex escape from swallowing the b. Strings holding a
  // NUL need their explicit size.
  const Case cases[] = {
      // clang-format off
      {"default alphabet in CP437", message("\xC4" "b"), Charset::pccp437, "\x8E" "b", 2},
      {"default alphabet in GSM", message("@\xE9"), Charset::gsm, std::string("\x00\x05", 2), 2},
      {"default alphabet in HEX is its septets", message("@A"), Charset::hex, "0041", 2},
      {"8-bit data unchanged", message("\xC4\x01", 4), Charset::pccp437, "\xC4\x01", 2},
      {"8-bit data in HEX", message("\xC4\x01", 4), Charset::hex, "C401", 2},
      {"UCS-2 in any charset, upper case", message("00e40041", 8), Charset::pccp437, "00E40041", 2},
      {"UCS-2 in HEX", message("04150449", 8), Charset::hex, "04150449", 2},
      {"raw bytes exactly", raw, Charset::hex, std::string("\x01\x02\x03", 3), 3},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto t = wire_text(c.m, c.charset, nullptr);
    ASSERT_TRUE(t) << c.name;
    EXPECT_EQ(t->bytes, c.bytes) << c.name;
    // The length counts characters, not wire bytes: "@A" in HEX is four digits but length 2, and
    // so are the eight digits of "00E40041".
    EXPECT_EQ(t->length, c.length) << c.name;
  }
  std::string why;
  EXPECT_FALSE(wire_text(message("0041004", 8), Charset::hex, &why)) << "not a multiple of four";
  EXPECT_FALSE(wire_text(message("00G1", 8), Charset::hex, &why)) << "not hexadecimal";
  EXPECT_FALSE(why.empty());
}

TEST(Messages, DecodingWhatTheDaemonSubmits) {
  struct Case {
    const char* name;
    std::string raw;
    Charset charset;
    int dcs;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      // clang-format off
      {"CP437 back to ISO-8859-1", "\x8E" "b", Charset::pccp437, 0, "\xC4" "b"},
      {"8-bit data in GSM is left alone", "\xC4\x01", Charset::gsm, 4, "\xC4\x01"},
      {"GSM septets", std::string("\x00\x05", 2), Charset::gsm, 0, "@\xE9"},
      {"UCS-2 hex stays hex, upper case", "00e4", Charset::hex, 8, "00E4"},
      {"bad hex", "00E", Charset::hex, 8, std::nullopt},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(decode_submitted(c.raw, c.charset, c.dcs), c.text) << c.name;
}

TEST(Messages, OneSmsWorth) {
  // Characters (escapes count two), bytes, UCS-2 bytes.
  EXPECT_EQ(submitted_units("a[", "a[", Charset::pccp437, 0), 3);
  // The count follows the second argument here: six hex digits are three units, although the
  // decoded text has two characters.
  EXPECT_EQ(submitted_units("ab", "616263", Charset::hex, 0), 3) << "septets of the hex";
  EXPECT_EQ(submitted_units("00E40041", "00E40041", Charset::hex, 8), 4);
  EXPECT_EQ(single_sms_limit(0), 160);
  EXPECT_EQ(single_sms_limit(4), 140);
  EXPECT_EQ(single_sms_limit(8), 140);
}

TEST(Messages, Destinations) {
  // One matching pair of quotes is accepted around a number, and a plus only in front.
  for (const char* ok : {"+4179123", "0791", "\"+41\"", "*100#"}) EXPECT_TRUE(valid_destination(ok)) << ok;
  for (const char* bad : {"", "\"\"", "12+3", "41 79", "abc", "\"+41"}) EXPECT_FALSE(valid_destination(bad)) << bad;
}

}  // namespace
}  // namespace modem_sim
