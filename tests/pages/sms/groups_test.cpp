// Group pages through the real pagewright against the SMS server double:
// the group list, the group pick list and the member page.
#include "tests/pages/engine/page_case.h"
#include "tests/pages/engine/page_text.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace pagecase;

namespace {

// The member result file: length-prefixed records.
std::string rec(const std::string& body) { return result_record(body, "\x01\x02\x03"); }
// The third field is a fixed "note". It does not appear in the rows the tests expect.
std::string member(const std::string& name, const std::string& number) {
  return rec(name + "^|^" + number + "^|^" + "note^|^");
}
// In the member file the total is a record like the members, while the group listing has it as a
// plain line.
std::string member_total(int count) { return rec("MAX_ELEMENTS=" + std::to_string(count)); }
// The number goes with the name: Member11 has 2011. A later page can thus be built by starting at
// 11.
std::string members(int first, int count) {
  std::string out;
  for (int i = first; i < first + count; ++i) out += member("Member" + n(i), n(2000 + i));
  return out;
}

// The group listing: one name per line, then the total line.
std::string group_lines(int first, int count) {
  std::string out;
  for (int i = first; i < first + count; ++i) out += "Group" + n(i) + "\n";
  return out;
}
std::string group_total(int count) { return "MAX_ELEMENTS=" + std::to_string(count) + "\n"; }

const std::string grey = "<tr bgcolor=\"#EEEEEE\">\n";
const std::string white = "<tr bgcolor=\"#FFFFFF\">\n";
// Odd rows are grey. Row -1 is white as well, because -1 % 2 is -1 in C++; the second page test
// relies on that for its first row.
std::string colour(int row) { return row % 2 == 1 ? grey : white; }

// Has to agree with the id that SetUp writes to /var/run/user_id.
constexpr int uid = 7;
// The two paths differ by a single letter. The pages learn them from the server's reply, so a test
// must write the same file that it names in serve.
constexpr const char* groups_file = "/var/run/sms_groups_result";
constexpr const char* members_file = "/var/run/sms_group_result";

// --- Group list ----------------------------------------------------------------

const std::string list_header = " <table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=table><tr bgcolor=#eff3f8><td class=tablehdng>Name</td><td class=tablehdng>Edit/View</td><td class=tablehdng>Delete</td></tr>";
// The name goes in three times, each time escaped for its place: cell text, script string and
// value attribute. The two numbers are the row id.
const std::string list_row = "<td class=celltop> %s </td><td class=celltop><input type=radio id=rd%d onclick=\"editgrp('%s');\"></td><td class=celltop><input type=checkbox name=list  id=list%d value=\"%s\">";
// Printed instead of the table when the listing has no groups; it offers just the Create button.
const std::string groups_bar = "<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=tableborder><tr><td align=left class=bdtext>Groups</td><td align=right><input type=button value=Create class=button onclick=\"javascript:window.location.href='smsAddgrp.html?%d'\">&nbsp;</td></tr></table>";
// The group list and the member page put the number of rows here. The pick list puts in one more
// than its rows.
const std::string no_elements = "<input type=\"hidden\" name=\"no_elements\" id=\"no_elements\" value=\"%d\">";
// This ends in the middle of a script: the condition is followed by the two branches from
// create_works or create_warns, and list_end closes the second one.
const std::string list_script = "<script language=\"JavaScript\">\n" "if((document.getElementById(\"no_elements\").value==2) || (document.getElementById(\"no_elements\").value==1))" "\n";
// Both branches draw the Create and Delete buttons, and the second adds Select All. The user id is
// needed once in each, hence two placeholders.
const std::string create_works = " { \n document.write(\"<tr><td colspan=3 align=right class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td align=left><input type=button value=Create class=button onclick=\\\"javascript:window.location.href='smsAddgrp.html?%d'\\\"></td><td align=right><input type=button value=Delete class=button onclick='delfrm();'>&nbsp;</td></tr></table></td></tr>\");\n } " "\n  else  {  document.write(\"<tr><td colspan=3 align=right class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td align=left><input type=button value=Create class=button onclick=\\\"javascript:window.location.href='smsAddgrp.html?%d'\\\"></td><td align=right>Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delfrm();'>&nbsp;</td></tr></table></td></tr>\");";
// There is no placeholder here, but the doubled percent signs still have to go through fill.
const std::string create_warns = " { \n document.write(\"<tr><td colspan=3 align=right class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td align=left><input type=button value=Create class=button onclick=\\\"javascript:alert('Maximum Configurable Groups is reached.')\\\"></td><td align=right><input type=button value=Delete class=button onclick='delfrm();'>&nbsp;</td></tr></table></td></tr>\");\n } " "\n  else  {  document.write(\"<tr><td colspan=3 align=right class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td align=left><input type=button value=Create class=button onclick=\\\"javascript:alert('Maximum Configurable Groups is reached.')\\\"></td><td align=right>Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delfrm();'>&nbsp;</td></tr></table></td></tr>\");";
const std::string list_end = "} </script></table>";

// --- Group pick list -------------------------------------------------------------

const std::string display_header = "<tr bgcolor=#eff3f8><td class=tablehdng>No.</td><td class=tablehdng>Name</td></tr>";
// Unlike the group list, this has no script string, so two forms of the name are enough: text and
// attribute.
const std::string display_row = "<td class=celltop> %s</td><td class=celltop><input type=checkbox name=list value=\"%s\" id=list%d></td>";
const std::string no_groups = "<tr><td><p align=center class=bdtext><b>No groups present.</b><br><input type=button class=button value=Close onclick='self.close();'></p></td></tr>";
const std::string no_pgelements = "<input type=\"hidden\" name=\"no_pgelements\" id=\"no_pgelements\" value=\"%d\">";
// Complete in itself and without percent signs, so it is appended without fill.
const std::string display_script = "<script language=\"JavaScript\">\n" "if((document.getElementById(\"no_pgelements\").value==2) || (document.getElementById(\"no_pgelements\").value==1))" "\n" " { \n document.write(\"<tr><td colspan=2 align=right class=celldown>&nbsp;&nbsp;<input type=button value=Add class=button onclick='post_value();'>&nbsp;</td></tr>\");}" "\n  else  {  document.write(\"<tr><td colspan=2 align=right class=celldown>Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Add class=button onclick='post_value()'>&nbsp;</td></tr>\");" "} </script></table>";
const std::string close_row = "<tr><td align=right><input type=button class=button value=Close onclick='self.close();'></td></tr>";

// --- Member page ---------------------------------------------------------------------

const std::string groupname = "<input type=\"hidden\" name=\"groupname\" id=\"groupname\" value=\"%s\">\n";
// The user id is needed three times: in the hidden field, in the return address after saving and
// in the Cancel link.
const std::string rename_form = "<tr><td>&nbsp;</td><td>&nbsp;<form name=\"frm1\" method=\"post\">&nbsp;&nbsp;Group Name&nbsp;<input type=\"text\" id=\"grpnm\" class=inputbox> <input type=\"hidden\" name=\"userid\" id=\"user_id\" value=%d> <input type=\"hidden\" name=\"fileName\" id=\"fileName\" value=\"smsGroups.html?%d&0&1\"> <input type=\"hidden\" name=\"commandVal1\" id=\"commandVal1\" value=\"\">&nbsp;<input type=\"button\" value=\"Save\" class=\"button\" onclick=\"editgrpname();\">&nbsp;&nbsp;<input type=\"button\" value=\"Cancel\" onclick=\"javascript:window.location.href='smsGroups.html?%d&0&1'\" class=\"button\"></form></td>";
const std::string add_members = "<td align=\"right\">&nbsp;</td><td><input type=\"button\" value=\"Add Members\" class=\"button\" onclick='add_members();'>&nbsp;</td></tr></table>";
const std::string members_header = "<p class=bdtext align=center><b>The Members of the Group are:</b></p><form name=frm2 method=post><input type=hidden name=commandVal id=commandVal value=\"\">\n<input type=hidden name=userid id=user_id value=%d>\n<input type=hidden name=fileName id=fileName value=\"smsGroups.html?%d&0&1\">\n" " <table cellspacing=0 cellpadding=0 border=0 width=100%% align=center id=tab1><tr><td><table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=table><tr bgcolor=#eff3f8><td class=tablehdng>Name</td><td class=tablehdng>Phone Number</td><td class=tablehdng>Delete</td></tr>";
// The name is used as cell text and again in the value attribute, which need different escaping
// once it contains quotes.
const std::string member_row = "<td class=celltop> %s </td><td class=celltop> %s </td><td class=celltop><input type=checkbox name=list value=\"%s\" id=list%d></td>";
const std::string name_field = "<input type=hidden name=\"usrnm%d\" id=\"usrnm%d\" value=\"%s\">";
const std::string number_field = "<input type=hidden name=\"phno%d\" id=\"phno%d\" value=\"%s\">";
const std::string no_members = "<form name=frm2 method=post><p align=center class=bdtext><b>No Members in the group.</b></p>";
// The script reads the no_elements field, so that field has to come before it on the page.
const std::string members_script = "<script language=\"JavaScript\">\n" "if((document.getElementById(\"no_elements\").value==0) || (document.getElementById(\"no_elements\").value==1)){" "\n" "document.write(\"<tr><td colspan=10 align=right class=celldown>&nbsp;&nbsp;<input type=button value=Delete class=button onclick=delelem();>&nbsp;</td></tr>\");}" "\n" "\nelse { document.write(\"<tr><td colspan=4 align=right class=celldown>Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delelem();'>&nbsp;</td></tr>\");}" "\n" "</script></table></form>";

// The caller passes the three escaped forms itself. For a plain name they are all the same, as in
// "Family".
std::string list_row_of(int id, const std::string& text, const std::string& js, const std::string& attr) {
  return fill(list_row, {text, n(id), js, n(id), attr}) + "</tr>\n";
}

// This uses one form of the name for both text and attribute, so it suits plain names only. A name
// with quotes needs the templates filled one by one, as in MemberPageEscapes.
std::string member_row_of(int id, const std::string& name, const std::string& number) {
  return fill(member_row, {name, number, name, n(id)}) + fill(name_field, {n(id), n(id), name}) +
         fill(number_field, {n(id), n(id), number}) + "</tr>\n";
}

class Groups : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    // A skip inside the base SetUp returns from that function alone, so without this check the
    // code below would still run for a skipped test.
    if (IsSkipped()) return;
    write_file("/var/run/user_id", "id=7\n");
  }
  // The first word is just carried along into the page links; the second is the start index that
  // goes to the server. The tags in the template mark where the printed text begins and ends.
  testsupport::RunResult group_list(const std::string& first, const std::string& start) {
    return page({tmpl("smsGroups.html", "<t>~webscript group_list~</t>\n"), first, start});
  }
  // The group name may carry its blanks as "*^*"; start is the index of the first member asked
  // for.
  testsupport::RunResult group_members(const std::string& name, const std::string& start) {
    return page({tmpl("smsEditgrp.html", "<t>~webscript group~</t>\n"), name, start});
  }
};

