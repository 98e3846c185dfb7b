// Stored messages made ready for the page: part counts at their limits,
// encoding fields, list items, and the escaping that keeps character
// references and nothing else.
#include "pagewright/pages/sms/preconfigured_sms_display.h"

#include <gtest/gtest.h>

namespace pagewright {
namespace {

// A message sent whole may be longer than each part of a split one: 160 against 154 characters,
// 140 against 134, 70 against 64. So 308 ASCII characters are 2 x 154 and fill two parts, and 309
// need a third. No characters still count as one part.
TEST(MessagePartCount, AtTheLimitsOfEachEncoding) {
  struct Case {
    int encoding, characters, parts;
  };
  const Case cases[] = {
      // clang-format off
      {0, 0, 1},   {0, 160, 1}, {0, 161, 2}, {0, 308, 2}, {0, 309, 3}, {-1, 161, 2},  // ASCII and below
      {1, 140, 1}, {1, 141, 2}, {1, 268, 2}, {1, 269, 3},                            // Extended ASCII
      {2, 70, 1},  {2, 71, 2},  {2, 128, 2}, {2, 129, 3}, {6, 71, 2},  {7, 71, 2},  // Unicode and above
      // clang-format on
  };
  for (const Case& c : cases)
    EXPECT_EQ(message_part_count(c.encoding, c.characters), c.parts) << c.encoding << " " << c.characters;
}

TEST(EncodingField, NumberAfterTheFirstEqualsSignAndItsName) {
  EXPECT_EQ(encoding_number("enc=2"), 2);
  EXPECT_EQ(encoding_number("a=3=4"), 3);
  EXPECT_EQ(encoding_number("enc=12abc"), 12);
  EXPECT_EQ(encoding_number("5"), 5);  // no "=": the field itself
  // No digits give 0, which is also the number of ASCII, so a missing number cannot be told from a
  // real 0.
  EXPECT_EQ(encoding_number("enc="), 0);
  EXPECT_EQ(encoding_number(""), 0);
  EXPECT_EQ(encoding_name(0), "ASCII");
  EXPECT_EQ(encoding_name(1), "Extended ASCII");
  EXPECT_EQ(encoding_name(6), "Unicode Any");
  // Numbers outside the known range have no name, although the part count still accepts them.
  EXPECT_EQ(encoding_name(7), "");
  EXPECT_EQ(encoding_name(-1), "");
}

TEST(RecordFieldsAndItems, TextAfterTheLastSeparatorCountsForNothing) {
  // An empty field between two separators is a value; nullopt means the end, and further calls
  // keep returning it.
  RecordFields fields("a^|^^|^tail");
  EXPECT_EQ(fields.next(), "a");
  EXPECT_EQ(fields.next(), "");
  EXPECT_EQ(fields.next(), std::nullopt);
  EXPECT_EQ(fields.next(), std::nullopt);
  RecordFields empty("");
  EXPECT_EQ(empty.next(), std::nullopt);

  using Items = std::vector<std::string>;
  EXPECT_EQ(list_items("g1]|[g2]|["), (Items{"g1", "g2"}));
  EXPECT_EQ(list_items("g1]|[tail"), (Items{"g1"}));
  // The separator is "]|[", so the first "]" here belongs to the item and its own brackets
  // survive.
  EXPECT_EQ(list_items("[null]]|["), (Items{"[null]"}));
  EXPECT_EQ(list_items("no separator"), Items{});
  EXPECT_EQ(list_items(""), Items{});
}

// A reference is "&#x", hexadecimal digits, possibly none, and ";". Other "&" signs are escaped,
// even one directly before a reference. Quotes stay as they are, which suits text between tags.
TEST(HtmlTextKeepingReferences, OnlyHexadecimalReferencesStay) {
  struct Case {
    const char* text;
    const char* html;
  };
  const Case cases[] = {
      // clang-format off
      {"&#x0041;&#x0627;", "&#x0041;&#x0627;"},
      {"&#x;", "&#x;"},
      {"&#x41", "&amp;#x41"},            // unfinished
      {"&#65;", "&amp;#65;"},            // decimal: not produced by the encoder
      {"&#xZZ;", "&amp;#xZZ;"},          // not hexadecimal
      {"<&#x3c;>&amp;", "&lt;&#x3c;&gt;&amp;amp;"},
      {"&&#x41;&", "&amp;&#x41;&amp;"},
      {"\"'", "\"'"},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(html_text_keeping_references(c.text), c.html) << c.text;
}

TEST(DisplayMessage, ConvertedByEncodingWithItsCharacterCount) {
  struct Case {
    int encoding;
    const char* stored;
    const char* html;
    int characters;
  };
  // Encodings 2 and 3 read four hexadecimal digits per character and join the numbers with ";":
  // 0048 becomes 48 in hexadecimal or 72 in decimal.
  const Case cases[] = {
      // clang-format off
      {0, "Hi <b>", "Hi &lt;b&gt;", 6},
      {1, "\xe9t\xe9", "\xe9t\xe9", 3},
      {2, "00480069", "48;69", 2},
      {2, "", "0", 1},
      {3, "00480069", "72;105", 2},
      {4, "00480069", "&#x0048;&#x0069;", 2},
      {5, "0041", "&#x0041;", 1},
      {6, "", "", 0},
      {7, "0041<", "0041&lt;", 5},  // no conversion for unknown encodings
      // clang-format on
  };
  for (const Case& c : cases) {
    const DisplayMessage shown = display_message(c.encoding, c.stored);
    EXPECT_EQ(shown.html, c.html) << c.encoding << " " << c.stored;
    // Characters of the message are counted, not of the HTML: "Hi <b>" is 6 although its escaped
    // form is longer.
    EXPECT_EQ(shown.characters, c.characters) << c.encoding << " " << c.stored;
  }
}

}  // namespace
}  // namespace pagewright
