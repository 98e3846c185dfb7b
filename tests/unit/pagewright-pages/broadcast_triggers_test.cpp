// The broadcast trigger records and what the trigger pages make of their
// fields.
#include "pagewright/pages/sms/broadcast_triggers_records.h"

#include <gtest/gtest.h>

namespace pagewright {
namespace {

TEST(BroadcastTriggerRecord, FieldsStopAtTheFirstMissingSeparator) {
  // The seven fields each end in "^|^". The "]|[" inside two of them separates list items and this
  // split leaves it alone, so target_groups comes out as "g1]|[" with its item separator still
  // attached.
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
  // An empty field still counts as present when its separator follows: two separators give two
  // empty fields, while the empty record above gives none.
  EXPECT_EQ(trigger_record("^|^^|^").fields, (std::vector<std::string>{"", ""}));
}

TEST(BroadcastTriggerRecord, PriorityAndAuthenticateTexts) {
  EXPECT_EQ(priority_name(1), "Low");
  EXPECT_EQ(priority_name(2), "Normal");
  EXPECT_EQ(priority_name(3), "High");
  // Numbers on either side of 1 to 3 fall back to Normal.
  EXPECT_EQ(priority_name(0), "Normal");
  EXPECT_EQ(priority_name(4), "Normal");

  EXPECT_EQ(authenticate_text("YES"), "Enabled");
  EXPECT_EQ(authenticate_text("YESS"), "Disabled");
  EXPECT_EQ(authenticate_text("yes"), "Disabled");
  EXPECT_EQ(authenticate_text(""), "Disabled");
  // authenticate_text compares the whole field, while authenticate_checked is content with a
  // leading "YES". "YESS" is therefore Disabled as text but checked as a box, so one cannot stand
  // in for the other.
  EXPECT_TRUE(authenticate_checked("YES"));
  EXPECT_TRUE(authenticate_checked("YESS"));
  EXPECT_FALSE(authenticate_checked("NO"));
  EXPECT_FALSE(authenticate_checked("YE"));
}

// The field is read as name, number, name, number, each item closed by "]|[". A "[null]" in either
// position ends the list, so Bob after it is not reached, and a number without its closing
// separator does not complete a pair.
TEST(BroadcastTriggerRecord, AuthenticUsersTwoItemsAtATime) {
  struct Case {
    std::string_view field;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      // clang-format off
      {"[null]]|[", {}},
      {"[null]", {}},
      {"Ann]|[123]|[", {{"Ann", "123"}}},
      {"Ann]|[123]|[Bob]|[+49 30]|[", {{"Ann", "123"}, {"Bob", "+49 30"}}},
      {"Ann]|[123]|[[null]]|[Bob]|[456]|[", {{"Ann", "123"}}},
      {"Ann]|[123]|[Bob]|[", {{"Ann", "123"}}},  // a name without its number ends the list
      {"Ann]|[[null]]|[", {}},
      {"Ann]|[123", {}},
      // clang-format on
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const AuthenticPair& p : authentic_pairs(c.field)) got.emplace_back(p.name, p.number);
    EXPECT_EQ(got, c.pairs) << c.field;
  }
}

}  // namespace
}  // namespace pagewright
