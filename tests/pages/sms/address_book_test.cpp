// Address book pages through the real pagewright against the SMS server
// double: the main list.
#include "tests/pages/sms/address_book_case.h"

#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace pagecase;
using namespace addressbookcase;

namespace {

// A page of three entries, in full: rows numbered from the start index,
// alternating colours, the controls below the limit, the sort script with
// the total, the search row of a book sorted by name, no pagination bar.
TEST_F(AddressBook, FirstPageInFull) {
  serve({{"get-sms phone_book", book}});
  write_file(book, entry("Alice", "+49 171 555-0101", "Friend") + entry("Bob", "0171 5550102", "") +
                       entry("Carol", "(030) 555 0103", "Work") + total(3));
  const auto r = phone_book("[null]", "1", "5");
  EXPECT_EQ(r.status, 0);
  expect_golden("three entries", r.out);
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms phone_book 1^|^"}));
}

// The requests a page sends for its words: the sort request first when the
// sort choice reads as 0 or 1 (the word itself is sent), then the listing,
// short without a search and with the search text otherwise.
TEST_F(AddressBook, RequestsFollowTheWords) {
  struct Case {
    std::string search, start, sort;
    std::vector<std::string> requests;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"[null]", "1", "5", {"get-sms phone_book 1^|^"}},
      {"[null]", "11", "5", {"get-sms phone_book 11^|^"}},
      {"ab", "1", "5", {"get-sms phone_book ab^|^1^|^"}},
      {"[null]", "1", "0", {"sort-address-book 0^|^", "get-sms phone_book 1^|^"}},
      {"[null]", "21", "1", {"sort-address-book 1^|^", "get-sms phone_book 21^|^"}},
      {"Jo", "1", "1", {"sort-address-book 1^|^", "get-sms phone_book Jo^|^1^|^"}},
      {"[null]", "1", "abc", {"sort-address-book abc^|^", "get-sms phone_book 1^|^"}},
      {"[null]", "1", "2", {"get-sms phone_book 1^|^"}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search + " " + c.start + " " + c.sort);
    serve({{"get-sms phone_book", book}});
    write_file(book, entries(1, 1) + total(1));
    phone_book(c.search, c.start, c.sort);
    EXPECT_EQ(sms_requests(), c.requests);
  }
  // Pending send jobs change only the sort script: a sort choice in the
  // request still sends the sort request.
  write_file("/var/run/job_stats_file", "3\n");
  serve({{"get-sms phone_book", book}});
  expect_golden("pending send jobs", phone_book("[null]", "1", "0").out);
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
// pending send jobs give the script that refuses to sort. The page count
// is the total over ten, rounded up.
TEST_F(AddressBook, LimitAndSortScripts) {
  struct Case {
    int total;
    const char* jobs;  // first line of the pending-jobs file, nullptr: none
  };
  const std::vector<Case> cases = {{999, nullptr},   {1000, "0\n"},    {9999, ""},  {10000, nullptr}, {19999, nullptr},
                                   {20000, nullptr}, {25000, nullptr}, {50, "3\n"}, {20000, "12"}};
  for (const Case& c : cases) {
    const std::string name = "total " + n(c.total) + (c.jobs ? " jobs " + std::string(c.jobs) : "");
    SCOPED_TRACE(name);
    serve({{"get-sms phone_book", book}});
    write_file(book, entries(1, 10) + total(c.total));
    if (c.jobs != nullptr)
      write_file("/var/run/job_stats_file", c.jobs);
    else
      ::unlink("/var/run/job_stats_file");
    expect_golden(name, phone_book("[null]", "1", "5").out);
  }
}

// The second page: entry numbers 11 to 20 in ids, links and hidden fields,
// "no_elements" 21, "start_cnt" the word itself, and the pagination bar of
// the book with the search word in its links.
TEST_F(AddressBook, SecondPageAndItsBar) {
  serve({{"get-sms phone_book", book}});
  write_file(book, entries(11, 10) + total(25));
  expect_golden("second page", phone_book("Na", "11", "5").out);
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms phone_book Na^|^11^|^"}));
}

// Entries are numbered from the start index as the page was asked for it,
// wherever it stands within a page and however far out it is.
TEST_F(AddressBook, StartIndexesInsideAndBeyondAPage) {
  for (const std::string word : {"5", "abc", "1500000000"}) {
    SCOPED_TRACE(word);
    serve({{"get-sms phone_book", book}});
    write_file(book, entries(1, 2) + total(25));
    expect_golden("start " + word, phone_book("[null]", word, "5").out);
    EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms phone_book " + word + "^|^"}));
  }
}

// The page count is the total over ten, rounded up; one page has no bar.
TEST_F(AddressBook, PageCountRoundsUp) {
  for (const int count : {10, 11, 20, 21}) {
    SCOPED_TRACE(count);
    serve({{"get-sms phone_book", book}});
    write_file(book, entries(1, 10) + total(count));
    expect_golden("total " + n(count), phone_book("[null]", "1", "5").out);
  }
}

// An eleventh entry opens a row and ends the reading: its total is never
// read, so no pagination bar follows, and the sort script counts the total
// as 0.
TEST_F(AddressBook, EleventhEntryOnlyOpensARow) {
  serve({{"get-sms phone_book", book}});
  write_file(book, entries(1, 12) + total(40));
  const auto r = phone_book("[null]", "1", "5");
  expect_golden("ten rows and an opened row", r.out);
  EXPECT_EQ(r.out.find("Name11"), std::string::npos);
}

// Answers and files that leave nothing to list.
TEST_F(AddressBook, ErrorsAndEmptyResults) {
  struct Case {
    std::string name, reply;
    std::optional<std::string> file;  // the result file, nullopt: none
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"error answer", "ERROR: search failed", std::nullopt},
      {"error inside the answer", "/var/run/x ERROR", std::nullopt},
      {"silent server", "@silent", std::nullopt},
      {"missing result file", "/var/run/RESPONSE_FILE", std::nullopt},
      {"empty result file", book, ""},
      {"only a total", book, total(0)},
      {"zero length first", book, "0 " + entries(1, 1)},
      {"length that is no number", book, "x" + entries(1, 1)},
      {"record cut short", book, "90   Name^|^"},
      {"binary bytes", book, std::string("\xff\0\x01garbage", 10)},
      {"length beyond the file", book, "999999999   Name^|^1^|^^|^"},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve({{"get-sms phone_book", c.reply}});
    put_file(book, c.file);
    expect_golden(c.name, phone_book("[null]", "1", "5").out);
  }
}

