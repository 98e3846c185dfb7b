// Address book pages through the real pagewright against the SMS server
// double: the main list.
#include "tests/pages/sms/address_book_case.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace pagecase;
using namespace addressbookcase;

namespace {

// --- Fragments of the main list -------------------------------------------------

const std::string unsuccessful = "<p class=bdtext align=center><b>Search is Unsuccessful.</b><br><input type=button class=button value=Back onclick=\"javascript:window.location.href='%s?%d&[null]&1&5'\"></p>";
// A format for fill, so a literal percent sign is doubled, and it has to pass through fill even
// without arguments. The table it opens is closed by controls_end, after the rows and the
// controls.
const std::string book_header = "<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=table><tr bgcolor=\"#eff3f8\"><td class=tablehdng>Name</td><td class=tablehdng>Phone Number</td><td class=tablehdng>Description</td><td class=tablehdng>Edit</td><td wrap class=tablehdng >Delete</td></tr>";
// Takes eight values: name, phone, number, number, user id, number, name, number. The name occurs
// once as cell text and once as the checkbox value, which are escaped differently.
const std::string book_row = "<td class=celltop> %s </td><td class=celltop> %s </td><td class=celltop><a href=\"#\" onclick=\"viewdesc('%d');\"><u>View</u></a></td><td class=celltop><input type=radio id=rd%d onclick=\"replace_space('smsEditno.html?%d','&%d');\"></td></td><td class=celltop><input type=checkbox name=list value=\"%s\" id=list%d></td>";
// Printed in place of the header, rows and controls when no entry could be read. The one value is
// the user id for the Add link.
const std::string empty_book = "<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=tableborder><tr><td align=left class=bdtext>Address Book</td><td align=right><input type=button value=Add onClick=javascript:window.location.href='smsAddno.html?%d' class=button>&nbsp;</td></tr></table>";
// A string placeholder because the page echoes the request's word, not the number it read: "abc"
// stays "abc" here although the rows then count from 0.
const std::string start_cnt = "<input type=\"hidden\" name=\"start_cnt\" id=\"start_cnt\" value=\"%s\">";
// Closes the cell and row before starting the script that writes the buttons in the browser. It
// holds no percent sign and so is used without fill.
const std::string script_open = "</td></tr> <script language=\"JavaScript\">" "\n";
// Stops inside the sort selector, which search_end closes. The newline and table tag at its start
// are also what controls_part looks for as the end of the controls, so a change here must be made
// there too.
const std::string search_by_number = "\n<tr><td><table cellspacing=3 cellpadding=0 border=0 width=70%% align=left class=bdtext><tr><td align=left>Starting with Number:&nbsp;&nbsp;<input type=text size=10 name=searchtxt id=searchtxt> &nbsp;<input type=button value=Search class=button onclick='searchval();'><td>&nbsp;</td><td align=left>Sort by:&nbsp;&nbsp;<select name=sortopt id=sortopt class=selectinput onchange=changesort()>" "<option value=0>Name</option><option value=1 selected>Number</option>";
// Differs from the number version in the label and in which sort option is selected.
const std::string search_by_name = "\n<tr><td><table cellspacing=3 cellpadding=0 border=0 width=70%% align=left class=bdtext><tr><td align=left>Starting with Name:&nbsp;&nbsp;<input type=text size=10 name=searchtxt id=searchtxt> &nbsp;<input type=button value=Search class=button onclick='searchval();'><td>&nbsp;</td><td align=left>Sort by:&nbsp;&nbsp;<select name=sortopt id=sortopt class=selectinput onchange=changesort()>" "<option value=0 selected>Name</option><option value=1>Number</option>";
// Closes the selector and the search table. On a book of one page nothing but the closing form tag
// follows it.
const std::string search_end = "</select></td></tr></table></td></tr>";
// The browser chooses between two button rows by the hidden no_elements value, which is the number
// after the last entry, not a count of entries. The Select All box is in the else branch. That
// branch is left open, since controls_end begins with its closing brace. Both values are the user
// id.
const std::string controls_below = "if((document.getElementById(\"no_elements\").value==0) || (document.getElementById(\"no_elements\").value==1))" "\n" " { \n document.write(\"<tr><td colspan=5 align=left class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input type=button value=Add onClick=javascript:window.location.href='smsAddno.html?%d' class=button>&nbsp;&nbsp;</td>&nbsp;&nbsp;<td align=right>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delelem();'>&nbsp;</td></tr></table></td></tr>\");\n } " "\n  else  {  document.write(\"<tr><td colspan=5 align=left class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input type=button value=Add onClick=javascript:window.location.href='smsAddno.html?%d' class=button>&nbsp;</td><td align=right>&nbsp;&nbsp;Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delelem();'>&nbsp;</td></tr></table></td></tr>\");";
// The Add button shows a message instead of opening the form, so no user id is needed; fill is
// still required to reduce the doubled percent signs. Its condition compares no_elements with 2
// and 1, not with 0 and 1 as below the limit.
const std::string controls_limit = "if((document.getElementById(\"no_elements\").value==2) || (document.getElementById(\"no_elements\").value==1))" "\n" " { \n document.write(\"<tr><td colspan=5 align=left class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input type=button value=Add onClick=\\\"javascript:alert('Maximum of 20,000 entries in Address Book has reached.');\\\" class=button>&nbsp;&nbsp;</td>&nbsp;&nbsp;<td align=right>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delelem();'>&nbsp;</td></tr></table></td></tr>\");\n } " "\n  else  {  document.write(\"<tr><td colspan=5 align=left class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input type=button value=Add onClick=\\\"javascript:alert('Maximum of 20,000 entries in Address Book has reached.');\\\" class=button>&nbsp;</td><td align=right>&nbsp;&nbsp;Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delelem();'>&nbsp;</td></tr></table></td></tr>\");";
// The leading brace ends the else block of either controls script; the tags then close the script,
// the table opened by book_header and the form.
const std::string controls_end = "} </script> </table></form></td></tr>";
// The total is compared in the browser: 999 sorts at once, 1000 to 9999 asks with a warning of
// seconds, and 10000 or more with one of minutes. Declining reloads the first page with sort
// choice 5, which sends no sort request.
const std::string sort_allowed_below = "<script language=Javascript> function changesort(){ var temid = document.getElementById(\"user_id\").value;var frm = document.frm2;if(%d < 1000) { document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value;submitTheForm(frm);}else if(%d < 10000) { if(confirm(\"Sorting will take few seconds\")){ document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value;submitTheForm(frm);}else{document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&5\"; submitTheForm(frm);}} else { if(confirm(\"Sorting will take few minutes\")){document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value; submitTheForm(frm);}else{document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&5\"; submitTheForm(frm);}}}</script>";
// Takes the same branches as the script below the limit but is spaced differently, so the two
// cannot stand in for each other in an exact comparison.
const std::string sort_allowed_limit = "<script language=Javascript> function changesort(){ var temid = document.getElementById(\"user_id\").value; var frm = document.frm2;if(%d < 1000){ document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value;submitTheForm(frm);}else if(%d < 10000){ if(confirm(\"Sorting will take few seconds\")){ document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value;submitTheForm(frm);}else{document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&5\"; submitTheForm(frm);}} else { if(confirm(\"Sorting will take few minutes\")){document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value; submitTheForm(frm);}else{document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&5\"; submitTheForm(frm);}} }</script>";
// Carries no total, as no sorting is offered. It resets the target to the first page with sort
// choice 5 before the alert and the submit.
const std::string sort_pending_below = "<script language=Javascript> function changesort(){ var temid = document.getElementById(\"user_id\").value; var frm = document.frm2;document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&5\";alert(\"Sorting can't be done now as there are send SMS pending jobs. Sorting can be performed after jobs are done\"); submitTheForm(frm);}</script>";
// Unlike the version below the limit, it leaves fileName as it is and just warns and submits.
const std::string sort_pending_limit = "<script language=Javascript> function changesort(){ var temid = document.getElementById(\"user_id\").value; var frm = document.frm2;alert(\"Sorting can't be done now as there are send SMS pending jobs. Sorting can be performed after jobs are done\"); submitTheForm(frm);}</script>";

// Expected text of one entry. Name and phone are inserted unchanged in text and attributes alike,
// so it suits values that need no escaping; the hostile data test spells its fragments out
// instead.
std::string main_row(int number, const std::string& name, const std::string& phone) {
  // The colour depends on the entry's number, not on its place on the page. Entry 1 gives
  // colour(0) and entry 11 gives colour(10), so both are white.
  return colour(number - 1) +
         fill(book_row, {name, phone, n(number), n(number), n(uid), n(number), name, n(number)}) +
         fill(name_field, {n(number), n(number), name}) + fill(number_field, {n(number), n(number), phone}) +
         "</tr>\n";
}

// A page of three entries, in full: rows numbered from the start index,
// alternating colours, the controls below the limit, the sort script with
// the total, the search row of a book sorted by name, no pagination bar.
TEST_F(AddressBook, FirstPageInFull) {
  // The double answers the listing with the path of the result file, and the page then reads its
  // entries from there.
  serve({{"get-sms phone_book", book}});
  // The descriptions differ and one is empty, yet none is expected in the output: the list offers
  // just a View link for them.
  write_file(book, entry("Alice", "+49 171 555-0101", "Friend") + entry("Bob", "0171 5550102", "") +
                       entry("Carol", "(030) 555 0103", "Work") + total(3));
  // "[null]" stands for no search, and a sort choice of 5 asks for no sorting.
  const auto r = phone_book("[null]", "1", "5");
  EXPECT_EQ(r.status, 0);
  // no_elements is 4 because the count starts at 1 and goes on past three entries. The whole
  // output is compared, which pins the order of the parts as well as their text.
  EXPECT_EQ(r.out, "<form>" + fill(book_header) + main_row(1, "Alice", "+49 171 555-0101") +
                       main_row(2, "Bob", "0171 5550102") + main_row(3, "Carol", "(030) 555 0103") +
                       fill(no_elements, {"4"}) + fill(start_cnt, {"1"}) + script_open +
                       fill(controls_below, {n(uid), n(uid)}) + controls_end +
                       fill(sort_allowed_below, {"3", "3"}) + fill(search_by_name) + search_end +
                       "</form>\n");
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms phone_book 1^|^"}));
}

// The requests a page sends for its words: the sort request first when the
// sort choice reads as 0 or 1 (the word itself is sent), then the listing,
// short without a search and with the search text otherwise.
TEST_F(AddressBook, RequestsFollowTheWords) {
  // The three words are kept as strings since the page passes them on as typed; the requests are
  // listed in the order in which they must arrive.
  struct Case {
    std::string search, start, sort;
    std::vector<std::string> requests;
  };
  // "abc" reads as 0 and therefore sorts, but the request carries "abc" itself. The choices 2 and
  // 5 send no sort request. With a search the text comes before the start index in the listing.
  const std::vector<Case> cases = {
      {"[null]", "1", "5", {"get-sms phone_book 1^|^"}},
      {"[null]", "11", "5", {"get-sms phone_book 11^|^"}},
      {"ab", "1", "5", {"get-sms phone_book ab^|^1^|^"}},
      {"[null]", "1", "0", {"sort-address-book 0^|^", "get-sms phone_book 1^|^"}},
      {"[null]", "21", "1", {"sort-address-book 1^|^", "get-sms phone_book 21^|^"}},
      {"Jo", "1", "1", {"sort-address-book 1^|^", "get-sms phone_book Jo^|^1^|^"}},
      {"[null]", "1", "abc", {"sort-address-book abc^|^", "get-sms phone_book 1^|^"}},
      {"[null]", "1", "2", {"get-sms phone_book 1^|^"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search + " " + c.start + " " + c.sort);
    // Serving anew for each case gives an empty request log; otherwise the exact comparison below
    // would also see the requests of earlier cases.
    serve({{"get-sms phone_book", book}});
    write_file(book, entries(1, 1) + total(1));
    phone_book(c.search, c.start, c.sort);
    EXPECT_EQ(sms_requests(), c.requests);
  }
  // Pending send jobs change only the sort script: a sort choice in the
  // request still sends the sort request.
  write_file("/var/run/job_stats_file", "3\n");
  serve({{"get-sms phone_book", book}});
  // The word 0 asks for a sort while jobs are pending. The page offers the refusing script, and
  // the request check that follows shows the sort was sent all the same.
  EXPECT_NE(phone_book("[null]", "1", "0").out.find(sort_pending_below), std::string::npos);
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"sort-address-book 0^|^", "get-sms phone_book 1^|^"}));
}

