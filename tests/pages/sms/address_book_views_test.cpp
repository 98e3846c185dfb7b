// Address book pages through the real pagewright against the SMS server
// double: the pick lists, the single-entry views and the plain list.
#include "tests/pages/sms/address_book_case.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace pagecase;
using namespace addressbookcase;

namespace {

// --- Fragments of the pick lists --------------------------------------------------

const std::string pick_unsuccessful = "<p class=bdtext align=center><b>Search is Unsuccessful.</b><br><input type=button class=button value=Back onclick=\"javascript:window.location.href='%s?%d&[null]&1'\"></p>";
// Carries the number of the first entry on the page, 11 for a page begun at entry 11. An empty
// address book still prints it, ahead of its message.
const std::string strtcount = "<input type=\"hidden\" name=\"strtcount\" id=\"strtcount\" value=\"%s\">\n";
const std::string groupname = "<input type=\"hidden\" name=\"groupname\" id=\"groupname\" value=\"%s\">\n";
const std::string pick_header = " <table cellspacing=0 cellpadding=3 border=0 width=100%% align=center id=tab1 class=table><tr><td class=tablehdng>Name</td><td class=tablehdng>Phone Number</td><td class=tablehdng>Select</td></tr>";
// The name fills both the first cell and the check box value, so four arguments are needed: name,
// phone, name again and the entry number for the id.
const std::string pick_row = "<td class=celltop> %s </td><td class=celltop> %s </td><td class=celltop><input type=checkbox name=list value=\"%s\" id=list%d></td>";
const std::string pick_empty = "<p class=bdtext align=center><b>Address Book is Empty.</b><br><input type=button class=button value=Close onclick='self.close();'></p>";
// The browser picks the controls from no_elements, which is one past the last entry number. For a
// list begun at 1, the values 1 and 2 mean no row or one row, and Select All is then left out. The
// text holds no percent signs, so the tests append it without fill.
const std::string pick_script = "<script language=\"JavaScript\">\n" "\t if((document.getElementById(\"no_elements\").value==2) || (document.getElementById(\"no_elements\").value==1))" "\n" "{\t document.write(\"<tr><td colspan=4 align=right class=celldown>&nbsp;&nbsp;<input type=button value=Add class=button onclick='post_value();'>&nbsp;</td></tr>\");" "\n" "}\n\t else \n\t{" "\n document.write(\"<tr><td colspan=4 align=right class=celldown>Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value='Add' class=button onclick='post_value();'>&nbsp;</td></tr>\");" "\n" "\n} </script> </table></form><br>";

// --- Single-entry views and the plain list ---------------------------------------

const std::string view_name = "<tr><td class=celltop><b>Name</b></td><td class=celltop>%s</td></tr>";
const std::string view_number = "<tr><td class=celltop><b>Phone Number</b></td><td class=celltop>%s</td></tr>";
const std::string view_description = "<tr><td class=celldown valign=top><b>Description</b></td><td class=celldown><textarea id=newdescrp cols=40 rows=3 readonly>%s</textarea></td></tr>";
// Here the value stands inside a quoted attribute, so quote marks in a name must arrive escaped.
// The read-only view puts the same name in a table cell, where they stay as they are.
const std::string edit_name = "<tr><td class=celltop><b>Name</b></td><td class=celltop><input type=text name=newname id=newname class=inputbox maxLength=50 value=\"%s\"> <font color=red size=2>*</font></td></tr>";
const std::string edit_number = "<tr><td class=celltop><b>Phone Number</b></td><td class=celltop><input type=text name=newphno id=newphno class=inputbox maxLength=50 value=\"%s\"> <font color=red size=2>*</font></td></tr>";
const std::string edit_description = "<tr><td class=celltop valign=top><b>Description</b></td><td class=celltop><textarea id=newdescrp cols=40 rows=3 class=inputbox onKeyDown='textCounter(this.form.newdescrp,maxdesc);' onKeyUp='textCounter(this.form.newdescrp,maxdesc);'>%s</textarea></td></tr>";

// The pattern puts no quotes around the value. A name that needs them brings them along in the
// argument, as the Ann Lee row of the plain list does.
const std::string list_row = "<td class=celltop> %d </td><td class=celltop> %s </td><td class=celltop> %s </td><td><input type=checkbox name=list value=%s id=list%d></td>";

// Builds the expected text of one pick list entry: the row opening, the visible cells, then the
// hidden name and number fields that repeat the entry's data under its number. Entry numbers start
// at 1 but the colour is chosen from a count starting at 0, hence number - 1.
std::string pick_list_row(int number, const std::string& name, const std::string& phone) {
  return colour(number - 1) + fill(pick_row, {name, phone, name, n(number)}) +
         fill(name_field, {n(number), n(number), name}) + fill(number_field, {n(number), n(number), phone}) +
         "</tr>\n";
}

// --- Pick lists ---------------------------------------------------------------

TEST_F(AddressBook, PickListInFull) {
  serve({{"get-sms phone_book", book}});
  write_file(book, entry("Alice", "+49 171 555-0101", "x") + entry("Bob", "0171 5550102", "y") + total(2));
  // The words after the template become the page's arguments. The brackets around the directive
  // are plain template text and show exactly where its output starts and ends.
  const auto r = page({tmpl("viewPhoneBook.html", "[~webscript phone_book_display~]"), "[null]", "1"});
  // Compares the whole output, so the order of the parts matters as much as their text. With
  // entries 1 and 2 shown, no_elements must be 3, the next free number.
  EXPECT_EQ(r.out, "[" + fill(strtcount, {"1"}) + fill(groupname, {""}) + fill(pick_header) +
                       pick_list_row(1, "Alice", "+49 171 555-0101") + pick_list_row(2, "Bob", "0171 5550102") +
                       fill(no_elements, {"3"}) + pick_script + pick_search_by_name() + "]");
  // The word [null] stands for no search, so the request carries just the start number and no name
  // field.
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms phone_book 1^|^"}));
}

// The three keywords differ only in the page name of their links.
TEST_F(AddressBook, PickListPageNames) {
  struct Case {
    std::string keyword, page_name;
  };
  const std::vector<Case> cases = {{"phone_book_display", "viewPhoneBook.html"},
                                   {"phone_book_display_add", "viewPhone.html"},
                                   {"phone_book_display_authusr", "viewPhAuthusrs.html"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    // Gives the search for ERR a failing reply of its own while other phone book requests get the
    // file, so both outcomes can be tested within one pass of the loop.
    serve({{"get-sms phone_book ERR", "ERROR"}, {"get-sms phone_book", book}});
    // The file holds just the ten entries of the requested page, Name11 to Name20, while the total
    // record says 35. The page count must therefore come from the total: 35 entries at ten a page
    // make 4 pages, and start 11 is page 2.
    write_file(book, entries(11, 10) + total(35));
    const std::string t = tmpl("pick.html", "~webscript " + c.keyword + " ab 11~");
    const std::string out = page({t}).out;
    EXPECT_NE(out.find("<b>Page 2 of 4</b>"), std::string::npos);
    // The link back to page 1 must keep the search word ab beside the user id 7, or paging would
    // drop the search.
    EXPECT_NE(out.find("<a href=\"" + c.page_name + "?7&ab&1\">"), std::string::npos);
    EXPECT_NE(out.find(pick_list_row(20, "Name20", "1020") + fill(no_elements, {"21"})), std::string::npos);
    EXPECT_NE(out.find(fill(strtcount, {"11"})), std::string::npos);
    // A failed search prints the message alone, without the hidden fields or a table. Its Back
    // button returns to the same page with [null] and start 1, which lists without a search.
    EXPECT_EQ(page({tmpl("pick.html", "~webscript " + c.keyword + " ERR 1~")}).out,
              fill(pick_unsuccessful, {c.page_name, n(uid)}));
  }
  // With a search word the request has two fields, the word first and then the start number. It is
  // the last request because the failing page is the last one rendered in the loop.
  EXPECT_EQ(sms_requests().back(), "get-sms phone_book ERR^|^1^|^");
}

// The group name of the hidden field comes from a third word, printed as an
// attribute value; without one the value is empty.
TEST_F(AddressBook, PickListGroupName) {
  serve({{"get-sms phone_book", book}});
  write_file(book, entries(1, 1) + total(1));
  auto out = page({tmpl("pick.html", "~webscript phone_book_display_add [null] 1 My\"><script>x</script>~")}).out;
  EXPECT_TRUE(out.starts_with(fill(strtcount, {"1"}) +
                              fill(groupname, {"My&quot;&gt;&lt;script&gt;x&lt;/script&gt;"}) + fill(pick_header)));
  out = page({tmpl("viewPhone.html", "~webscript phone_book_display_add~"), "[null]", "1"}).out;
  EXPECT_TRUE(out.starts_with(fill(strtcount, {"1"}) + fill(groupname, {""}) + fill(pick_header)));
}

TEST_F(AddressBook, PickListEmptyAndMissing) {
  serve({{"get-sms phone_book", book}});
  write_file(book, total(0));
  const std::string t = tmpl("viewPhAuthusrs.html", "~webscript phone_book_display_authusr~");
  // A total of 0 still gives the two hidden fields, but the message takes the place of the table
  // header, the rows and the script.
  EXPECT_EQ(page({t, "[null]", "1"}).out, fill(strtcount, {"1"}) + fill(groupname, {""}) + pick_empty);
  ::unlink(book);
  // The reply still names the file, which is now gone. Nothing at all may be printed then, not
  // even the hidden fields, unlike the empty address book above.
  EXPECT_EQ(page({t, "[null]", "1"}).out, "");
}

// --- Single-entry views -----------------------------------------------------------

// The entry number picks the record of the last listing: number mod 10,
// 10 for 0; "*^*" and the text after it do not change the number.
TEST_F(AddressBook, SingleEntryViewsPickTheRecord) {
  write_file("/var/run/RESPONSE_FILE", entries(1, 10) + total(10));
  struct Case {
    std::string word;
    int record;  // 0: nothing printed
  };
  // The number 13 gives 3, while 20 leaves 0 and so means record 10. A word without digits counts
  // as 0 and also gives record 10. The remainder of -3 is -3, which matches no record, so nothing
  // is printed.
  const std::vector<Case> cases = {{"1", 1},      {"7", 7},  {"13", 3},   {"20", 10},
                                   {"20*^*xy", 10}, {"0", 10}, {"abc", 10}, {"-3", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::string view = page({tmpl("viewDescription.html", "~webscript phone_book_name~"), c.word}).out;
    const std::string edit = page({tmpl("smsEditno.html", "~webscript phone_book_edit~"), c.word}).out;
    if (c.record == 0) {
      EXPECT_EQ(view, "");
      EXPECT_EQ(edit, "");
      continue;
    }
    const std::string name = "Name" + n(c.record), phone = n(1000 + c.record), note = "Note " + n(c.record);
    EXPECT_EQ(view, fill(view_name, {name}) + fill(view_number, {phone}) + fill(view_description, {note}));
    EXPECT_EQ(edit, fill(edit_name, {name}) + fill(edit_number, {phone}) + fill(edit_description, {note}));
  }
  // Both views work from the response file already on disk and must not ask the SMS server, even
  // when they print nothing.
  EXPECT_TRUE(sms_requests().empty());
}

// Every record of the response file takes its place in the count, the
// total record too, and reading goes on after it.
TEST_F(AddressBook, SingleEntryViewsCountTheTotalRecord) {
  // Positions 1 to 3 are entries, position 4 is the total record and Name5 sits at position 5. A
  // reader that skipped the total would find Name5 at position 4 instead.
  write_file("/var/run/RESPONSE_FILE", entries(1, 3) + total(3) + entries(5, 1));
  const std::string view = tmpl("viewDescription.html", "[~webscript phone_book_name~]");
  EXPECT_EQ(page({view, "5"}).out, "[" + fill(view_name, {"Name5"}) + fill(view_number, {"1005"}) +
                                       fill(view_description, {"Note 5"}) + "]");
  EXPECT_EQ(page({view, "4"}).out, "[]");
  // The edit form counts in the same way: 15 leaves 5, so it reaches the entry behind the total
  // record.
  EXPECT_EQ(page({tmpl("smsEditno.html", "~webscript phone_book_edit~"), "15"}).out,
            fill(edit_name, {"Name5"}) + fill(edit_number, {"1005"}) + fill(edit_description, {"Note 5"}));
}

TEST_F(AddressBook, SingleEntryViewsPrintNothingWithoutTheirData) {
  const std::string view = tmpl("viewDescription.html", "[~webscript phone_book_name~]");
  // The second record lacks its description; the third is the total.
  const std::string two = entries(1, 1) + rec("Bob^|^0171^|^") + total(2);
  struct Case {
    std::string name;
    std::optional<std::string> response;  // nullopt: no response file
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"no response file", std::nullopt, {view, "1"}},
      {"no argument", two, {view}},
      {"record beyond the file", two, {view, "5"}},
      {"record without its description", two, {view, "2"}},
      {"the total at the position", two, {view, "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_file("/var/run/RESPONSE_FILE", c.response);
    // The brackets must survive, which shows that missing data drops the directive's output and
    // leaves the rest of the template in place.
    EXPECT_EQ(page(c.words).out, "[]");
  }
}

TEST_F(AddressBook, SingleEntryViewsEscape) {
  write_file("/var/run/RESPONSE_FILE",
             entry("\"><b>x</b>", "'+1'</textarea>", "</textarea><script>alert('x')</script>&") + total(1));
  // The view prints all three values as element text, so angle brackets and ampersands are escaped
  // and quote marks are kept.
  EXPECT_EQ(page({tmpl("viewDescription.html", "~webscript phone_book_name~"), "1"}).out,
            fill(view_name, {"\"&gt;&lt;b&gt;x&lt;/b&gt;"}) + fill(view_number, {"'+1'&lt;/textarea&gt;"}) +
                fill(view_description, {"&lt;/textarea&gt;&lt;script&gt;alert('x')&lt;/script&gt;&amp;"}));
  // The edit form mixes two contexts. Name and number are attribute values and have their quote
  // marks escaped too, while the description lies in a textarea and keeps them.
  EXPECT_EQ(page({tmpl("smsEditno.html", "~webscript phone_book_edit~"), "1"}).out,
            fill(edit_name, {"&quot;&gt;&lt;b&gt;x&lt;/b&gt;"}) + fill(edit_number, {"&#39;+1&#39;&lt;/textarea&gt;"}) +
                fill(edit_description, {"&lt;/textarea&gt;&lt;script&gt;alert('x')&lt;/script&gt;&amp;"}));
}

// --- Plain list -----------------------------------------------------------------------

// The plain list always sends the short listing request, prints its two
// trace lines, passes over a total record and reads on after it, and ends
// at an eleventh entry after opening its row.
TEST_F(AddressBook, PlainList) {
  serve({{"get-sms phone_book", book}});
  write_file(book, entries(11, 2) + total(2) + entry("Ann Lee", "+1 555", "z"));
  const std::string t = tmpl("list.html", "~webscript phone_book_list ab 11~");
  auto out = page({t}).out;
  // Start 11 gives a limit of 21, ten further on. The total record takes no number, so Ann Lee
  // follows Name12 as 13. The colour argument is again one less than the entry number.
  EXPECT_EQ(out, "Index 11, no_of_line 21\n" + colour(10) + "no of lines 21\n" +
                     fill(list_row, {"11", "Name11", "1011", "Name11", "11"}) + "</tr>\n" + colour(11) +
                     "no of lines 21\n" + fill(list_row, {"12", "Name12", "1012", "Name12", "12"}) + "</tr>\n" +
                     colour(12) + "no of lines 21\n" +
                     fill(list_row, {"13", "Ann Lee", "+1 555", "\"Ann Lee\"", "13"}) + "</tr>\n");
  // The word ab is left out of the request, so this list does not search as the pick lists do.
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms phone_book 11^|^"}));

  write_file(book, entries(1, 11) + total(11));
  out = page({tmpl("list-first.html", "~webscript phone_book_list x 1~")}).out;
  // With start 1 the limit is 11. The eleventh entry gets its row opening and trace line but no
  // cells and no closing tag, so the output stops right there.
  EXPECT_TRUE(out.ends_with(fill(list_row, {"10", "Name10", "1010", "Name10", "10"}) + "</tr>\n" + colour(10) +
                            "no of lines 11\n"))
      << out;

  // Names that would break the unquoted value are quoted and escaped.
  write_file(book, entry("a=b'\"<x>", "1", "") + entry("", "2", "") + total(2));
  out = page({t}).out;
  EXPECT_NE(out.find("value=\"a=b&#39;&quot;&lt;x&gt;\" id=list11>"), std::string::npos);
  EXPECT_NE(out.find("<td class=celltop> a=b'\"&lt;x&gt; </td>"), std::string::npos);
  // An empty name needs the quotes as well: after a bare equals sign a browser would take the
  // following id=list12 as the value.
  EXPECT_NE(out.find("value=\"\" id=list12>"), std::string::npos);

  // A refused request, no answer and a reply naming an absent file must all end the same way, with
  // even the trace lines left out.
  for (const char* reply : {"ERROR", "@silent", "/var/run/none"}) {
    serve({{"get-sms phone_book", reply}});
    EXPECT_EQ(page({t}).out, "") << reply;
  }
}

}  // namespace
