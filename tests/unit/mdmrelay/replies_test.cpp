// The parsers of modem text, as tables of real-looking replies (CR LF
// included) with their near-misses.
#include "mdmrelay/wire/replies.h"

#include <gtest/gtest.h>

namespace mdmrelay {
namespace {

TEST(CheckResponse, ClassifiesFinalReplies) {
  struct Case {
    const char* reply;
    ReplyCode code;
  } cases[] = {
      {"\r\nOK\r\n", ReplyCode::accepted},
      {"\r\n+CMGS: 12\r\n\r\nOK\r\n", ReplyCode::accepted},
      {"\r\n+CMS ERROR: 500\r\n", ReplyCode::error},
      {"\r\nERROR\r\n", ReplyCode::error},
      {"\r\nOK\r\n\r\n+CME ERROR: 515\r\n", ReplyCode::accepted},  // OK wins over ERROR
      {"\r\n+CMGS: 7\r\n", ReplyCode::accepted},                    // reference before its OK line
      {"\r\n> ", ReplyCode::none},
      {"", ReplyCode::none},
      {"COMMAND NOT SUPPORT\r\n", ReplyCode::none},
  };
  for (const auto& c : cases) EXPECT_EQ(check_response(c.reply), c.code) << c.reply;
}

TEST(ParseWind, ReadsTheIndicationNumberWhole) {
  struct Case {
    const char* text;
    bool removed, inactive, ready;
  } cases[] = {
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
  };
  for (const auto& c : cases) {
    const WindIndications w = parse_wind(c.text);
    EXPECT_EQ(w.sim_removed, c.removed) << c.text;
    EXPECT_EQ(w.sim_inactive, c.inactive) << c.text;
    EXPECT_EQ(w.ready, c.ready) << c.text;
  }
}

TEST(ParseCmt, TakesTheFieldsOfADirectIndication) {
  using R = ReceivedSms::Result;
  struct Case {
    const char* name;
    const char* piece;
    R result;
    const char* sender;
    const char* date;
    const char* time;
    int coding;
    const char* text;
  } cases[] = {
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
      {"text of several lines: the first", "+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,5\r\nab\r\ncd\r\n",
       R::ok, "+1", "21/03/05", "10:11:12", 0, "ab"},
      {"no line end after the text", "+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHi",
       R::ok, "+1", "21/03/05", "10:11:12", 0, "Hi"},
      {"sca missing", "+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,,145,2\r\nHi\r\n",
       R::no_sca, "+123", "21/03/05", "10:11:12", 0, ""},
      // A header without the AT+CSDH=1 fields has no address either: the
      // modem has lost its settings.
      {"short header (CSDH=0)", "+CMT: \"+27123\",,\"2022/09/01,15:40:28+02\"\r\nHi\r\n",
       R::no_sca, "", "", "", 0, ""},
      {"cut after the sca", "+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\"",
       R::incomplete, "", "", "", 0, ""},
      {"header only", "+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\n",
       R::incomplete, "", "", "", 0, ""},
      {"no blank", "+CMT:", R::incomplete, "", "", "", 0, ""},
      {"no sender quote end", "+CMT: \"+123", R::incomplete, "", "", "", 0, ""},
  };
  for (const auto& c : cases) {
    const ReceivedSms s = parse_cmt(c.piece);
    EXPECT_EQ(s.result, c.result) << c.name;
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
}

TEST(SplitCmt, OnePiecePerIndication) {
  const std::string a = "+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,1\r\na\r\n";
  const std::string b = "+CMT: \"+2\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,1\r\nb\r\n";
  const std::string text = "\r\n" + a + "\r\n" + b;
  const auto pieces = split_cmt(text);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], a + "\r\n");
  EXPECT_EQ(pieces[1], b);
  EXPECT_TRUE(split_cmt("\r\nOK\r\n").empty());
}

TEST(CodingFlag, LooksFromTheTenthCharacter) {
  EXPECT_EQ(coding_flag(",145,4,0,8,"), 2);
  EXPECT_EQ(coding_flag(",145,4,0,4,"), 1);
  EXPECT_EQ(coding_flag(",145,4,0,0,"), 0);
  EXPECT_EQ(coding_flag(",148,4,0,0,"), 0);  // an 8 before the tenth character
  EXPECT_EQ(coding_flag(",145,4,"), 0);
}

TEST(DecodeHexText, PairByPairUpTo280Bytes) {
  EXPECT_EQ(decode_hex_text("4869"), "Hi");
  EXPECT_EQ(decode_hex_text("48690041"), "Hi");   // a zero byte ends it
  EXPECT_EQ(decode_hex_text("4a6B"), "Jk");
  EXPECT_EQ(decode_hex_text("48zz41"), "H");       // not hex: ends it
  EXPECT_EQ(decode_hex_text("486"), "H");          // odd last digit
  EXPECT_EQ(decode_hex_text(std::string(1000, '4')).size(), 280u);
}

TEST(ParseCmgl, IndexesOfEntriesAtLineStarts) {
  const std::string listing =
      "\r\n+CMGL: 1,\"REC UNREAD\",\"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,16\r\n"
      "see +CMGL: 9,x here\r\n"
      "+CMGL:3,\"REC UNREAD\",\"+2\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHo\r\n"
      "+CMGL: x,\"REC UNREAD\"\r\n"
      "+CMGL: 12\r\n\r\nOK\r\n";
  EXPECT_EQ(parse_cmgl(listing), (std::vector<int>{1, 3}));
  EXPECT_TRUE(parse_cmgl("\r\nOK\r\n").empty());
}

TEST(ParseCsq, TheValueAfterTheMarkersColon) {
  struct Case {
    const char* reply;
    const char* marker;
    std::optional<int> value;
  } cases[] = {
      {"\r\n+CSQ: 17,99\r\n\r\nOK\r\n", "+CSQ", 17},
      {"\r\n+CSQ:4,0\r\n\r\nOK\r\n", "+CSQ", 4},
      {"\r\n+WIND: 4\r\n\r\n+CSQ: 20,0\r\nOK\r\n", "+CSQ", 20},
      {"\r\n+CSQ: 99,99\r\n", "CSQ:", 99},
      {"\r\n+CSQ: ,99\r\n", "+CSQ", std::nullopt},
      {"\r\nOK\r\n", "+CSQ", std::nullopt},
      {"\r\n+CME ERROR: 515\r\n", "+CSQ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_csq(c.reply, c.marker), c.value) << c.reply;
}

TEST(ParseCmti, TheIndexAfterTheComma) {
  EXPECT_EQ(parse_cmti("\r\n+CMGS: 4\r\n\r\nOK\r\n\r\n+CMTI: \"SM\",3\r\n"), 3);
  EXPECT_EQ(parse_cmti("\r\n+CMTI: \"SM\",\r\n"), std::nullopt);
  EXPECT_EQ(parse_cmti("\r\nOK,1\r\n"), std::nullopt);
}

TEST(CutAtOk, RecvLinesLoseTheFinalOk) {
  EXPECT_EQ(cut_at_ok("hello\r\nOK\r\n"), "hello");
  EXPECT_EQ(cut_at_ok("OK then"), "OK then");
}

}  // namespace
}  // namespace mdmrelay
