// The address book's CSV import: the file's lines, each line's entry or
// reason, the SMS server's answers, and the preview the page generator reads.
#include "bench/web-front/csv_import_rules.h"

#include <gtest/gtest.h>

namespace web_front {
namespace {

TEST(CsvImport, LinesKeepTheirNumbersAndLoseTheirEnds) {
  const auto lines = import_lines("Ann,+491\r\n\nBob,+492,x\nCy,3");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].number, 1u);
  EXPECT_EQ(lines[0].text, "Ann,+491");
  EXPECT_EQ(lines[1].number, 3u);
  EXPECT_EQ(lines[2].number, 4u);
  EXPECT_EQ(lines[2].text, "Cy,3");  // the last line keeps its last character
  EXPECT_TRUE(import_lines("").empty());
}

TEST(CsvImport, EachLineIsTakenOrRefusedForItsReason) {
  // One character past a limit must be refused, while a name of exactly max_entry_name is taken:
  // the name's limit is inclusive.
  const std::string long_name(max_entry_name + 1, 'n');
  const std::string longest_name(max_entry_name, 'n');
  const std::string long_description(max_entry_description + 1, 'd');
  const struct {
    std::string line;
    Refusal refusal;
  } cases[] = {
      // clang-format off
      {"Ann,+491,friend", Refusal::none},
      {"Ann,491", Refusal::none},
      {"\"Smith, Ann\",+491,\"says \"\"hi\"\"\"", Refusal::none},
      {longest_name + ",+491", Refusal::none},
      {long_name + ",+491", Refusal::name_too_long},
      {"Ann,+491," + long_description, Refusal::description_too_long},
      {"Ann,49+1", Refusal::bad_number},
      {"Ann,", Refusal::bad_number},
      {"Ann,+49 1", Refusal::bad_number},
      {"Ann,++491", Refusal::bad_number},
      {",+491", Refusal::missing_name},
      {"Ann", Refusal::wrong_field_count},
      {"Ann,+491,a,b", Refusal::wrong_field_count},
      {"\"Ann,+491", Refusal::unreadable},
      {"An^|^n,+491", Refusal::separator_in_field},
      {"Ann,+491,a]|[b", Refusal::separator_in_field},
      // clang-format on
  };
  // The field count and the number are judged apart: "Ann," has two fields, the second empty, and
  // so gives bad_number, while "Ann" has one field and gives wrong_field_count.
  for (const auto& c : cases) EXPECT_EQ(checked_line(c.line).refusal, c.refusal) << c.line;
  const auto quoted = checked_line("\"Smith, Ann\",+491,\"says \"\"hi\"\"\"");
  EXPECT_EQ(quoted.entry.name, "Smith, Ann");
  EXPECT_EQ(quoted.entry.description, "says \"hi\"");
  // The request joins the fields with ^|^, so a field holding that text would shift the ones after
  // it; checked_line refuses such a line before it gets here. The comma and the quotes need no
  // escaping in this form.
  EXPECT_EQ(add_request(quoted.entry), "add-sms phone_book Smith, Ann^|^+491^|^says \"hi\"^|^");
}

TEST(CsvImport, TheServersAnswersReadAsReasons) {
  EXPECT_EQ(refusal_of_answer("OK"), Refusal::none);
  EXPECT_EQ(refusal_of_answer("ERROR: the number is in the book already"), Refusal::duplicate);
  EXPECT_EQ(refusal_of_answer("ERROR: not a phone number"), Refusal::bad_number);
  EXPECT_EQ(refusal_of_answer("ERROR: disk full"), Refusal::server_refused);
  // The whole answer has to be OK; a text that merely starts with it counts as a refusal.
  EXPECT_EQ(refusal_of_answer("OKAY"), Refusal::server_refused);
  EXPECT_EQ(refusal_text(Refusal::duplicate), "the number is in the book already");
  EXPECT_EQ(book_total_of("20000"), 20000u);
  EXPECT_EQ(book_total_of("0"), 0u);
  // An unusable answer gives nullopt, which keeps it apart from an empty book, whose total is 0.
  // Text after the digits spoils the number too.
  EXPECT_EQ(book_total_of("ERROR: unknown kind"), std::nullopt);
  EXPECT_EQ(book_total_of(""), std::nullopt);
  EXPECT_EQ(book_total_of("12 x"), std::nullopt);
}

TEST(CsvImport, PreviewFieldsCannotLeaveTheScriptsString) {
  EXPECT_EQ(preview_field("Ann Lee +491 a@b.c"), "Ann Lee +491 a@b.c");
  EXPECT_EQ(preview_field("\"x\\</script>,&'"), "%22x%5C%3C/script%3E%2C%26%27");
  // A byte above 0x7f must come out as its own two hex digits, whether or not char is signed.
  EXPECT_EQ(preview_field("\xe9"), "%E9");
  // The generator takes 99 characters a field; a %XX is never cut.
  EXPECT_EQ(preview_field(std::string(120, 'a')).size(), 99u);
  EXPECT_EQ(
      preview_field("a" + std::string(40, ',')), "a" + [] {
        // The leading letter and 32 escapes make 1 + 32 * 3 = 97 characters. A 33rd would make
        // 100, over the 99, so it is left out whole.
        std::string s;
        for (int k = 0; k < 32; ++k) s += "%2C";
        return s;
      }());
}

TEST(CsvImport, ThePreviewShowsTheFirstLinesWithTheirReasons) {
  const auto lines = import_lines("Ann,+491,\"a, b\"\nBob,x\nCy,+493\n");
  // The limit of 2 leaves Cy out. The comma inside the quoted description becomes %2C, so commas
  // in a preview line only separate its four fields; the last is the reason, empty for a line that
  // is taken.
  EXPECT_EQ(preview_file(lines, 2), "Ann,+491,a%2C b,\nBob,x,,not a phone number\n");
  // Bob's bad number does not spoil the format; a wrong field count or an unclosed quote, as
  // below, does.
  EXPECT_TRUE(import_format_ok(lines));
  EXPECT_FALSE(import_format_ok(import_lines("Ann,+491\nBob\n")));
  EXPECT_FALSE(import_format_ok(import_lines("\"Ann,+491\n")));
}

}  // namespace
}  // namespace web_front
