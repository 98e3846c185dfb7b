// The all-modems inbox's pieces: the display service's answer and reply
// file, the counter file, the request, the texts and dates as shown and
// the JSON the page scripts read.
#include "bench/web-front/inbox_view.h"
#include "bench/common/byte_order.h"

#include <gtest/gtest.h>

namespace {

using namespace web_front;
using bench::int_bytes;

// A reply record is a four-byte length and then the body; the length does not count its own four
// bytes.
std::string record(const std::string& body) { return int_bytes<std::int32_t>(std::int32_t(body.size())) + body; }

TEST(InboxView, ReplyRecordsUpToZeroLengthOrACutRecord) {
  // Fields run id, number, date, time, text, modem, encoding, name. Four records precede or follow
  // the zero length here, and the one behind it, id 9, must not show up: two messages remain.
  const std::string file = record("7^|^+491^|^27/01/02^|^10:00:00^|^Hi^|^3^|^0^|^Ann^|^") +
                           record("6^|^+492^|^27/01/02^|^10:00:01^|^0041^|^2^|^2^|^") +  // no name field
                           record("x^|^short^|^") +                                      // too few fields: skipped
                           int_bytes<std::int32_t>(0) + record("9^|^+499^|^a^|^b^|^c^|^1^|^0^|^^|^");
  const auto m = parse_inbox_reply(file);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].id, 7);
  EXPECT_EQ(m[0].modem, 3);
  EXPECT_EQ(m[0].name, "Ann");
  EXPECT_EQ(m[1].name, "");
  EXPECT_EQ(m[1].encoding, 2);
  // A length past the end of the file ends the list.
  EXPECT_TRUE(parse_inbox_reply(int_bytes<std::int32_t>(500) + "abc").empty());
}

TEST(InboxView, AnswerCountsAndQuery) {
  // The explicit length of 29 keeps the two zero bytes behind the 27 characters of text, which the
  // literal alone would lose; the path must come out without them.
  const auto a = parse_display_answer(std::string("12 /var/run/inbox_reply_1_2\0\0", 29));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->count, 12u);
  EXPECT_EQ(a->path, "/var/run/inbox_reply_1_2");
  EXPECT_FALSE(parse_display_answer("busy"));
  // The file holds two counters for four modems: the negative one and the two absent ones all read
  // as 0.
  EXPECT_EQ(inbox_counts_of(int_bytes<std::int32_t>(2) + int_bytes<std::int32_t>(-1), 4),
            (std::vector<std::size_t>{2, 0, 0, 0}));
  struct Case {
    const char* query;
    bool ok;
    int modem;
    std::size_t start;
  };
  // An absent modem reads as 0 and an absent start as 1. With four modems, modem 5 is refused, and
  // so is a number with trailing text; start accepts 21 but neither 0 nor 5.
  for (const Case c : {Case{"", true, 0, 1}, Case{"modem=4&start=21", true, 4, 21}, Case{"counts=1", true, 0, 1},
                       Case{"modem=5", false, 0, 0}, Case{"start=5", false, 0, 0}, Case{"start=0", false, 0, 0},
                       Case{"modem=-1", false, 0, 0}, Case{"modem=1x", false, 0, 0}}) {
    const auto q = parse_inbox_query(c.query, 4);
    ASSERT_EQ(q.has_value(), c.ok) << c.query;
    if (q) {
      EXPECT_EQ(q->modem, c.modem) << c.query;
      EXPECT_EQ(q->start, c.start) << c.query;
    }
  }
}

TEST(InboxView, TextsDatesAndJsonAreSafe) {
  // Encoding 2 is text in hexadecimal, four digits a character: 0421 and 0431 become two Cyrillic
  // letters.
  EXPECT_EQ(shown_text("04210431", 2), "\u0421\u0431");
  EXPECT_EQ(shown_text("00zz", 2), "00zz");  // not hexadecimal: as it came
  // Under encoding 0 the single byte e9 is read as Latin-1 and comes out as UTF-8.
  EXPECT_EQ(shown_text("caf\xe9", 0), "caf\u00e9");
  // Angle brackets and the ampersand are escaped too, so a message holding </script> cannot end
  // the script element its literal stands in.
  EXPECT_EQ(json_string_literal("a\"b\\c\n</script>&"), "\"a\\\"b\\\\c\\u000a\\u003c/script\\u003e\\u0026\"");
  EXPECT_EQ(json_string_literal("\u20ac"), "\"\\u20ac\"");
  // A byte that is no valid UTF-8 becomes the replacement character, which keeps the JSON
  // readable.
  EXPECT_EQ(json_string_literal("\xff"), "\"\\ufffd\"");
  struct Case {
    const char* format;
    const char* shown;
  };
  // Month 05 and day 17 come from the stored date, the year 2027 from the last argument and not
  // from the stored 24. An unknown format gives an empty text.
  for (const Case c : {Case{"dd/mm/yyyy", "17/05/2027"}, Case{"mm/dd/yyyy", "05/17/2027"},
                       Case{"yyyy-mm-dd", "2027-05-17"}, Case{"other", ""}})
    EXPECT_EQ(inbox_date("24/05/17", c.format, 2027), c.shown) << c.format;
  // The modem, start and answered values in the expected JSON are the view's defaults, as the test
  // sets none of them.
  InboxView v;
  v.modems = 2;
  v.counts = {1, 0};
  InboxMessage m;
  m.id = 3;
  m.modem = 1;
  m.sender = "+491";
  m.name = "<Ann>";
  m.text = "hi";
  v.messages = {m};
  v.total = 1;
  EXPECT_EQ(inbox_json(v),
            "{\"modems\":2,\"counts\":[1,0],\"modem\":0,\"start\":1,\"answered\":true,\"total\":1,"
            "\"messages\":[{\"id\":3,\"modem\":1,\"from\":\"+491\",\"name\":\"\\u003cAnn\\u003e\","
            "\"date\":\"\",\"time\":\"\",\"text\":\"hi\"}]}");
}

}  // namespace
