// The SMS users page through the real pagewright: the listed users of one
// page, the Add control and its 20-user limit, the pagination bar.
#include "tests/pages/engine/page_case.h"

#include <optional>

using namespace pagecase;

namespace {

constexpr const char* white_row = "<tr bgcolor=\"#FFFFFF\">\n";
constexpr const char* grey_row = "<tr bgcolor=\"#EEEEEE\">\n";

// The header opens a table that add_row or add_row_refused closes, so an expected list is always
// header, the rows and one of those two.
const std::string header =
    "<table cellspacing=0 cellpadding=3 border=0 width=98% align=left class=table><tr bgcolor=#eff3f8>"
    "<td class=tablehdng>User Name</td><td class=tablehdng>Delete</td></tr>";
const std::string add_row =
    "<tr><td colspan=4 align=left class=celldown><input type=button value=Add "
    "onClick=javascript:window.location.href='smsAdduser.html?7' class=button></td></tr></table>";
// The refusal keeps the button but replaces the page change with an alert. Output is compared byte
// for byte, so the different attribute order, class before a quoted onclick, matters here.
const std::string add_row_refused =
    "<tr><td colspan=4 align=left class=celldown><input type=button value=Add class=button "
    "onclick=\"javascript:alert('Maximum Configurable SMS Users(20) is reached');\"></td></tr></table>";
// With no user to list, the page prints this small table alone, in place of the header, the rows
// and add_row.
const std::string users_bar =
    "<table cellspacing=0 cellpadding=3 border=0 width=98% align=left class=tableborder><tr><td align=left "
    "class=bdtext>Users</td><td align=right><input type=button value=Add "
    "onClick=javascript:window.location.href='smsAdduser.html?7' class=button></td></tr></table>";
const std::string users_bar_refused =
    "<table cellspacing=0 cellpadding=3 border=0 width=98% align=left class=tableborder><tr><td align=left "
    "class=bdtext>Users</td><td align=right><input type=button value=Add class=button "
    "onclick=\"javascript:alert('Maximum Configurable SMS Users(20) is reached');\"></td></tr></table>";

// The name is passed twice because it is escaped in two ways: as HTML in the cell and as a script
// string in the delelem call. The number i is the position on the shown page, counted from 1, so
// user11 at the top of the second page gets the id list1.
std::string row(const std::string& colour, const std::string& html_name, const std::string& js_name, int i) {
  const std::string n = std::to_string(i);
  return colour + "<td class=celltop valign=\"top\">" + html_name +
         "</td><td class=celltop><input type=checkbox name=list id=list" + n + " onclick=\"delelem('" + js_name +
         "','" + n + "');\"></td></tr>";
}
// Shorthand for a white row whose name reads the same in both escapings.
std::string row(const std::string& name, int i) { return row(white_row, name, name, i); }

// The ten-step bar of smsUsers.html for user 7: pages 1 to pages, bold
// where the page starts at start.
std::string bar(int pages, int start) {
  std::string s =
      "\n<tr><td align=center><table cellspacing=3 cellpadding=0 border=0 width=50% align=center "
      "class=bdtext><tr><td align=right><b>Pages:</b>&nbsp;</td><td align=left>&nbsp;";
  for (int p = 1; p <= pages; ++p) {
    // A page holds ten users, so page 2 starts at 10 * (2 - 1) + 1 = 11.
    const int t = 10 * (p - 1) + 1;
    // A start that is no page's first index, such as 21 with two pages, matches nothing here and
    // leaves each page number a link.
    if (t == start)
      s += "<b><font color=\"#003466\">" + std::to_string(p) + "</font></b>&nbsp;&nbsp;";
    else
      s += "<a href=\"smsUsers.html?7&" + std::to_string(t) + "\"><font color=\"#336799\"><b><u>" +
           std::to_string(p) + "</u></b></font></a>&nbsp;&nbsp;";
  }
  return s + "</td></tr></table></td></tr>";
}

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
    // This 7 returns after the question mark in the links of the Add button and of the bar, so the
    // expected texts above depend on it.
    write_file("/var/run/user_id", "id=7\n");
  }
  std::string users_page(const std::vector<std::string>& words) {
    // The brackets around the directive mark where its output begins and ends, so a directive that
    // prints nothing shows as [].
    std::vector<std::string> argv = {tmpl("smsUsers.html", "[~webscript sms_users~]")};
    argv.insert(argv.end(), words.begin(), words.end());
    return page(argv).out;
  }
};

