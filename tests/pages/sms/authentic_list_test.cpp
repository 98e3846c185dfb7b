// The authentic list pages through the real pagewright against the SMS
// server double: the list with delete check boxes and the pick list of the
// trigger form, ten users per page.
#include "tests/pages/engine/page_case.h"
#include "tests/pages/engine/page_text.h"

#include <initializer_list>
#include <optional>

using namespace pagecase;

namespace {

// One record of a result file, its skipped bytes "   ".
std::string record(const std::string& body) { return result_record(body, "   "); }

// Writes the users that users() expects: user 3 is user3 with number +49 30 1003. The two must use
// the same scheme, or the page comparisons fail.
std::string users_file(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += record("user" + n(i) + "^|^+49 30 " + n(1000 + i) + "^|^");
  return s;
}

// The doubled percent sign is meant for fill, which is why the tests pass this header through it
// even with no arguments. The pick list header differs in its last column title alone.
constexpr std::string_view delete_header =
    " <table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=table><tr bgcolor=#eff3f8>"
    "<td valign=\"top\" class=\"tablehdng\">Users</td><td valign=\"top\" class=\"tablehdng\">Number</td>"
    "<td class=\"tablehdng\">Delete</td></tr>";
constexpr std::string_view select_header =
    " <table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=table><tr bgcolor=#eff3f8>"
    "<td valign=\"top\" class=\"tablehdng\">Users</td><td valign=\"top\" class=\"tablehdng\">Number</td>"
    "<td class=\"tablehdng\">Select</td></tr>";
constexpr std::string_view name_field = "<input type=hidden name=\"usrnm%d\" id=\"usrnm%d\" value=\"%s\">";
constexpr std::string_view number_field = "<input type=hidden name=\"phno%d\" id=\"phno%d\" value=\"%s\">";
constexpr std::string_view user_row =
    "<td class=celltop>%s</td><td class=celltop>%s</td><td class=celltop>"
    "<input type=checkbox name=list id=list%d></td>";
// Counts the rows on this page, unlike no_usrs below, which counts the users in the whole file.
// For 23 users begun at 21 the two are 3 and 23.
constexpr std::string_view users_shown_field =
    "<input type=hidden name=\"noofusers\" id=\"noofusers\" value=\"%d\">";
constexpr std::string_view users_in_file_field = "<input type=hidden name=no_usrs id=no_usrs value=\"%d\">";
constexpr std::string_view empty_list_bar =
    "<tr><td colspan=4 align=left><table width=98%% cellspacing=0 cellpadding=3 class=tableborder border=0><tr>"
    "<td align=left width=58%% class=bdtext nowrap>Authentic List</td><td align=right width=40%%> <input "
    "type=button value=Add class=button "
    "onclick=\"window.open('viewPhAuthusrs.html?%d&[null]&1','windw','height=450,width=450,scrollbars=yes,history=no,resizable=1');\">"
    "</td></tr></table></td></tr></table>";
// Holds the number that would follow the last row shown: 21 after rows 11 to 20, and the start
// itself when no row is shown.
constexpr std::string_view next_element_field =
    "<input type=hidden name=no_elements id=no_elements value=\"%d\">";
constexpr std::string_view start_field =
    "<input type=\"hidden\" name=\"strtcount\" id=\"strtcount\" value=\"%d\">\n";
constexpr std::string_view script_open = "</td></tr> <script language=\"JavaScript\">";
// Opens the browser's choice between the two sets of controls that follow. It tests the rows shown
// on this page, so a last page with a single user has no Select All even when the file holds more.
constexpr std::string_view one_row_condition =
    "if((document.getElementById(\"noofusers\").value==0) || (document.getElementById(\"noofusers\").value==1))";
// Starts with the brace of the if branch, and the next piece closes it and opens the else branch,
// so their order is fixed. The backslash before the inner quotes has to reach the page, because
// the markup stands inside a quoted script string.
constexpr std::string_view delete_controls_one =
    "{ document.write(\"<tr><td class=celldown colspan=3 align=left>"
    "<table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input type=button "
    "class=button value=Add "
    "onclick=\\\"window.open('viewPhAuthusrs.html?%d&[null]&1','windw','height=450,width=450,scrollbars=yes, "
    "history=no,resizable=1');\\\">&nbsp;&nbsp;</td><td align=right>&nbsp;&nbsp;"
    "<input type=button value='Delete'  class=button onclick='delelem();'>&nbsp;</td></tr>\");";
// The window options here have no space after scrollbars=yes, while the branch for one row has
// one. The tests compare exact text, so the two spellings have to stay different.
constexpr std::string_view delete_controls_many =
    "\n}  else  {  document.write(\"<tr><td class=celldown colspan=3 align=left>"
    "<table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input type=button "
    "class=button value=Add "
    "onclick=\\\"window.open('viewPhAuthusrs.html?%d&[null]&1','windw','height=450,width=450,scrollbars=yes,history=no,resizable=1');\\\">&nbsp;&nbsp;"
    "</td><td align=right>&nbsp;&nbsp;Select All "
    "<input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;"
    "<input type=button value='Delete'  class=button onclick='delelem();'>&nbsp;</td></tr>\");";
// Ends the else branch and the script, then closes the table. It has no percent signs and is
// appended without fill.
constexpr std::string_view script_close = "\n} </script></table></td></tr></table>";
constexpr std::string_view empty_pick_list =
    "<tr><td colspan=4 align=left><p class=bdtext align=center><b>Authentic List is Empty.</b><br>"
    "<input type=button class=button value=Close onclick='self.close();'></p></td></tr></table>";
constexpr std::string_view pick_controls_one =
    "{\t document.write(\"<tr><td colspan=4 align=right class=celldown>&nbsp;&nbsp;"
    "<input type=button value=Add class=button onclick='post_value();'>&nbsp;</td></tr>\");";
// The pick list keeps the end of its first branch in a piece of its own, where the delete list has
// it at the head of the second branch.
constexpr std::string_view pick_controls_else = "}\n\t else \n\t{";
constexpr std::string_view pick_controls_many =
    "\n document.write(\"<tr><td colspan=4 align=right class=celldown>Select All"
    "<input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;"
    "<input type=button value='Add' class=button onclick='post_value();'>&nbsp;</td></tr>\");";
constexpr std::string_view close_button =
    "<br><p align=right><input type=button class=button value=Close onclick='self.close();'></p>";

// Odd rows are grey and even rows white, counted from the user's number and not from the position
// on the page. Row 11 is grey, and so is the first row of a page begun at 5.
std::string colour(int row) { return row % 2 == 1 ? "<tr bgcolor=\"#EEEEEE\">\n" : "<tr bgcolor=\"#FFFFFF\">\n"; }

// Takes name and number twice because the two places escape differently: the hidden fields are
// attributes, where quote marks are escaped, while the cells keep them. The hidden fields come
// before the row opening.
std::string user(int number, const std::string& attr_name, const std::string& attr_number,
                 const std::string& html_name, const std::string& html_number) {
  const std::string k = n(number);
  return fill(name_field, {k, k, attr_name}) + fill(number_field, {k, k, attr_number}) + colour(number) +
         fill(user_row, {html_name, html_number, k}) + "</tr>";
}
// Shorthand for values that read the same in both places, which holds when they contain no
// character needing an escape.
std::string user(int number, const std::string& name, const std::string& phone) {
  return user(number, name, phone, name, phone);
}
// Both ends are included. With to one less than from the result is empty, which the case of a
// start beyond the list relies on.
std::string users(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += user(i, "user" + n(i), "+49 30 " + n(1000 + i));
  return s;
}

// The ten-step bar of page_name for user 7.
std::string bar(const std::string& page_name, int total, int start) {
  // Rounds up, so 23 users need 3 pages and 10 users just 1. With one page or none there is no
  // bar.
  const int pages = (total + 9) / 10;
  if (pages <= 1) return "";
  std::string s =
      "\n<tr><td align=center><table cellspacing=3 cellpadding=0 border=0 width=50% align=center "
      "class=bdtext><tr><td align=right><b>Pages:</b>&nbsp;</td><td align=left>&nbsp;";
  // Shows at most ten page numbers, however many pages there are.
  for (int p = 1; p <= pages && p <= 10; ++p) {
    const int t = 10 * (p - 1) + 1;
    // Page p starts at 10 * (p - 1) + 1, so start 11 marks page 2 in bold. A start inside a page,
    // such as 5, equals none of these and leaves all the pages as links.
    if (t == start) s += "<b><font color=\"#003466\">" + n(p) + "</font></b>&nbsp;&nbsp;";
    else
      s += "<a href=\"" + page_name + "?7&" + n(t) + "\"><font color=\"#336799\"><b><u>" + n(p) +
           "</u></b></font></a>&nbsp;&nbsp;";
  }
  return s + "</td></tr></table></td></tr>";
}

// Both lists share this part, from the three counters up to the script's condition. The next
// element is start plus shown: 11 and 10 give 21.
std::string counts(int start, int shown) {
  return fill(next_element_field, {n(start + shown)}) + fill(users_shown_field, {n(shown)}) +
         fill(start_field, {n(start)}) + std::string(script_open) + "\n" + std::string(one_row_condition) + "\n";
}

// The list of trigAuthlist.html after its rows.
std::string delete_list_tail(int start, int shown, int total) {
  // The id 7 goes into both Add buttons and comes from the user_id file written by the fixture.
  // The page bar follows the finished table.
  return counts(start, shown) + fill(delete_controls_one, {"7"}) + fill(delete_controls_many, {"7"}) +
         std::string(script_close) + fill(users_in_file_field, {n(total)}) + bar("trigAuthlist.html", total, start);
}

// The pick list of viewAuthlist.html after its rows.
std::string pick_list_tail(int start, int shown, int total) {
  // Has the shape of the delete list's tail but no user id in its controls, and it adds a Close
  // button after the page bar.
  return counts(start, shown) + std::string(pick_controls_one) + "\n" + std::string(pick_controls_else) +
         std::string(pick_controls_many) + "\n" + std::string(script_close) +
         fill(users_in_file_field, {n(total)}) + bar("viewAuthlist.html", total, start) + std::string(close_button);
}

// Gives the tests a logged user 7 and an SMS server that accepts the list request. The reply is a
// bare OK, so the users come from a fixed file that each test writes before rendering.
class AuthenticListPages : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    write_file("/var/run/user_id", "id=7\n");
    start_sms_server({{"get-sms trigger auth-list", "OK"}});
  }
  std::string list(const std::vector<std::string>& words) { return render("trigAuthlist.html", "auth_users_list", words); }
  std::string pick(const std::vector<std::string>& words) { return render("viewAuthlist.html", "pop_auth_list", words); }

 private:
  std::string render(const std::string& name, const std::string& keyword, const std::vector<std::string>& words) {
    // The template comes first and the words follow as the page's arguments. An empty list of
    // words therefore tests a page called without a start.
    std::vector<std::string> argv = {tmpl(name, "[~webscript " + keyword + "~]")};
    argv.insert(argv.end(), words.begin(), words.end());
    return page(argv).out;
  }
};