// The sort state file's first character: "1" means sorted by number; an
// empty file, any other character or no file means by name. It chooses the
// search label of the main list and of the pick list.
TEST_F(AddressBook, SortStateChoosesTheSearchLabel) {
  const std::vector<const char*> states = {"1\n", "10", "0\n", "", "x1", nullptr};  // nullptr: no file
  for (const char* content : states) {
    const std::string state = std::string("state ") + (content ? content : "(none)");
    SCOPED_TRACE(state);
    serve({{"get-sms phone_book", book}});
    write_file(book, entries(1, 1) + total(1));
    if (content != nullptr)
      write_file("/var/AddressBook/sort_status", content);
    else
      ::unlink("/var/AddressBook/sort_status");
    expect_golden("main list " + state, phone_book("[null]", "1", "5").out);
    expect_golden("pick list " + state,
                  render("viewPhoneBook.html", "~webscript phone_book_display~", {"[null]", "1"}).out);
  }
}

// Names and numbers with markup, quotes, apostrophes and closing tags are
// printed harmlessly in text, attributes and the search word of the bar.
TEST_F(AddressBook, HostileDataIsEscaped) {
  serve({{"get-sms phone_book", book}});
  write_file(book, entry("<b>\"Bo's\"</b>&", "+1 '2'</script>", "</textarea>") + entries(2, 1) + total(30));
  const auto r = phone_book("x\"'<", "1", "5");
  expect_golden("hostile entry and search word", r.out);
  EXPECT_NE(
      r.out.find(
          "<td class=celltop> &lt;b&gt;\"Bo's\"&lt;/b&gt;&amp; </td><td class=celltop> +1 '2'&lt;/script&gt; </td>"),
      std::string::npos);
  EXPECT_NE(r.out.find("value=\"&lt;b&gt;&quot;Bo&#39;s&quot;&lt;/b&gt;&amp;\" id=list1>"), std::string::npos);
  EXPECT_NE(r.out.find("id=\"phno1\" value=\"+1 &#39;2&#39;&lt;/script&gt;\">"), std::string::npos);
  EXPECT_NE(r.out.find("<a href=\"smsPhone.html?7&x&quot;&#39;&lt;&11&5\">"), std::string::npos);
  EXPECT_EQ(r.out.find("<b>\""), std::string::npos);
  EXPECT_EQ(r.out.find("</script>\""), std::string::npos);
  // The start index word comes from the request too.
  const auto s = phone_book("[null]", "1\"><script>", "5");
  expect_golden("hostile start index", s.out);
  EXPECT_NE(s.out.find("id=\"start_cnt\" value=\"1&quot;&gt;&lt;script&gt;\">"), std::string::npos);
}

}  // namespace