// Three groups in full: ids from 1, the first two rows white, the working
// Create button, no pagination bar for one page.
TEST_F(Groups, GroupListInFull) {
  serve({{"get-sms groups", groups_file}});
  write_file(groups_file, "Family\nWork Team\nClub\n" + group_total(3));
  const auto r = group_list("0", "1");
  EXPECT_EQ(r.status, 0);
  // The first two rows are white and the third is grey, so the colour lags one behind the id: id 3
  // has the colour of row 2 counted from -1.
  EXPECT_EQ(r.out, "<t>" + fill(list_header) + white + list_row_of(1, "Family", "Family", "Family") + white +
                       list_row_of(2, "Work Team", "Work Team", "Work Team") + grey +
                       list_row_of(3, "Club", "Club", "Club") + fill(no_elements, {"3"}) + list_script +
                       fill(create_works, {n(uid), n(uid)}) + list_end + "</t>\n");
  // The "0" passed as first word does not reach the server; the request ends with the start index.
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms groups 1^|^"}));
}

// Up to 49 groups Create leads to the add page; from 50 on it only warns.
// Without a total line the total counts as 0.
TEST_F(Groups, GroupLimit) {
  // The listing has the same ten names in each case, so the difference comes from the total line
  // alone.
  struct Case {
    std::string total_line;
    bool create_works;
    bool bar;  // more than one page
  };
  // The totals 49 and 50 lie on both sides of the limit. Without a total, or with a total of 1,
  // there is no bar even though ten rows are shown.
  const std::vector<Case> cases = {{"", true, false},
                                   {group_total(1), true, false},
                                   {group_total(49), true, true},
                                   {group_total(50), false, true},
                                   {group_total(120), false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total_line);
    serve({{"get-sms groups", groups_file}});
    write_file(groups_file, group_lines(1, 10) + c.total_line);
    const std::string out = group_list("0", "1").out;
    // The count field and the script are searched for as one piece, which also proves that they
    // follow each other directly.
    const std::string controls =
        fill(no_elements, {"10"}) + list_script +
        (c.create_works ? fill(create_works, {n(uid), n(uid)}) : fill(create_warns)) + list_end;
    EXPECT_NE(out.find(controls), std::string::npos);
    // The name max_pg_no serves as the sign that the bar was printed.
    EXPECT_EQ(out.find("max_pg_no") != std::string::npos, c.bar);
  }
}