TEST_F(AuthenticListPages, ShowTenUsersPerPage) {
  struct Case {
    const char* what;
    int in_file;
    std::vector<std::string> words;
    int start;  // as the page takes it
    // Both are inclusive, so the rows shown are last - first + 1. For a start of 11 in a list of
    // 3, last is set to 10 to make that 0.
    int first, last;
  } cases[] = {
      {"23 users from 11", 23, {"11"}, 11, 11, 20},
      {"23 users from 21", 23, {"21"}, 21, 21, 23},
      {"23 users from 1", 23, {"1"}, 1, 1, 10},
      {"start 0 is 1", 23, {"0"}, 1, 1, 10},
      {"a start without digits is 1", 23, {"x"}, 1, 1, 10},
      {"no start is 1", 23, {}, 1, 1, 10},
      {"a single user", 1, {"1"}, 1, 1, 1},
      {"start beyond the list", 3, {"11"}, 11, 11, 10},
      {"start inside a page", 23, {"5"}, 5, 5, 14},
  };
  for (const Case& c : cases) {
    write_file("/var/config/authenticate_list_tmp", users_file(c.in_file));
    const int shown = c.last - c.first + 1;
    EXPECT_EQ(list(c.words), "[" + fill(delete_header, {}) + users(c.first, c.last) +
                                 delete_list_tail(c.start, shown, c.in_file) + "]")
        << c.what;
    EXPECT_EQ(pick(c.words), "[" + fill(select_header, {}) + users(c.first, c.last) +
                                 pick_list_tail(c.start, shown, c.in_file) + "]")
        << c.what;
  }
  // Both pages are rendered for each case, which makes 18 requests for the 9 cases. All of them
  // are the same: the start is not sent, so the page itself cuts out the ten rows.
  EXPECT_EQ(sms_requests(),
            std::vector<std::string>(2 * std::size(cases), "get-sms trigger auth-list^|^"));
}

