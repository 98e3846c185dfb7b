// The broadcast trigger records and what the pages make of their fields.
#include "pagewright/pages/sms/broadcast_triggers_records.h"

#include <gtest/gtest.h>

namespace pagewright {
namespace {

TEST(BroadcastTriggerRecord, FieldsStopAtTheFirstMissingSeparator) {
  const TriggerRecord whole = trigger_record("enc=2^|^3^|^0048^|^0069^|^g1]|[^|^YES^|^[null]]|[^|^");
  ASSERT_EQ(whole.fields.size(), trigger_field_count);
  EXPECT_EQ(whole[TriggerField::encoding], "enc=2");
  EXPECT_EQ(whole[TriggerField::target_groups], "g1]|[");
  EXPECT_EQ(whole[TriggerField::authentic_users], "[null]]|[");

  // Text after the last separator is no field; an eighth field is ignored.
  const TriggerRecord short_one = trigger_record("0^|^2^|^hi^|^there^|^g]|[^|^YES");
  EXPECT_EQ(short_one.fields.size(), 5u);
  EXPECT_TRUE(short_one.has(TriggerField::target_groups));
  EXPECT_FALSE(short_one.has(TriggerField::authenticate));
  EXPECT_EQ(trigger_record("a^|^b^|^c^|^d^|^e^|^f^|^g^|^h^|^").fields.size(), trigger_field_count);
  EXPECT_EQ(trigger_record("").fields.size(), 0u);
  EXPECT_EQ(trigger_record("^|^^|^").fields, (std::vector<std::string>{"", ""}));
}

TEST(BroadcastTriggerRecord, EncodingPriorityAndAuthenticateTexts) {
  struct Case {
    std::string_view field;
    int number;
    std::string_view name;
  } cases[] = {
      {"encoding=0", 0, "ASCII"},          {"x=1", 1, "Extended ASCII"},     {"e=2", 2, "Unicode Hexadecimal"},
      {"e=3", 3, "Unicode Decimal"},       {"e=4", 4, "Unicode Arabic"},     {"e=5", 5, "Unicode Hindi"},
      {"e=6", 6, "Unicode Any"},           {"e=7", 7, ""},                   {"e=-1", -1, ""},
      {"a=b=5", 0, "ASCII"},  // only the part after the first "="
      {"e=3xyz", 3, "Unicode Decimal"},    {"4", 4, "Unicode Arabic"},       {"e=", 0, "ASCII"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encoding_number(c.field), c.number) << c.field;
    EXPECT_EQ(encoding_name(c.number), c.name) << c.field;
  }
  EXPECT_EQ(priority_name(1), "Low");
  EXPECT_EQ(priority_name(2), "Normal");
  EXPECT_EQ(priority_name(3), "High");
  EXPECT_EQ(priority_name(0), "Normal");
  EXPECT_EQ(priority_name(4), "Normal");

  EXPECT_EQ(authenticate_text("YES"), "Enabled");
  EXPECT_EQ(authenticate_text("YESS"), "Disabled");
  EXPECT_EQ(authenticate_text("yes"), "Disabled");
  EXPECT_EQ(authenticate_text(""), "Disabled");
  EXPECT_TRUE(authenticate_checked("YES"));
  EXPECT_TRUE(authenticate_checked("YESS"));
  EXPECT_FALSE(authenticate_checked("NO"));
  EXPECT_FALSE(authenticate_checked("YE"));
}

TEST(BroadcastTriggerRecord, MessagesAreShownInTheFormOfTheirEncoding) {
  struct Case {
    int encoding;
    std::string_view stored;
    std::string_view html;
    int characters;
  } cases[] = {
      {0, "Hello", "Hello", 5},
      {1, "caf\xe9", "caf\xe9", 4},
      {0, "<b>&'\"</textarea>", "&lt;b&gt;&amp;'\"&lt;/textarea&gt;", 17},
      {7, "<x>", "&lt;x&gt;", 3},
      {-1, "00480069", "00480069", 8},
      {2, "00480069", "48;69", 2},
      {3, "00480069", "72;105", 2},
      {4, "00480069", "&#x0048;&#x0069;", 2},
      {5, "0627", "&#x0627;", 1},
      {6, "0939", "&#x0939;", 1},
      // Stored text that is not hexadecimal never reaches the page as markup.
      {4, "<st>", "&#x;", 1},
      {2, "", "0", 1},
      {4, "", "", 0},
  };
  for (const Case& c : cases) {
    const DisplayMessage shown = display_message(c.encoding, c.stored);
    EXPECT_EQ(shown.html, c.html) << c.encoding << " " << c.stored;
    EXPECT_EQ(shown.characters, c.characters) << c.encoding << " " << c.stored;
  }
}

TEST(BroadcastTriggerRecord, PartCounts) {
  struct Case {
    int encoding;
    int characters;
    int parts;
  } cases[] = {
      {0, 0, 1},    {0, 160, 1},   {0, 161, 2},   {0, 308, 2},   {0, 309, 3},  {-3, 161, 2},
      {1, 140, 1},  {1, 141, 2},   {1, 268, 2},   {1, 269, 3},   {2, 70, 1},   {2, 71, 2},
      {2, 128, 2},  {2, 129, 3},   {6, 71, 2},    {9, 71, 2},    {0, 2147483647, 13944700},
  };
  for (const Case& c : cases)
    EXPECT_EQ(part_count(c.encoding, c.characters), c.parts) << c.encoding << " " << c.characters;
}

TEST(BroadcastTriggerRecord, GroupsAndAuthenticUsers) {
  EXPECT_EQ(target_groups("sales]|[night shift]|["), (std::vector<std::string>{"sales", "night shift"}));
  EXPECT_EQ(target_groups("sales]|[tail"), (std::vector<std::string>{"sales"}));
  EXPECT_TRUE(target_groups("").empty());

  struct Case {
    std::string_view field;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {"[null]]|[", {}},
      {"[null]", {}},
      {"Ann]|[123]|[", {{"Ann", "123"}}},
      {"Ann]|[123]|[Bob]|[+49 30]|[", {{"Ann", "123"}, {"Bob", "+49 30"}}},
      {"Ann]|[123]|[[null]]|[Bob]|[456]|[", {{"Ann", "123"}}},
      {"Ann]|[123]|[Bob]|[", {{"Ann", "123"}}},  // a name without its number ends the list
      {"Ann]|[[null]]|[", {}},
      {"Ann]|[123", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const AuthenticPair& p : authentic_pairs(c.field)) got.emplace_back(p.name, p.number);
    EXPECT_EQ(got, c.pairs) << c.field;
  }
}

}  // namespace
}  // namespace pagewright
