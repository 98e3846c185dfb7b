// The SMS users page through the real pagewright: the listed users of one
// page, the Add control and its 20-user limit, the pagination bar.
#include "tests/pages/engine/page_case.h"

#include <optional>
#include <string>
#include <vector>

using namespace pagecase;

namespace {

// Builds a users file of numbered names, each field ended by ^|^. Of these fields only the first,
// the name, appears in the expected pages. A count of 0 gives an empty string.
std::string lines(int count, const std::string& prefix = "user") {
  std::string s;
  for (int i = 1; i <= count; ++i) s += prefix + std::to_string(i) + "^|^secret^|^1^|^\n";
  return s;
}

class SmsUsersPage : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    sign_in(7);
  }
  std::string users_page(const std::vector<std::string>& words) {
    return render("smsUsers.html", "[~webscript sms_users~]", words).out;
  }
};

// A case with the configured users ("/var/config/sms-users") and the listed
// ones ("/var/config/user-sms"), nullopt for a missing file.
GoldenCase users(const std::string& name, const std::optional<std::string>& configured,
                 const std::optional<std::string>& listed, const std::vector<std::string>& words) {
  return {name, {{"/var/config/sms-users", configured}, {"/var/config/user-sms", listed}}, words};
}

TEST_F(SmsUsersPage, ListsOnePageWithTheAddControlAndTheBar) {
  expect_golden_cases(
      "smsUsers.html", "[~webscript sms_users~]",
      {
          users("second page of 12", lines(19), lines(12), {"11"}),
          users("first page of 12", lines(3), lines(12), {"1"}),
          users("a single page has no bar", std::nullopt, lines(3), {"1"}),
          users("20 configured refuse Add", lines(20), lines(2), {"1"}),
          users("more than 20 refuse Add", lines(25), lines(1), {"1"}),
          users("19 configured, none listed", lines(19), "", {"1"}),
          users("20 configured, none listed", lines(20), "", {"1"}),
          users("an empty first line lists none", lines(20), "\n" + lines(3), {"1"}),
          users("no configured users file", std::nullopt, "", {"1"}),
          users("no listed users file", lines(20), std::nullopt, {"1"}),
          // An empty line ends both files: 19 + 5 configured lines count 19.
          users("empty lines end the lists", lines(19) + "\n" + lines(5), lines(2) + "\n" + lines(5, "late"), {"1"}),
          users("start beyond the list", lines(1), lines(12), {"21"}),
          // A start that is no page start: the rows take the colour of the
          // row before it, and no page is bold.
          users("start inside a page", lines(1), lines(12), {"2"}),
          users("no start index shows the first page", lines(1), lines(2), {}),
          users("only the leading digits of the start", lines(1), lines(12), {"11abc"}),
      });
}

// A line without a field keeps the name of the line before; a line is
// handled up to 1023 characters, so the separator of a longer one lies
// beyond and it keeps the name before too.
TEST_F(SmsUsersPage, NamesArePrintedHarmlessly) {
  write_file("/var/config/user-sms",
             "<b>O'Neil \"&\"</b>^|^x^|^y^|^\n"
             "</td><script>alert(1)</script>^|^x^|^\n"
             "line without a field\n"
             "caf\xc3\xa9 +49 (30) 12-34^|^\n" +
                 std::string(2000, 'n') +
                 "^|^tail^|^\n"
                 "^|^\n");
  const std::string out = users_page({"1"});
  expect_golden("hostile and long names", out);
  EXPECT_NE(out.find("delelem('\\x3cb\\x3eO\\x27Neil \\x22\\x26\\x22\\x3c/b\\x3e','1')"), std::string::npos);
  for (const char* raw : {"<b>O'Neil", "</td><script>", "\"&\""}) EXPECT_EQ(out.find(raw), std::string::npos) << raw;
}

// Files and words no page writes: the page still ends normally.
TEST_F(SmsUsersPage, MalformedFilesAndStartsEndThePageNormally) {
  std::string noise;
  unsigned seed = 777;
  for (int i = 0; i < 5000; ++i) {
    // The fixed seed gives the same 5000 bytes on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, which the generator relies on.
    seed = seed * 1103515245u + 12345u;
    noise += char(seed >> 16);
  }
  write_file("/var/config/sms-users", noise);
  // The length 6 is given because the literal holds NUL bytes; without it the string would end at
  // the first one and be empty.
  write_file("/var/config/user-sms", std::string("\0^|^\0\n", 6) + noise);
  const std::string t = tmpl("smsUsers.html", "~webscript sms_users~");
  // The starts cover zero, both ends of a 32-bit int and a number too large for one. Only the exit
  // status is checked, as the noise has no expected page.
  for (const char* start : {"1", "0", "-2147483648", "2147483647", "99999999999"})
    EXPECT_EQ(page({t, start}).status, 0) << start;
}

}  // namespace