TEST_F(AuthenticListPages, EmptyListShowsItsBar) {
  write_file("/var/config/authenticate_list_tmp", "");
  // An existing but empty file still prints these two counters, both 0. There is no header, start
  // field or script, just the message or bar of the page in question.
  const std::string zero_counts = fill(users_shown_field, {"0"}) + fill(users_in_file_field, {"0"});
  EXPECT_EQ(list({"1"}), "[" + zero_counts + fill(empty_list_bar, {"7"}) + "]");
  EXPECT_EQ(pick({"1"}), "[" + zero_counts + std::string(empty_pick_list) + "]");
}

TEST_F(AuthenticListPages, NothingWithoutTheList) {
  write_file("/var/config/authenticate_list_tmp", users_file(3));
  // The user file is in place throughout this loop, so the empty output must come from the reply.
  // A list left on disk may not be shown after a failed request.
  for (const char* reply : {"ERROR", "auth-list ERROR 5", "@silent"}) {
    servicestest::write_replies({{"get-sms trigger auth-list", reply}});
    EXPECT_EQ(list({"1"}), "[]") << reply;
    EXPECT_EQ(pick({"1"}), "[]") << reply;
  }
  // Goes back to a good reply before the file is removed, so that the missing file is the one
  // remaining cause of the empty output.
  servicestest::write_replies({{"get-sms trigger auth-list", "OK"}});
  ::unlink("/var/config/authenticate_list_tmp");
  EXPECT_EQ(list({"1"}), "[]");
  EXPECT_EQ(pick({"1"}), "[]");
}

