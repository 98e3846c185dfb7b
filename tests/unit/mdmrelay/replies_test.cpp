// The parsers of modem text, as tables of real-looking replies (CR LF
// included) with their near-misses.
#include "mdmrelay/wire/replies.h"

#include <gtest/gtest.h>

namespace mdmrelay {
namespace {

// A direct indication in the AT+CSDH=1 layout, its length declared right.
std::string cmt(const std::string& sender, const std::string& text) {
  // The length field is text.size(), the bytes between the header's line end and the closing one,
  // so a CR LF inside the text counts as two. With sender "+1" and a six-letter text the header
  // takes 68 bytes with its CR LF; a cut at 69 bytes therefore keeps exactly one letter of the
  // text.
  return "+CMT: \"" + sender + "\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+447785016005\",145," +
         std::to_string(text.size()) + "\r\n" + text + "\r\n";
}

// A reply with neither a result nor a reference gives none, which is not the same as a refusal:
// the prompt, an empty reply and unknown wording all land there. The lone "+CMGS:" line is
// accepted here although reply_complete does not yet take such a text for a final result.
TEST(CheckResponse, ClassifiesFinalReplies) {
  struct Case {
    const char* reply;
    ReplyCode code;
  } cases[] = {
      // clang-format off
      {"\r\nOK\r\n", ReplyCode::accepted},
      {"\r\n+CMGS: 12\r\n\r\nOK\r\n", ReplyCode::accepted},
      {"\r\n+CMS ERROR: 500\r\n", ReplyCode::error},
      {"\r\nERROR\r\n", ReplyCode::error},
      {"\r\nOK\r\n\r\n+CME ERROR: 515\r\n", ReplyCode::accepted},  // OK wins over ERROR
      {"\r\n+CMGS: 7\r\n", ReplyCode::accepted},                    // reference before its OK line
      {"\r\n> ", ReplyCode::none},
      {"", ReplyCode::none},
      {"COMMAND NOT SUPPORT\r\n", ReplyCode::none},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(check_response(c.reply), c.code) << c.reply;
}

// The digits are read to their end before they are compared: 10, 11, 13 and 16 all begin with 1
// and must not set sim_inactive, and the 0 that ends 10 must not set sim_removed.
TEST(ParseWind, ReadsTheIndicationNumberWhole) {
  struct Case {
    const char* text;
    // The flags belong to the numbers 0, 1 and 4, in this order. They add up over one piece of
    // text: 1 followed by 4 sets inactive and ready together, so neither indication hides the
    // other.
    bool removed, inactive, ready;
  } cases[] = {
      // clang-format off
      {"\r\n+WIND: 0\r\n", true, false, false},
      {"\r\n+WIND: 1\r\n", false, true, false},
      {"\r\n+WIND: 4\r\n", false, false, true},
      {"\r\n+WIND: 1\r\n\r\n+WIND: 4\r\n", false, true, true},
      {"\r\nOK\r\n\r\n+WIND: 4", false, false, true},      // at the very end
      {"+WIND:4\r\n", false, false, true},                 // no blank
      // Other indications of the same family change nothing.
      {"\r\n+WIND: 16\r\n\r\n+WIND: 13\r\n", false, false, false},
      {"+WIND: 10,\"SM\",0,\"FD\",0\r\n+WIND: 11,\"B16\"\r\n", false, false, false},
      {"\r\n+WIND: 5,1\r\n+WIND: 2\r\n", false, false, false},
      {"\r\n+WIND: \r\n", false, false, false},
      {"IND: 4", false, false, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    const WindIndications w = parse_wind(c.text);
    EXPECT_EQ(w.sim_removed, c.removed) << c.text;
    EXPECT_EQ(w.sim_inactive, c.inactive) << c.text;
    EXPECT_EQ(w.ready, c.ready) << c.text;
  }
}

// The time stamp is brought to one form whatever the modem wrote: the year is cut to two digits,
// month and day are padded, and the zone is dropped. "2009/8/18,19:11:45" becomes "09/08/18" and
// "19:11:45".
TEST(ParseCmt, TakesTheFieldsOfADirectIndication) {
  using R = ReceivedSms::Result;
  struct Case {
    const char* name;
    // The declared length decides where a text ends only if a line end or the end of the input
    // follows there. For "ab", CR LF, "cd" a length of 6 takes both lines, while 5 would stop
    // inside "cd", so the first line alone is taken. In the nested header case 28 is 3 bytes for
    // "x" and its line end plus 25 for the inner header.
    const char* piece;
    R result;
    const char* sender;
    const char* date;
    const char* time;
    // 0, 1 and 2 come from the values 0, 4 and 8 in the fourth field after the time stamp; a
    // header without these fields gives 0. A text with coding 2 is handed on as its hex digits,
    // not decoded.
    int coding;
    const char* text;
  } cases[] = {
      // clang-format off
      {"plain", "+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+447785016005\",145,2\r\nHi\r\n",
       R::ok, "+123", "21/03/05", "10:11:12", 0, "Hi"},
      {"ucs2", "+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,8,\"+447785016005\",145,2\r\n00480069\r\n",
       R::ok, "+123", "21/03/05", "10:11:12", 2, "00480069"},
      {"8-bit", "+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,4,\"+447785016005\",145,2\r\nAB\r\n",
       R::ok, "+123", "21/03/05", "10:11:12", 1, "AB"},
      {"negative zone", "+CMT: \"+123\",,\"21/03/05,10:11:12-08\",145,4,0,0,\"+44\",145,2\r\nHi\r\n",
       R::ok, "+123", "21/03/05", "10:11:12", 0, "Hi"},
      {"empty sca still an sca", "+CMT: \"0171\",,\"21/03/05,10:11:12+04\",129,4,0,0,\"\",145,2\r\nHi\r\n",
       R::ok, "0171", "21/03/05", "10:11:12", 0, "Hi"},
      {"several lines, length not met: the first", "+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,5\r\nab\r\ncd\r\n",
       R::ok, "+1", "21/03/05", "10:11:12", 0, "ab"},
      {"several lines by the declared length", "+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,6\r\nab\r\ncd\r\n",
       R::ok, "+1", "21/03/05", "10:11:12", 0, "ab\r\ncd"},
      {"a second header inside the text",
       "+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,28\r\nx\r\n+CMT: \"+666\",,\"1/1/1,1:1\"\r\n",
       R::ok, "+1", "21/03/05", "10:11:12", 0, "x\r\n+CMT: \"+666\",,\"1/1/1,1:1\""},
      {"longer than declared", "+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,4\r\nGood morning\r\n",
       R::ok, "+1", "21/03/05", "10:11:12", 0, "Good morning"},
      {"shorter than declared", "+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,90\r\nCall me\r\n",
       R::ok, "+1", "21/03/05", "10:11:12", 0, "Call me"},
      // Header variants of other modems.
      {"no blank after the colon", "+CMT:\"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHi\r\n",
       R::ok, "+123", "21/03/05", "10:11:12", 0, "Hi"},
      {"a name field", "+CMT: \"+123\",\"Anna\",\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHi\r\n",
       R::ok, "+123", "21/03/05", "10:11:12", 0, "Hi"},
      {"a name with a comma", "+CMT: \"+123\",\"Lee, A\",\"21/03/05,10:11:12+04\",145,4,0,4,\"+44\",145,2\r\nHi\r\n",
       R::ok, "+123", "21/03/05", "10:11:12", 1, "Hi"},
      {"an empty quoted name", "+CMT: \"+123\",\"\",\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHi\r\n",
       R::ok, "+123", "21/03/05", "10:11:12", 0, "Hi"},
      {"four-digit year, blank before the time, ucs2",
       "+CMT: \"+7995\",\"\",\"2024/04/02 15:28:56+12\",145,4,0,8,\"+7916\",145,2\r\n04150449\r\n", R::ok, "+7995",
       "24/04/02", "15:28:56", 2, "04150449"},
      {"no name field, blanks after commas, year unpadded",
       "+CMT: \"+4123\", \"2009/8/18,19:11:45\"\r\nSee you\r\n", R::ok, "+4123", "09/08/18", "19:11:45", 0, "See you"},
      {"no line end after the text", "+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHi",
       R::ok, "+1", "21/03/05", "10:11:12", 0, "Hi"},
      {"sca missing", "+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,,145,2\r\nHi\r\n",
       R::no_sca, "+123", "21/03/05", "10:11:12", 0, ""},
      // Without the AT+CSDH=1 fields no service centre is asked for.
      {"short header (CSDH=0)", "+CMT: \"+27123\",,\"2022/09/01,15:40:28+02\"\r\nHi\r\n",
       R::ok, "+27123", "22/09/01", "15:40:28", 0, "Hi"},
      {"cut after the sca", "+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\"",
       R::incomplete, "", "", "", 0, ""},
      {"header only", "+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\n",
       R::incomplete, "", "", "", 0, ""},
      {"no blank", "+CMT:", R::incomplete, "", "", "", 0, ""},
      {"no sender quote end", "+CMT: \"+123", R::incomplete, "", "", "", 0, ""},
      {"no time stamp", "+CMT: \"+123\",,\"tomorrow\",145,4,0,0,\"+44\",145,2\r\nHi\r\n", R::incomplete, "", "", "",
       0, ""},
      {"no sender", "+CMT: \"\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHi\r\n", R::incomplete, "", "",
       "", 0, ""},
      // clang-format on
  };
  // A failure is reported with the row's name, since many of the pieces differ in one field only.
  for (const auto& c : cases) {
    const ReceivedSms s = parse_cmt(c.piece);
    EXPECT_EQ(s.result, c.result) << c.name;
    // The other results are compared by result alone; the field values in those rows take no part
    // in the test.
    if (c.result != R::ok) continue;
    EXPECT_EQ(s.sender, c.sender) << c.name;
    EXPECT_EQ(s.date, c.date) << c.name;
    EXPECT_EQ(s.time, c.time) << c.name;
    EXPECT_EQ(s.coding, c.coding) << c.name;
    EXPECT_EQ(s.text, c.text) << c.name;
  }
}

TEST(ParseCmgr, FindsTheSenderAfterTheStatus) {
  const ReceivedSms s = parse_cmgr(
      "+CMGR: \"REC UNREAD\",\"+3934\",,\"06/05/28,18:15:41+80\",145,4,0,0,\"+393492001157\",145,6\r\nhello.\r\n\r\nOK\r\n");
  EXPECT_EQ(s.result, ReceivedSms::Result::ok);
  EXPECT_EQ(s.sender, "+3934");
  EXPECT_EQ(s.date, "06/05/28");
  EXPECT_EQ(s.time, "18:15:41");
  EXPECT_EQ(s.text, "hello.");
  EXPECT_EQ(parse_cmgr("+CMGR: \"REC READ\",\"+1\",,\"06/05/28,18:15:41+80\",145,4,0,0,,145,6\r\nx\r\n").result,
            ReceivedSms::Result::no_sca);
  EXPECT_EQ(parse_cmgr("+CMS ERROR: 321\r\n").result, ReceivedSms::Result::incomplete);
  // A status report is no received message.
  EXPECT_EQ(
      parse_cmgr("+CMGR: ,6,20,\"0870\",129,\"13/04/29,19:58:00+04\",\"13/04/29,19:59:00+04\",0\r\n\r\nOK\r\n").result,
      ReceivedSms::Result::incomplete);
  // No blank after the colon; a text whose last line reads OK, by its length.
  const ReceivedSms t = parse_cmgr(
      "+CMGR:\"REC READ\",\"+3948\",,\"07/04/05,18:02:28+08\",145,4,0,0,\"+3949\",145,13\r\nUNIT 4:\r\n\r\nOK\r\n\r\nOK\r\n");
  EXPECT_EQ(t.result, ReceivedSms::Result::ok);
  EXPECT_EQ(t.sender, "+3948");
  EXPECT_EQ(t.text, "UNIT 4:\r\n\r\nOK");
}

// Framing by length keeps the words of a sender from passing for modem output. The last check
// shows the use of it: outside_messages drops the message with the OK and the "+WIND: 0" in its
// text, but leaves the CR LF that closed it.
TEST(FindMessages, TextsAreFramedByTheirDeclaredLength) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> texts;  // of the "+CMT:" messages, in order
    // True when the read stopped before a message was whole, so that more has to be read. It does
    // not follow from the number of messages: a header cut in its time stamp still yields one with
    // an empty text, while a tag cut at "+CM" yields none, and both are true.
    bool ends_inside;
  } cases[] = {
      // clang-format off
      {"two in one read", "\r\n" + cmt("+1", "a") + "\r\n" + cmt("+2", "b"), {"a", "b"}, false},
      {"text holding CR LF and a header", "\r\n" + cmt("+1", "x\r\n+CMT: \"+666\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,1\r\ny"),
       {"x\r\n+CMT: \"+666\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,1\r\ny"}, false},
      {"header inside a line of text", "\r\n" + cmt("+1", "see +CMT: here"), {"see +CMT: here"}, false},
      {"text reading OK", "\r\n" + cmt("+1", "OK") + "\r\nOK\r\n", {"OK"}, false},
      {"longer than declared: its line",
       "\r\n+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,4\r\nHello World\r\n", {"Hello World"}, false},
      // A text shorter than declared: its line; a read goes on for a while in
      // case the rest is still coming.
      {"shorter than declared: its line",
       "\r\n+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,93\r\nYou have\r\n\r\nOK\r\n", {"You have"},
       true},
      {"short header: its line", "\r\n+CMT: \"+27123\",,\"2022/09/01,15:40:28+02\"\r\nHi\r\n", {"Hi"}, false},
      {"text still coming", "\r\n" + cmt("+1", "abcdef").substr(0, 69), {"a"}, true},
      {"header still coming", "\r\n+CMT: \"+1\",,\"21/03/05,10:11", {""}, true},
      {"tag cut by the read", "\r\nOK\r\n\r\n+CM", {}, true},
      {"none", "\r\nOK\r\n", {}, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    // Blocks of other tags are passed over, as the table lists the texts of direct indications
    // alone.
    for (const auto& b : find_messages(c.text))
      if (b.tag == MessageTag::cmt) texts.emplace_back(b.text);
    EXPECT_EQ(texts, c.texts) << c.name;
    EXPECT_EQ(ends_inside_message(c.text), c.ends_inside) << c.name;
  }
  // What is left outside the messages: results and indications only.
  EXPECT_EQ(outside_messages("\r\n+CMGS: 4\r\n\r\n" + cmt("+1", "OK\r\n+WIND: 0") + "\r\nOK\r\n"),
            "\r\n+CMGS: 4\r\n\r\n\r\n\r\nOK\r\n");
}

// In ",145,4,0,8," the tenth character is the 8 itself. Starting there skips the digits of the
// number type and of the earlier fields; a search from the front would take the 4 in "145" for the
// 8-bit flag.
TEST(CodingFlag, LooksFromTheTenthCharacter) {
  EXPECT_EQ(coding_flag(",145,4,0,8,"), 2);
  EXPECT_EQ(coding_flag(",145,4,0,4,"), 1);
  EXPECT_EQ(coding_flag(",145,4,0,0,"), 0);
  EXPECT_EQ(coding_flag(",148,4,0,0,"), 0);  // an 8 before the tenth character
  // With seven characters the string ends before the tenth, which must give 0 and not a read past
  // the end.
  EXPECT_EQ(coding_flag(",145,4,"), 0);
}

TEST(DecodeHexText, PairByPairUpTo280Bytes) {
  EXPECT_EQ(decode_hex_text("4869"), "Hi");
  EXPECT_EQ(decode_hex_text("48690041"), "Hi");  // a zero byte ends it
  EXPECT_EQ(decode_hex_text("4a6B"), "Jk");
  EXPECT_EQ(decode_hex_text("48zz41"), "H");  // not hex: ends it
  EXPECT_EQ(decode_hex_text("486"), "H");     // odd last digit
  EXPECT_EQ(decode_hex_text(std::string(1000, '4')).size(), 280u);
}

// An index counts only if "+CMGL:" begins a line and a number with a comma follows. The blank
// after the colon may be missing, as in the entry with index 3.
TEST(ParseCmgl, IndexesOfEntriesAtLineStarts) {
  const std::string listing =
      "\r\n+CMGL: 1,\"REC UNREAD\",\"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,16\r\n"
      "see +CMGL: 9,x here\r\n"
      "+CMGL:3,\"REC UNREAD\",\"+2\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHo\r\n"
      "+CMGL: x,\"REC UNREAD\"\r\n"
      "+CMGL: 12\r\n\r\nOK\r\n";
  // Left out are 9, which stands inside a text line, x, which is no number, and 12, which has no
  // comma after it.
  EXPECT_EQ(parse_cmgl(listing), (std::vector<int>{1, 3}));
  EXPECT_TRUE(parse_cmgl("\r\nOK\r\n").empty());
}

TEST(ParseCsq, TheValueAfterTheMarkersColon) {
  struct Case {
    const char* reply;
    // The marker may carry the colon itself, as "CSQ:" does. The search starts at the marker, so
    // in the row with "+WIND: 4" in front the value is 20 and not the 4 after the earlier colon.
    const char* marker;
    // nullopt means no digits where the value belongs. The value 99 is passed on like any other
    // number, so a caller has to judge it.
    std::optional<int> value;
  } cases[] = {
      // clang-format off
      {"\r\n+CSQ: 17,99\r\n\r\nOK\r\n", "+CSQ", 17},
      {"\r\n+CSQ:4,0\r\n\r\nOK\r\n", "+CSQ", 4},
      {"\r\n+WIND: 4\r\n\r\n+CSQ: 20,0\r\nOK\r\n", "+CSQ", 20},
      {"\r\n+CSQ: 99,99\r\n", "CSQ:", 99},
      {"\r\n+CSQ: ,99\r\n", "+CSQ", std::nullopt},
      {"\r\nOK\r\n", "+CSQ", std::nullopt},
      {"\r\n+CME ERROR: 515\r\n", "+CSQ", std::nullopt},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(parse_csq(c.reply, c.marker), c.value) << c.reply;
}

TEST(ParseCmti, TheIndexAfterTheComma) {
  // The 4 of the "+CMGS:" line in front must not be taken for the index.
  EXPECT_EQ(parse_cmti("\r\n+CMGS: 4\r\n\r\nOK\r\n\r\n+CMTI: \"SM\",3\r\n"), 3);
  EXPECT_EQ(parse_cmti("\r\n+CMTI: \"SM\",\r\n"), std::nullopt);
  // A comma with a number behind it is not enough without the "+CMTI:" tag.
  EXPECT_EQ(parse_cmti("\r\nOK,1\r\n"), std::nullopt);
}

TEST(CutAtOk, RecvLinesLoseTheFinalOk) {
  // The line end before the OK goes as well, so the caller gets the bare line.
  EXPECT_EQ(cut_at_ok("hello\r\nOK\r\n"), "hello");
  // OK at the start of ordinary words is text and stays whole.
  EXPECT_EQ(cut_at_ok("OK then"), "OK then");
}

}  // namespace
}  // namespace mdmrelay