// Each case sets up the two files, loads the page once and compares the whole output. The
// configured file decides whether Add is refused; the listed file supplies the rows and the number
// of pages.
TEST_F(SmsUsersPage, ListsOnePageWithTheAddControlAndTheBar) {
  struct Case {
    const char* what;
    std::optional<std::string> configured;  // "/var/config/sms-users"; nullopt: missing
    std::optional<std::string> listed;      // "/var/config/user-sms"; nullopt: missing
    std::vector<std::string> words;
    std::string page;
  } cases[] = {
      {"second page of 12", lines(19), lines(12), {"11"},
       header + row("user11", 1) + row("user12", 2) + add_row + bar(2, 11)},
      {"first page of 12", lines(3), lines(12), {"1"},
       [] {
         std::string s = header;
         for (int i = 1; i <= 10; ++i) s += row("user" + std::to_string(i), i);
         return s + add_row + bar(2, 1);
       }()},
      {"a single page has no bar", std::nullopt, lines(3), {"1"},
       header + row("user1", 1) + row("user2", 2) + row("user3", 3) + add_row},
      {"20 configured refuse Add", lines(20), lines(2), {"1"},
       header + row("user1", 1) + row("user2", 2) + add_row_refused},
      {"more than 20 refuse Add", lines(25), lines(1), {"1"}, header + row("user1", 1) + add_row_refused},
      {"19 configured, none listed", lines(19), "", {"1"}, users_bar},
      {"20 configured, none listed", lines(20), "", {"1"}, users_bar_refused},
      {"an empty first line lists none", lines(20), "\n" + lines(3), {"1"}, users_bar_refused},
      {"no configured users file", std::nullopt, "", {"1"}, users_bar},
      {"no listed users file", lines(20), std::nullopt, {"1"}, ""},
      // An empty line ends both files: 19 + 5 configured lines count 19.
      {"empty lines end the lists", lines(19) + "\n" + lines(5), lines(2) + "\n" + lines(5, "late"), {"1"},
       header + row("user1", 1) + row("user2", 2) + add_row},
      {"start beyond the list", lines(1), lines(12), {"21"}, header + add_row + bar(2, 21)},
      // A start that is no page start: the rows take the colour of the row
      // before it, and no page is bold.
      {"start inside a page", lines(1), lines(12), {"2"},
       [] {
         std::string s = header;
         // A start of 2 still fills ten rows, user2 to user11, but their ids run from 1 to 10,
         // hence i - 1.
         for (int i = 2; i <= 11; ++i) s += row(grey_row, "user" + std::to_string(i), "user" + std::to_string(i), i - 1);
         return s + add_row + bar(2, 2);
       }()},
      {"no start index shows the first page", lines(1), lines(2), {},
       header + row("user1", 1) + row("user2", 2) + add_row},
      {"only the leading digits of the start", lines(1), lines(12), {"11abc"},
       header + row("user11", 1) + row("user12", 2) + add_row + bar(2, 11)},
  };
  // The cases share the same two paths, so both files are removed first. Without that, a nullopt
  // case would read what the case before it left behind.
  for (const Case& c : cases) {
    ::unlink("/var/config/sms-users");
    ::unlink("/var/config/user-sms");
    if (c.configured) write_file("/var/config/sms-users", *c.configured);
    if (c.listed) write_file("/var/config/user-sms", *c.listed);
    EXPECT_EQ(users_page(c.words), "[" + c.page + "]") << c.what;
  }
}

TEST_F(SmsUsersPage, NamesArePrintedHarmlessly) {
  // No configured users file exists here, so Add stays available. The last line has an empty first
  // field and still gets a row, with an empty name.
  write_file("/var/config/user-sms",
             "<b>O'Neil \"&\"</b>^|^x^|^y^|^\n"
             "</td><script>alert(1)</script>^|^x^|^\n"
             "line without a field\n"
             "caf\xc3\xa9 +49 (30) 12-34^|^\n"
             + std::string(2000, 'n') + "^|^tail^|^\n"
             "^|^\n");
  // In the cell the ampersand and angle brackets become entities while quotes stay as they are. In
  // the script string both kinds of quote, the ampersand and the angle brackets become \x codes,
  // so a name cannot end the string or the tag.
  EXPECT_EQ(users_page({"1"}),
            "[" + header +
                row(white_row, "&lt;b&gt;O'Neil \"&amp;\"&lt;/b&gt;",
                    "\\x3cb\\x3eO\\x27Neil \\x22\\x26\\x22\\x3c/b\\x3e", 1) +
                row(white_row, "&lt;/td&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
                    "\\x3c/td\\x3e\\x3cscript\\x3ealert(1)\\x3c/script\\x3e", 2) +
                // A line without a field keeps the name of the line before.
                row(white_row, "&lt;/td&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
                    "\\x3c/td\\x3e\\x3cscript\\x3ealert(1)\\x3c/script\\x3e", 3) +
                row("caf\xc3\xa9 +49 (30) 12-34", 4) +
                // A line is handled up to 1023 characters: the separator of the
                // long line lies beyond, so it keeps the name before too.
                row("caf\xc3\xa9 +49 (30) 12-34", 5) + row("", 6) + add_row + "]");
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