// Start index 11: the request carries the word 11, the rows are numbered
// from 1 again, and the bar links the other pages with the first argument.
TEST_F(Groups, SecondPageOfGroups) {
  serve({{"get-sms groups", groups_file}});
  // Ten names stand for the second page, and the total of 25 makes three pages of ten.
  write_file(groups_file, group_lines(11, 10) + group_total(25));
  const std::string out = group_list("0", "11").out;
  std::string rows;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "Group" + n(11 + i);
    // The id starts at 1 while the name starts at Group11. With i - 1 the first two rows get -1
    // and 0, both white, as on the first page.
    rows += colour(i - 1) + list_row_of(i + 1, name, name, name);
  }
  EXPECT_TRUE(out.starts_with("<t>" + fill(list_header) + rows + fill(no_elements, {"10"})));
  EXPECT_NE(out.find("<b>Page 2 of 3</b>"), std::string::npos);
  // The link holds the user id, the first word of the request and the start index of page 3.
  EXPECT_NE(out.find("<a href=\"smsGroups.html?7&0&21\">"), std::string::npos);
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms groups 11^|^"}));
}

TEST_F(Groups, GroupListWithoutGroups) {
  struct Case {
    std::string name, reply;
    // No value stands for a result file that is not there, and an empty string for one that exists
    // but has nothing in it.
    std::optional<std::string> file;
    std::string expected;
  };
  const std::string bar = fill(groups_bar, {n(uid)});
  // Failed requests print nothing at all. A result file that can be read but names no group gives
  // the bar with its Create button instead.
  const std::vector<Case> cases = {
      {"error answer", "ERROR no groups", std::nullopt, ""},
      {"silent server", "@silent", std::nullopt, ""},
      {"missing result file", "/var/run/none", std::nullopt, ""},
      {"empty result file", groups_file, "", bar},
      {"only the total", groups_file, group_total(0), bar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve({{"get-sms groups", c.reply}});
    // The file is set for each case, so nothing left over from another case can be read.
    put_file(groups_file, c.file);
    EXPECT_EQ(group_list("0", "1").out, "<t>" + c.expected + "</t>\n");
    // The pick list makes the same distinction on the same input: nothing after a failure, and the
    // message about missing groups where the group list shows its bar.
    EXPECT_EQ(page({tmpl("viewGrp.html", "<t>~webscript group_display~</t>\n"), "0", "1"}).out,
              "<t>" + (c.expected.empty() ? "" : no_groups) + "</t>\n");
  }
}

// A group line is read 51 characters at a time: a 60-character line is two
// groups. Group names are escaped for text, script string and attribute.
TEST_F(Groups, LongLinesAndHostileNames) {
  serve({{"get-sms groups", groups_file}});
  const std::string long_name(60, 'g');
  // The total is 3 because the long line counts as two groups: 51 characters, then the remaining
  // 9.
  write_file(groups_file, long_name + "\nTom's <b>\"x\"</b>&\n" + group_total(3));
  const std::string out = group_list("0", "1").out;
  // The third name shows the three forms side by side. The text keeps its quotes, the script
  // string uses \x escapes for quotes, angle brackets and the ampersand, and the attribute uses
  // entities for them.
  EXPECT_NE(out.find(list_row_of(1, long_name.substr(0, 51), long_name.substr(0, 51), long_name.substr(0, 51)) +
                     white + list_row_of(2, "ggggggggg", "ggggggggg", "ggggggggg") + grey +
                     list_row_of(3, "Tom's &lt;b&gt;\"x\"&lt;/b&gt;&amp;", "Tom\\x27s \\x3cb\\x3e\\x22x\\x22\\x3c/b\\x3e\\x26",
                                 "Tom&#39;s &lt;b&gt;&quot;x&quot;&lt;/b&gt;&amp;")),
            std::string::npos);
  // The pagination word comes from the request.
  write_file(groups_file, group_lines(1, 10) + group_total(30));
  // The first word is the caller's own text and is copied into the links, so it needs attribute
  // escaping just like a name from the file.
  const std::string bar = group_list("\"><i>", "1").out;
  EXPECT_NE(bar.find("<a href=\"smsGroups.html?7&&quot;&gt;&lt;i&gt;&11\">"), std::string::npos);
  EXPECT_EQ(bar.find("<i>"), std::string::npos);
}

// Cut files, binary bytes and markup in the result files: every page ends
// normally and no markup from them reaches the page as it stands.
TEST_F(Groups, CutAndBinaryResultFiles) {
  struct Case {
    std::string name, groups, members;
  };
  // Explicit lengths keep the bytes behind a zero byte in the strings. The third listing is the
  // total line cut after 14 characters, which leaves "MAX_ELEMENTS=2" without a line end. The
  // member data beside it announces a length far beyond its text.
  const std::vector<Case> cases = {
      {"binary bytes", std::string("\xff<i>\x01\0</i>\n\x80\xfe<b>x\n", 15) + group_total(2),
       std::string("\0\xff\xfe<b>x", 7)},
      {"cut short", "<i>Fam", "90   <b>x^|^"},
      {"length beyond the file", group_total(25).substr(0, 14), "999999999   <b>x^|^1^|^^|^"},
      {"markup after a zero byte", "Team\n" + group_total(1),
       rec(std::string("<b>x\0^|^", 8) + "1^|^^|^") + member("<b>x", "<i>") + member_total(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The blank at the end of "get-sms group " keeps this entry apart from "get-sms groups", so
    // the member page and the list pages get different files.
    serve({{"get-sms groups", groups_file}, {"get-sms group ", members_file}});
    write_file(groups_file, c.groups);
    write_file(members_file, c.members);
    // The three pages run on the same pair of files: two read the listing and one reads the
    // members.
    const std::vector<testsupport::RunResult> runs = {
        group_list("0", "1"), page({tmpl("viewGrp.html", "<t>~webscript group_display~</t>\n"), "0", "1"}),
        group_members("Team", "1")};
    for (const auto& r : runs) {
      EXPECT_EQ(r.status, 0);
      EXPECT_FALSE(r.timed_out);
      // The closing tag shows that the template was printed to its end, so the page did not stop
      // halfway.
      EXPECT_TRUE(r.out.starts_with("<t>") && r.out.ends_with("</t>\n")) << r.out;
      // The search is for "<b>x" and not for "<b>" alone, because the pages print bold tags of
      // their own.
      for (const char* raw : {"<i>", "</i>", "<b>x"}) EXPECT_EQ(r.out.find(raw), std::string::npos) << raw;
    }
  }
}

// --- Group pick list ---------------------------------------------------------------

TEST_F(Groups, GroupPickListInFull) {
  serve({{"get-sms groups", groups_file}});
  write_file(groups_file, "Family\nWork \"Team\"\n" + group_total(2));
  const auto r = page({tmpl("viewGrp.html", "<t>~webscript group_display~</t>\n"), "0", "1"});
  // Two groups give a count of 3 in both hidden fields, one more than the rows. The second row is
  // already grey here, while in the group list the second row is still white.
  EXPECT_EQ(r.out, "<t>" + display_header + white + fill(display_row, {"Family", "Family", "1"}) + "</tr>\n" +
                       grey + fill(display_row, {"Work \"Team\"", "Work &quot;Team&quot;", "2"}) + "</tr>\n" +
                       fill(no_elements, {"3"}) + fill(no_pgelements, {"3"}) + display_script + close_row +
                       "</t>\n");
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms groups 1^|^"}));
}

// The pick list's page rule takes one argument, or the first two: without
// a start index the first page is asked for.
TEST_F(Groups, GroupPickListArguments) {
  // words are the arguments after the template, and request is the single request they must lead
  // to.
  struct Case {
    std::vector<std::string> words;
    std::string request;
  };
  // The start index is the second word. A lone first word changes nothing, and a third one is
  // ignored: "0", "11", "99" asks for 11.
  const std::vector<Case> cases = {{{}, "get-sms groups 1^|^"},
                                   {{"0"}, "get-sms groups 1^|^"},
                                   {{"0", "21"}, "get-sms groups 21^|^"},
                                   {{"0", "11", "99"}, "get-sms groups 11^|^"}};
  for (const Case& c : cases) {
    serve({{"get-sms groups", groups_file}});
    write_file(groups_file, group_lines(1, 10) + group_total(40));
    std::vector<std::string> words = {tmpl("viewGrp.html", "~webscript group_display~")};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const std::string out = page(words).out;
    // serve is called again for each case, so the list holds the request of this case alone.
    EXPECT_EQ(sms_requests(), (std::vector<std::string>{c.request}));
    // Rows are numbered from the start index's place in its page.
    EXPECT_NE(out.find(fill(display_row, {"Group10", "Group10", "10"}) + "</tr>\n" + fill(no_elements, {"11"})),
              std::string::npos);
    // The total of 40 makes four pages of ten, and that 4 is the last value printed before the
    // Close row.
    EXPECT_TRUE(out.ends_with("value=\"4\">" + close_row));
  }
}

// --- Member page -------------------------------------------------------------------------

// A name that carries its blank as "*^*" is asked for and shown with the
// blank; members are numbered from 0.
TEST_F(Groups, MemberPageInFull) {
  // The reply entry ends in a blank, since the group name follows it in the request.
  serve({{"get-sms group ", members_file}});
  write_file(members_file, member("Alice", "+49 171 555-0101") + member("Bob", "0171 5550102") + member_total(2));
  const auto r = group_members("My*^*Friends", "1");
  const std::string name = fill(groupname, {"My Friends"});
  // The hidden group name is printed twice, before the rename form and again after the rows. Row 0
  // is white and row 1 grey, and the count field holds the true number of rows, 2.
  EXPECT_EQ(r.out, "<t>" + name + fill(rename_form, {n(uid), n(uid), n(uid)}) + add_members +
                       fill(members_header, {n(uid), n(uid)}) + white + member_row_of(0, "Alice", "+49 171 555-0101") +
                       grey + member_row_of(1, "Bob", "0171 5550102") + name + fill(no_elements, {"2"}) +
                       members_script + "</t>\n");
  // The name travels with a real blank, and both the name and the start index end with the field
  // separator.
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms group My Friends^|^1^|^"}));
}

// More than ten members: ten are shown, every further one only opens a
// row, and the total is still read, so the bar follows (its links call
// editgrp with the name and its blank).
TEST_F(Groups, MemberPageBeyondTen) {
  serve({{"get-sms group ", members_file}});
  // Twelve members are more than a page shows. The total record comes after them, so it is found
  // only if reading goes on past the tenth.
  write_file(members_file, members(1, 12) + member_total(25));
  const std::string out = group_members("My*^*Friends", "1").out;
  std::string rows;
  // Rows count from 0 but members from 1, so row 0 is Member1 with number 2001.
  for (int i = 0; i < 10; ++i) rows += colour(i) + member_row_of(i, "Member" + n(i + 1), n(2001 + i));
  // The two extra members leave just their opening row tags. Both are white, although colour(11)
  // would be grey, and the count field stays at 10.
  EXPECT_NE(out.find(rows + white + white + fill(groupname, {"My Friends"}) + fill(no_elements, {"10"}) +
                     members_script),
            std::string::npos);
  EXPECT_EQ(out.find("Member11"), std::string::npos);
  // This proves that the total behind the extra members was read: 25 members make three pages.
  EXPECT_NE(out.find("<b>Page 1 of 3</b>"), std::string::npos);
  // The link to page 2 passes the address, the name with its blank and the start index 11 as
  // separate script strings.
  EXPECT_NE(out.find("javascript:editgrp('smsEditgrp.html?7','My Friends','11');"), std::string::npos);

  // A later page numbers its rows from 0 as well.
  write_file(members_file, members(11, 2) + member_total(12));
  // The file now holds what the server would give for the second page, Member11 and Member12, yet
  // their row ids start at 0 again.
  const std::string second = group_members("My*^*Friends", "11").out;
  EXPECT_NE(second.find(white + member_row_of(0, "Member11", "2011") + grey + member_row_of(1, "Member12", "2012")),
            std::string::npos);
  // Two pages have run since serve, so the request of the second one is the last in the list.
  EXPECT_EQ(sms_requests().back(), "get-sms group My Friends^|^11^|^");
}

TEST_F(Groups, MemberPageWithoutMembers) {
  struct Case {
    std::string name, reply;
    std::optional<std::string> file;
    // False means that nothing is printed between the template's tags. True is expected once the
    // result file can be read, even if it is empty.
    bool form;  // the rename form and "No Members in the group."
  };
  const std::vector<Case> cases = {
      {"error answer", "ERROR", std::nullopt, false},
      {"silent server", "@silent", std::nullopt, false},
      {"missing result file", "/var/run/none", std::nullopt, false},
      {"empty result file", members_file, "", true},
      {"only the total", members_file, member_total(0), true},
  };
  const std::string name = fill(groupname, {"Team"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve({{"get-sms group ", c.reply}});
    put_file(members_file, c.file);
    // With no members the group name is again printed twice, here before the rename form and
    // before the message.
    EXPECT_EQ(group_members("Team", "1").out,
              "<t>" + (c.form ? name + fill(rename_form, {n(uid), n(uid), n(uid)}) + add_members + name + no_members
                              : "") +
                  "</t>\n");
  }
  // Without a group name nothing is asked for.
  serve({{"get-sms group ", members_file}});
  // The page gets no words at all. A reply is ready, so the empty output comes from the missing
  // name and not from the server.
  EXPECT_EQ(page({tmpl("members.html", "<t>~webscript group~</t>\n")}).out, "<t></t>\n");
  // serve started a new request list, so the requests of the cases above are not counted here.
  EXPECT_TRUE(sms_requests().empty());
}

TEST_F(Groups, MemberPageEscapes) {
  serve({{"get-sms group ", members_file}});
  // One hostile member and nine plain ones fill the page, and the total of 11 adds a second page.
  // Without it there would be no bar and so no link to carry the group name.
  write_file(members_file, member("<b>Al'</b>", "\"+1\"") + members(2, 9) + member_total(11));
  const std::string out = group_members("a'b*^*\"<c>", "1").out;
  const std::string name = fill(groupname, {"a&#39;b &quot;&lt;c&gt;"});
  EXPECT_TRUE(out.starts_with("<t>" + name));
  // The cell text keeps the quotes of the name and number, since there they cannot end anything.
  // In the value attributes and the hidden fields the same quotes become entities.
  EXPECT_NE(out.find(fill(member_row, {"&lt;b&gt;Al'&lt;/b&gt;", "\"+1\"", "&lt;b&gt;Al&#39;&lt;/b&gt;", "0"}) +
                     fill(name_field, {"0", "0", "&lt;b&gt;Al&#39;&lt;/b&gt;"}) +
                     fill(number_field, {"0", "0", "&quot;+1&quot;"})),
            std::string::npos);
  // Inside the link the group name is part of a script string, so its quotes and angle brackets
  // become \x escapes.
  EXPECT_NE(out.find("javascript:editgrp('smsEditgrp.html?7','a\\x27b \\x22\\x3cc\\x3e','11');"), std::string::npos);
  EXPECT_EQ(out.find("<c>"), std::string::npos);
  // The server gets the name unescaped, with "*^*" turned into a blank: escaping belongs to the
  // page and not to the request.
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms group a'b \"<c>^|^1^|^"}));
}

}  // namespace
