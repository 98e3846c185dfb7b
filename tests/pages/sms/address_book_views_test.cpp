// Address book pages through the real pagewright against the SMS server
// double: the pick lists, the single-entry views and the plain list.
#include "tests/pages/sms/address_book_case.h"

#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace pagecase;
using namespace addressbookcase;

namespace {

// --- Pick lists ---------------------------------------------------------------

TEST_F(AddressBook, PickListInFull) {
  serve({{"get-sms phone_book", book}});
  write_file(book, entry("Alice", "+49 171 555-0101", "x") + entry("Bob", "0171 5550102", "y") + total(2));
  expect_golden("pick list", render("viewPhoneBook.html", "[~webscript phone_book_display~]", {"[null]", "1"}).out);
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms phone_book 1^|^"}));
}

// The three keywords differ only in the page name of their links.
TEST_F(AddressBook, PickListPageNames) {
  for (const std::string keyword : {"phone_book_display", "phone_book_display_add", "phone_book_display_authusr"}) {
    SCOPED_TRACE(keyword);
    serve({{"get-sms phone_book ERR", "ERROR"}, {"get-sms phone_book", book}});
    write_file(book, entries(11, 10) + total(35));
    expect_golden(keyword + " second page", render("pick.html", "~webscript " + keyword + " ab 11~").out);
    expect_golden(keyword + " unsuccessful", render("pick.html", "~webscript " + keyword + " ERR 1~").out);
  }
  EXPECT_EQ(sms_requests().back(), "get-sms phone_book ERR^|^1^|^");
}

// The group name of the hidden field comes from a third word, printed as an
// attribute value; without one the value is empty.
TEST_F(AddressBook, PickListGroupName) {
  serve({{"get-sms phone_book", book}});
  write_file(book, entries(1, 1) + total(1));
  const std::string out =
      render("pick.html", "~webscript phone_book_display_add [null] 1 My\"><script>x</script>~").out;
  expect_golden("hostile group name", out);
  EXPECT_NE(out.find("id=\"groupname\" value=\"My&quot;&gt;&lt;script&gt;x&lt;/script&gt;\">"), std::string::npos);
  EXPECT_EQ(out.find("<script>x"), std::string::npos);
  expect_golden("no group name", render("viewPhone.html", "~webscript phone_book_display_add~", {"[null]", "1"}).out);
}

TEST_F(AddressBook, PickListEmptyAndMissing) {
  serve({{"get-sms phone_book", book}});
  write_file(book, total(0));
  const std::string t = tmpl("viewPhAuthusrs.html", "~webscript phone_book_display_authusr~");
  expect_golden("empty book", page({t, "[null]", "1"}).out);
  ::unlink(book);
  EXPECT_EQ(page({t, "[null]", "1"}).out, "");
}

// --- Single-entry views -----------------------------------------------------------

// The entry number picks the record of the last listing: number mod 10,
// 10 for 0; "*^*" and the text after it do not change the number; a
// negative number prints nothing.
TEST_F(AddressBook, SingleEntryViewsPickTheRecord) {
  write_file("/var/run/RESPONSE_FILE", entries(1, 10) + total(10));
  struct Case {
    std::string word;
    int record;  // the entry shown, 0: nothing printed
  };
  const std::vector<Case> cases = {{"1", 1},        {"7", 7},  {"13", 3},   {"20", 10},
                                   {"20*^*xy", 10}, {"0", 10}, {"abc", 10}, {"-3", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::string view = render("viewDescription.html", "~webscript phone_book_name~", {c.word}).out;
    const std::string edit = render("smsEditno.html", "~webscript phone_book_edit~", {c.word}).out;
    if (c.record == 0) {
      EXPECT_EQ(view, "");
      EXPECT_EQ(edit, "");
      continue;
    }
    expect_golden("view " + c.word, view);
    expect_golden("edit " + c.word, edit);
    EXPECT_NE(view.find(">Name" + n(c.record) + "<"), std::string::npos);
  }
  EXPECT_TRUE(sms_requests().empty());
}

// Every record of the response file takes its place in the count, the
// total record too, and reading goes on after it.
TEST_F(AddressBook, SingleEntryViewsCountTheTotalRecord) {
  write_file("/var/run/RESPONSE_FILE", entries(1, 3) + total(3) + entries(5, 1));
  const std::string view = tmpl("viewDescription.html", "[~webscript phone_book_name~]");
  expect_golden("view 5", page({view, "5"}).out);
  EXPECT_EQ(page({view, "4"}).out, "[]");
  expect_golden("edit 15", render("smsEditno.html", "~webscript phone_book_edit~", {"15"}).out);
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
      // clang-format off
      {"no response file", std::nullopt, {view, "1"}},
      {"no argument", two, {view}},
      {"record beyond the file", two, {view, "5"}},
      {"record without its description", two, {view, "2"}},
      {"the total at the position", two, {view, "3"}},
      // clang-format on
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
  const std::string view = render("viewDescription.html", "~webscript phone_book_name~", {"1"}).out;
  const std::string edit = render("smsEditno.html", "~webscript phone_book_edit~", {"1"}).out;
  expect_golden("view", view);
  expect_golden("edit", edit);
  for (const std::string& out : {view, edit})
    for (const char* raw : {"<b>x", "'</textarea>", "</textarea><script>", "</script>&<"})
      EXPECT_EQ(out.find(raw), std::string::npos) << raw;
  EXPECT_NE(edit.find("value=\"&quot;&gt;&lt;b&gt;x&lt;/b&gt;\""), std::string::npos);
  EXPECT_NE(edit.find("value=\"&#39;+1&#39;&lt;/textarea&gt;\""), std::string::npos);
}

// --- Plain list -----------------------------------------------------------------------

// The plain list always sends the short listing request, prints its two
// trace lines, passes over a total record and reads on after it, and ends
// at an eleventh entry after opening its row.
TEST_F(AddressBook, PlainList) {
  serve({{"get-sms phone_book", book}});
  write_file(book, entries(11, 2) + total(2) + entry("Ann Lee", "+1 555", "z"));
  const std::string t = tmpl("list.html", "~webscript phone_book_list ab 11~");
  expect_golden("from 11 over a total record", page({t}).out);
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms phone_book 11^|^"}));

  write_file(book, entries(1, 11) + total(11));
  expect_golden("eleven entries", render("list-first.html", "~webscript phone_book_list x 1~").out);

  // Names that would break the unquoted value are quoted and escaped.
  write_file(book, entry("a=b'\"<x>", "1", "") + entry("", "2", "") + total(2));
  const std::string out = page({t}).out;
  expect_golden("hostile names", out);
  EXPECT_NE(out.find("value=\"a=b&#39;&quot;&lt;x&gt;\" id=list11>"), std::string::npos);
  EXPECT_NE(out.find("<td class=celltop> a=b'\"&lt;x&gt; </td>"), std::string::npos);
  EXPECT_NE(out.find("value=\"\" id=list12>"), std::string::npos);

  for (const char* reply : {"ERROR", "@silent", "/var/run/none"}) {
    serve({{"get-sms phone_book", reply}});
    EXPECT_EQ(page({t}).out, "") << reply;
  }
}

}  // namespace