// The sort request's answer, even an error, does not change the page.
TEST_F(AddressBook, SortAnswerDoesNotChangeThePage) {
  // Both renderings read this same file, so a difference between them could come from the sort
  // answer alone.
  write_file(book, entries(1, 2) + total(2));
  serve({{"get-sms phone_book", book}});
  const std::string unsorted = phone_book("[null]", "1", "5").out;
  // No reply to the sort was needed for the first rendering; here it fails while the listing still
  // succeeds.
  serve({{"sort-address-book", "ERROR sorting"}, {"get-sms phone_book", book}});
  EXPECT_EQ(phone_book("[null]", "1", "0").out, unsorted);
  // Shows that the sort request really went out, so the equal pages are not due to a sort that was
  // skipped.
  EXPECT_EQ(sms_requests().size(), 2u);
}

// The total chooses the controls (Add works below 20000, only warns from
// 20000 on) and the sort script, which carries the total in both places;
// pending send jobs give the script that refuses to sort.
TEST_F(AddressBook, LimitAndSortScripts) {
  // The total is what the result file claims. It is independent of the ten entries written for
  // each case.
  struct Case {
    int total;
    const char* jobs;  // first line of the pending-jobs file, nullptr: none
    std::string controls, sort;
  };
  const std::string below = fill(controls_below, {n(uid), n(uid)});
  // Values stand on both sides of each border: 999 and 1000, 9999 and 10000 for the browser's
  // questions, 19999 and 20000 for the controls. A jobs file that is empty or says 0 counts as
  // nothing pending, while "12" without a newline counts as pending.
  const std::vector<Case> cases = {
      {999, nullptr, below, fill(sort_allowed_below, {"999", "999"})},
      {1000, "0\n", below, fill(sort_allowed_below, {"1000", "1000"})},
      {9999, "", below, fill(sort_allowed_below, {"9999", "9999"})},
      {10000, nullptr, below, fill(sort_allowed_below, {"10000", "10000"})},
      {19999, nullptr, below, fill(sort_allowed_below, {"19999", "19999"})},
      {20000, nullptr, fill(controls_limit), fill(sort_allowed_limit, {"20000", "20000"})},
      {25000, nullptr, fill(controls_limit), fill(sort_allowed_limit, {"25000", "25000"})},
      {50, "3\n", below, sort_pending_below},
      {20000, "12", fill(controls_limit), sort_pending_limit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + (c.jobs ? " jobs " + std::string(c.jobs) : ""));
    serve({{"get-sms phone_book", book}});
    // Ten entries fill the page whatever the total is, so limit and page count can come from the
    // total record alone.
    write_file(book, entries(1, 10) + total(c.total));
    // Removing the file matters because the cases share one environment: the 10000 case would
    // otherwise find the file that the 9999 case wrote.
    if (c.jobs != nullptr) write_file("/var/run/job_stats_file", c.jobs);
    else ::unlink("/var/run/job_stats_file");
    const auto r = phone_book("[null]", "1", "5");
    // Entries 1 to 10 make no_elements 11. The sort script must follow the controls directly, and
    // controls_part returns an empty string if either of its markers is missing, which fails here.
    EXPECT_EQ(controls_part(r.out), fill(no_elements, {"11"}) + fill(start_cnt, {"1"}) + script_open +
                                        c.controls + controls_end + c.sort);
    // Rounds up in integers: 999 gives 1008 / 10 = 100 pages, and 1000 also gives 100.
    EXPECT_NE(r.out.find("<b>Page 1 of " + n((c.total + 9) / 10) + "</b>"), std::string::npos);
  }
}

