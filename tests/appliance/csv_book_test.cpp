// The address book's CSV export: fields read and written back, and every
// field a spreadsheet would run as a formula neutralised.
#include "bench/web-front/csv_book.h"

#include <gtest/gtest.h>

namespace {

using namespace web_front;

TEST(CsvBook, FormulaFieldsAreNeutralisedNumbersAreNot) {
  struct Case {
    const char* field;
    const char* exported;
  };
  for (const Case c :
       {Case{"+4917012345", "+4917012345"}, Case{"+SUM(A1)", "'+SUM(A1)"}, Case{"+", "'+"}, Case{"=1+1", "'=1+1"},
        Case{"-2", "'-2"}, Case{"@cmd", "'@cmd"}, Case{"Ann", "Ann"}, Case{"", ""}, Case{"a=b", "a=b"}})
    EXPECT_EQ(neutralised(c.field), c.exported) << c.field;
}

TEST(CsvBook, ExportKeepsQuotedFieldsAndLineEndsInThem) {
  const std::string in = "Ann,+491,friend\n\"=HYPERLINK(\"\"x\"\")\",+492,\"two\nlines, one field\"\n\"unclosed,+493,x";
  EXPECT_EQ(neutralised_export(in), "Ann,+491,friend\r\n\"'=HYPERLINK(\"\"x\"\")\",+492,\"two\nlines, one field\"\r\n");
  EXPECT_EQ(csv_fields("a,\"b,c\",").value(), (std::vector<std::string>{"a", "b,c", ""}));
  EXPECT_FALSE(csv_fields("\"a"));
}

}  // namespace