TEST_F(AuthenticListPages, UsersArePrintedHarmlessly) {
  const std::string long_name(60, 'L');
  write_file("/var/config/authenticate_list_tmp",
             record("\"><script>alert('x')</script>^|^+1 (555) 010-99^|^") + record("O'Neil & Sons^|^") +
                 record(long_name + "^|^" + std::string(70, '9') + "^|^") + record("no fields"));
  // The file holds 60 and 70 characters, and 51 of each are to be printed. The last record has no
  // separator, so it repeats both cut values, yet it still counts as the fourth user.
  const std::string cut_name(51, 'L'), cut_number(51, '9');
  EXPECT_EQ(list({"1"}),
            "[" + fill(delete_header, {}) +
                user(1, "&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;", "+1 (555) 010-99",
                     "\"&gt;&lt;script&gt;alert('x')&lt;/script&gt;", "+1 (555) 010-99") +
                // A missing field keeps the record before.
                user(2, "O&#39;Neil &amp; Sons", "+1 (555) 010-99", "O'Neil &amp; Sons", "+1 (555) 010-99") +
                // Names and numbers are handled up to 51 characters.
                user(3, cut_name, cut_number) + user(4, cut_name, cut_number) + delete_list_tail(1, 4, 4) + "]");
}

}  // namespace

namespace {

TEST_F(AuthenticListPages, MalformedFilesAndStartsEndThePageNormally) {
  std::string noise;
  unsigned seed = 4242;
  for (int i = 0; i < 4000; ++i) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps around by definition, and the byte is taken from bit 16 upwards because the
    // low bits of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    noise += char(seed >> 16);
  }
  for (const std::string& f : {noise, "7   " + noise, record(std::string(700, 'x') + "^|^") + "88888888---"}) {
    write_file("/var/config/authenticate_list_tmp", f);
    // Besides a normal start, these are the limits of a 32-bit int, where adding the page size to
    // the upper one would overflow.
    for (const char* start : {"1", "-2147483648", "2147483647"}) {
      // Checks the exit status alone, since no particular output is expected from such files. A
      // crash or an error exit would show up here.
      EXPECT_EQ(page({tmpl("trigAuthlist.html", "~webscript auth_users_list~"), start}).status, 0) << start;
      EXPECT_EQ(page({tmpl("viewAuthlist.html", "~webscript pop_auth_list~"), start}).status, 0) << start;
    }
  }
}

}  // namespace