// The second page: entry numbers 11 to 20 in ids, links and hidden fields,
// "no_elements" 21, "start_cnt" the word itself, and the pagination bar of
// the book with the search word in its links.
TEST_F(AddressBook, SecondPageAndItsBar) {
  serve({{"get-sms phone_book", book}});
  // The file holds what the server would return for this page, Name11 to Name20 with 1011 to 1020,
  // and a total that makes a third page.
  write_file(book, entries(11, 10) + total(25));
  const auto r = phone_book("Na", "11", "5");
  std::string rows;
  for (int i = 11; i <= 20; ++i) rows += main_row(i, "Name" + n(i), n(1000 + i));
  const std::string head = "<form>" + fill(book_header) + rows;
  // Only the beginning is compared, so the checks below look for the rest piece by piece.
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  EXPECT_NE(r.out.find(fill(no_elements, {"21"}) + fill(start_cnt, {"11"})), std::string::npos);
  EXPECT_NE(r.out.find("<b>Page 2 of 3</b>"), std::string::npos);
  // The link to the next page adds ten to the start, 11 + 10 = 21, and keeps the search word and
  // the sort choice.
  EXPECT_NE(r.out.find("<a href=\"smsPhone.html?7&Na&21&5\">"), std::string::npos);
  // The page count, 25 rounded up to 3 tens, is the last field of the bar and of the form.
  EXPECT_TRUE(r.out.ends_with("<input type=\"hidden\" name=\"max_pg_no\" id=\"max_pg_no\" value=\"3\"></form>\n"));
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms phone_book Na^|^11^|^"}));
}

// Entries are numbered from the start index as the page was asked for it,
// wherever it stands within a page and however far out it is.
TEST_F(AddressBook, StartIndexesInsideAndBeyondAPage) {
  // The word is what the request holds; first is the number the page must read from it.
  struct Case {
    std::string word;
    int first;  // the number of the first entry
  };
  // A word that is no number reads as 0, so its rows are 0 and 1. The large value checks that
  // numbering does not stop at the total, and leaves room for the additions below within a 32-bit
  // int.
  const std::vector<Case> cases = {{"5", 5}, {"abc", 0}, {"1500000000", 1500000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    serve({{"get-sms phone_book", book}});
    // The same two entries are returned for every start, so the expected numbers can only come
    // from the request word and not from the file.
    write_file(book, entries(1, 2) + total(25));
    const auto r = phone_book("[null]", c.word, "5");
    EXPECT_TRUE(r.out.starts_with("<form>" + fill(book_header) + main_row(c.first, "Name1", "1001") +
                                  main_row(c.first + 1, "Name2", "1002") + fill(no_elements, {n(c.first + 2)}) +
                                  fill(start_cnt, {c.word})))
        << r.out;
    // Start 5 gives 15 / 10 = page 1 and start 0 gives 10 / 10 = page 1. Start 1500000000 gives
    // page 150000001, still "of 3", because the page number is not held to the page count.
    EXPECT_NE(r.out.find("<b>Page " + n((c.first + 10) / 10) + " of 3</b>"), std::string::npos);
    // The server receives the word as typed, "abc" included, and not the number read from it.
    EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms phone_book " + c.word + "^|^"}));
  }
}

// The page count is the total over ten, rounded up; one page has no bar.
TEST_F(AddressBook, PageCountRoundsUp) {
  struct Case {
    int total;
    int pages;  // 0: no bar
  };
  // The pairs stand on both sides of a full page: 10 fits on one, 11 needs a second, 20 fills two
  // and 21 needs a third.
  const std::vector<Case> cases = {{10, 0}, {11, 2}, {20, 2}, {21, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    serve({{"get-sms phone_book", book}});
    write_file(book, entries(1, 10) + total(c.total));
    const std::string out = phone_book("[null]", "1", "5").out;
    if (c.pages == 0) {
      // With a single page the search row is the last thing in the form, so a bar of any kind
      // would break this ending.
      EXPECT_TRUE(out.ends_with(search_end + "</form>\n")) << out;
      continue;
    }
    EXPECT_NE(out.find("<b>Page 1 of " + n(c.pages) + "</b>"), std::string::npos);
    EXPECT_TRUE(out.ends_with("<input type=\"hidden\" name=\"max_pg_no\" id=\"max_pg_no\" value=\"" + n(c.pages) +
                              "\"></form>\n"));
  }
}

// An eleventh entry opens a row and ends the reading: its total is never
// read, so no pagination bar follows.
TEST_F(AddressBook, EleventhEntryOnlyOpensARow) {
  serve({{"get-sms phone_book", book}});
  // Two entries more than a page holds, with the total behind them, where reading does not reach.
  write_file(book, entries(1, 12) + total(40));
  const auto r = phone_book("[null]", "1", "5");
  // The white tag is the opening of row 11, as colour(10) is white. It gets no cells and does not
  // count, so no_elements stays at 11.
  EXPECT_NE(r.out.find(main_row(10, "Name10", "1010") + white + fill(no_elements, {"11"})), std::string::npos);
  EXPECT_EQ(r.out.find("Name11"), std::string::npos);
  // Had the total of 40 been read, four pages and a bar with this field would have followed.
  EXPECT_EQ(r.out.find("max_pg_no"), std::string::npos);
  // Below the limit and sorted without asking: the total counts as 0.
  EXPECT_NE(r.out.find(fill(sort_allowed_below, {"0", "0"})), std::string::npos);
}

// Answers and files that leave nothing to list.
TEST_F(AddressBook, ErrorsAndEmptyResults) {
  // The reply is the server's answer to the listing, the file is what lies at book, and expected
  // is what stands between the form tags.
  struct Case {
    std::string name, reply;
    std::optional<std::string> file;  // the result file, nullopt: none
    std::string expected;
  };
  const std::string back = fill(unsuccessful, {"smsPhone.html", n(uid)});
  const std::string add_only = fill(empty_book, {n(uid)});
  // Three outcomes are kept apart. An answer with ERROR anywhere in it, or none, gives the Back
  // button; a path with no file behind it prints nothing; a file whose first record is no usable
  // entry gives the empty book. The binary case states its length of 10, because the string would
  // otherwise end at the zero byte.
  const std::vector<Case> cases = {
      {"error answer", "ERROR: search failed", std::nullopt, back},
      {"error inside the answer", "/var/run/x ERROR", std::nullopt, back},
      {"silent server", "@silent", std::nullopt, back},
      {"missing result file", "/var/run/RESPONSE_FILE", std::nullopt, ""},
      {"empty result file", book, "", add_only},
      {"only a total", book, total(0), add_only},
      {"zero length first", book, "0 " + entries(1, 1), add_only},
      {"length that is no number", book, "x" + entries(1, 1), add_only},
      {"record cut short", book, "90   Name^|^", add_only},
      {"binary bytes", book, std::string("\xff\0\x01garbage", 10), add_only},
      {"length beyond the file", book, "999999999   Name^|^1^|^^|^", add_only},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve({{"get-sms phone_book", c.reply}});
    // Sets or removes the file for each case, so that a result left by an earlier one cannot be
    // listed.
    put_file(book, c.file);
    // The whole output is compared, so even a stray table header would fail.
    EXPECT_EQ(phone_book("[null]", "1", "5").out, "<form>" + c.expected + "</form>\n");
  }
}

// The sort state file's first character: "1" means sorted by number; an
// empty file, any other character or no file means by name.
TEST_F(AddressBook, SortStateChoosesTheSearchLabel) {
  struct Case {
    const char* content;  // nullptr: no file
    bool by_number;
  };
  // "10" counts as sorted by number since one character is looked at, and "x1" does not since the
  // 1 is not the first.
  const std::vector<Case> cases = {{"1\n", true}, {"10", true}, {"0\n", false},
                                   {"", false},    {"x1", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(none)");
    serve({{"get-sms phone_book", book}});
    write_file(book, entries(1, 1) + total(1));
    // Writing or deleting the state file each time keeps the "no file" case from reading the
    // content of the case before.
    if (c.content != nullptr) write_file("/var/AddressBook/sort_status", c.content);
    else ::unlink("/var/AddressBook/sort_status");
    const std::string out = phone_book("[null]", "1", "5").out;
    EXPECT_NE(out.find(fill(c.by_number ? search_by_number : search_by_name) + search_end), std::string::npos);
    // The pick list reads the same state file but has a search row of its own, so both pages are
    // checked against one state.
    const std::string pick = page({tmpl("viewPhoneBook.html", "~webscript phone_book_display~"), "[null]", "1"}).out;
    // The two rows differ just in their label, so finding the right one also tells that the other
    // was not printed in its place.
    EXPECT_NE(pick.find(c.by_number ? fill(pick_search_by_number) : pick_search_by_name()), std::string::npos);
  }
}

// Names and numbers with markup, quotes, apostrophes and closing tags are
// printed harmlessly in text, attributes and the search word of the bar.
TEST_F(AddressBook, HostileDataIsEscaped) {
  serve({{"get-sms phone_book", book}});
  // The second entry is ordinary. The total of 30 makes three pages, which is needed to get a bar
  // with the search word in its links.
  write_file(book, entry("<b>\"Bo's\"</b>&", "+1 '2'</script>", "</textarea>") + entries(2, 1) + total(30));
  const auto r = phone_book("x\"'<", "1", "5");
  // In cell text the angle brackets and the ampersand are escaped, while both kinds of quote are
  // left as they are.
  EXPECT_NE(r.out.find("<td class=celltop> &lt;b&gt;\"Bo's\"&lt;/b&gt;&amp; </td><td class=celltop> +1 '2'&lt;/script&gt; </td>"),
            std::string::npos);
  // The same name inside a quoted value needs its quotes escaped too, or the first of them would
  // end the attribute.
  EXPECT_NE(r.out.find("value=\"&lt;b&gt;&quot;Bo&#39;s&quot;&lt;/b&gt;&amp;\" id=list1>"), std::string::npos);
  EXPECT_NE(r.out.find("id=\"phno1\" value=\"+1 &#39;2&#39;&lt;/script&gt;\">"), std::string::npos);
  // The search word is escaped for the link's attribute; 11 is the start of the second page.
  EXPECT_NE(r.out.find("<a href=\"smsPhone.html?7&x&quot;&#39;&lt;&11&5\">"), std::string::npos);
  EXPECT_EQ(r.out.find("<b>\""), std::string::npos);
  // A raw phone number in its attribute would put a quote directly after the closing script tag.
  // The page's own scripts do not end that way, so the search finds nothing but unescaped data.
  EXPECT_EQ(r.out.find("</script>\""), std::string::npos);
  // The start index word comes from the request too.
  const auto s = phone_book("[null]", "1\"><script>", "5");
  // The word begins with 1 but is echoed whole, so its quote and brackets have to be escaped in
  // the hidden field.
  EXPECT_NE(s.out.find(fill(start_cnt, {"1&quot;&gt;&lt;script&gt;"})), std::string::npos);
}

}  // namespace
