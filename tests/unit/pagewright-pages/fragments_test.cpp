// The shared page fragments, printed in-process: row colours, pagination
// bars, selectors and the UCS-2 encoders.
#include "pagewright/pages/fragments.h"
#include "pagewright/engine/output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace pagewright;
namespace {

// Runs one fragment against an Output that writes into a string, so a test can compare the markup
// byte for byte. The flush has to come before the return, because out is destroyed only after the
// return value has been formed.
std::string printed(const std::function<void(Output&)>& print) {
  std::string page;
  Output out(page);
  print(out);
  out.flush();
  return page;
}

const std::string grey = "<tr bgcolor=\"#EEEEEE\">\n";
const std::string white = "<tr bgcolor=\"#FFFFFF\">\n";

TEST(RowColour, OddPositiveRowsAreGrey) {
  struct Case {
    int row;
    // A reference is enough here, since grey and white are namespace constants that outlive the
    // cases.
    const std::string& want;
  };
  // The negative odd row pins down the sign: -1 % 2 is -1 in C++, not 1, and such a row is
  // expected white. The largest int is odd and positive, hence grey.
  for (const Case& c : {Case{1, grey}, Case{3, grey}, Case{0, white}, Case{2, white}, Case{-1, white}, Case{-2, white},
                        Case{2147483647, grey}})
    EXPECT_EQ(printed([&](Output& out) { row_colour(out, c.row); }), c.want) << c.row;
}

// The opening shared by the five-step and ten-step bars. The tests put it, the page numbers and
// step_tail together and compare the whole output, so a changed space or attribute in the markup
// fails them.
const std::string step_head =
    "\n<tr><td align=center><table cellspacing=3 cellpadding=0 border=0 width=50% align=center class=bdtext>"
    "<tr><td align=right><b>Pages:</b>&nbsp;</td><td align=left>&nbsp;";
const std::string step_tail = "</td></tr></table></td></tr>";
// The current page: its number in bold, without a link.
std::string bold(int n) { return "<b><font color=\"#003466\">" + std::to_string(n) + "</font></b>&nbsp;&nbsp;"; }
// A link to page n, which begins at entry start. With five entries a page, start is 5 * (n - 1) +
// 1, so page 7 begins at 31.
std::string five_link(int start, int n) {
  return "<a href=\"smsTrig.html?7&" + std::to_string(start) + "\"><b><u><font color=\"#336799\">" + std::to_string(n) +
         "</font></u></b></a>&nbsp;&nbsp;";
}
// The ten-step bar nests its tags the other way round, font outside b and u, so the two link
// helpers cannot be merged without changing the expected bytes.
std::string ten_link(int start, int n) {
  return "<a href=\"smsUsers.html?7&" + std::to_string(start) + "\"><font color=\"#336799\"><b><u>" +
         std::to_string(n) + "</u></b></font></a>&nbsp;&nbsp;";
}

// The braces hold, in order, the page count, the search word, the page name, the start entry, the
// entry total and the number printed after the "?" of each link.
TEST(StepPagination, FiveAndTenStepBlocks) {
  // 12 entries, five a page, at the second page: three pages, no arrows.
  EXPECT_EQ(printed([](Output& out) {
              // Pages begin at entries 1, 6 and 11, so start 6 is page (6 - 1) / 5 + 1 = 2 and is
              // the one in bold.
              five_step_pagination(out, {3, "", "smsTrig.html", 6, 12, 7});
            }),
            step_head + five_link(1, 1) + bold(2) + five_link(11, 3) + step_tail);
  // 60 entries at start 26: the second block of five pages, back to 1,
  // pages 6 to 10, on to 51.
  EXPECT_EQ(printed([](Output& out) {
              // A block of five pages covers 25 entries. The back arrow goes to 26 - 25 = 1 and
              // the forward arrow to 26 + 25 = 51, which is printed because 51 is still within the
              // 60 entries.
              five_step_pagination(out, {12, "", "smsTrig.html", 26, 60, 7});
            }),
            step_head + "&nbsp;&nbsp;<a href=\"smsTrig.html?7&1\"><<</a>&nbsp;&nbsp;" + bold(6) + five_link(31, 7) +
                five_link(36, 8) + five_link(41, 9) + five_link(46, 10) +
                "&nbsp;&nbsp;<a href=\"smsTrig.html?7&51\">>></a>&nbsp;&nbsp;" + step_tail);
  // Ten a page, 100 entries exactly: all ten pages and nothing beyond.
  std::string pages;
  for (int k = 0; k < 10; ++k) pages += k == 0 ? bold(1) : ten_link(10 * k + 1, k + 1);
  EXPECT_EQ(printed([](Output& out) {
              // The next block would begin at entry 101, past the total of 100, so no forward
              // arrow follows page 10.
              ten_step_pagination(out, {10, "", "smsUsers.html", 1, 100, 7});
            }),
            step_head + pages + step_tail);
  // One page or none: nothing.
  EXPECT_EQ(printed([](Output& out) { five_step_pagination(out, {1, "", "smsTrig.html", 1, 5, 7}); }), "");
  EXPECT_EQ(printed([](Output& out) { ten_step_pagination(out, {0, "", "smsUsers.html", 1, 0, 7}); }), "");
}

// The opening of the "Page x of y" bar, where shown is worked out from the start entry and of is
// the page count passed in.
std::string pop_head(int shown, int of) {
  return "\n<tr><td align=center><table cellspacing=3 cellpadding=0 border=0 width=86% align=center "
         "class=bdtext><tr><td colspan=3>&nbsp;</td></tr><tr><td align=right nowrap><b>Page " +
         std::to_string(shown) + " of " + std::to_string(of) + "</b>&nbsp;&nbsp;</td><td align=left nowrap>&nbsp;";
}
// The closing part with the Go box. go_args are the leading arguments of submitpg, already quoted
// as script strings, and the page count is repeated in the hidden max_pg_no field.
std::string pop_tail(const std::string& go_args, int pages) {
  return "&nbsp;&nbsp;&nbsp;&nbsp;<input type=\"text\" size=\"5\" name=\"pg_no\" id=\"pg_no\">"
         "&nbsp;&nbsp;<input type=\"button\" class=button value=\"Go\" onclick=\"submitpg(" +
         go_args +
         ",this);\"></td></tr></table></td></tr><input type=\"hidden\" name=\"max_pg_no\" "
         "id=\"max_pg_no\" value=\"" +
         std::to_string(pages) + "\">";
}

TEST(PageOfPagesPagination, HeadingPagesAndLinksByPageName) {
  // 25 entries at start 11: page 2 of 3, no First, no next.
  const std::string other_link = "<a href=\"smsGroup.html?7&friends&";
  // With ten entries a page, start 11 is page (11 - 1) / 10 + 1 = 2. Page numbers come in blocks
  // of ten, so three pages fit in the first block and need no arrows on either side.
  EXPECT_EQ(printed([](Output& out) {
              page_of_pages_pagination(out, {3, "friends", "smsGroup.html", 11, 25, 7});
            }),
            pop_head(2, 3) + other_link + "1\"><font color=\"#336799\"><b><u>1</u></b></font></a>&nbsp;&nbsp;" +
                bold(2) + other_link + "21\"><font color=\"#336799\"><b><u>3</u></b></font></a>&nbsp;&nbsp;" +
                pop_tail("'smsGroup.html?7','friends'", 3));

  // 400 entries at start 101 on the address book: First and previous to 1,
  // pages 11 to 20, next to 201 and Last to 391.
  std::string want = pop_head(11, 40) +
                     "&nbsp;<a href=\"smsPhone.html?7&[null]&1&5\"><u><b><< First</b></u></a>&nbsp;&nbsp;"
                     "<a href=\"smsPhone.html?7&[null]&1&5\"><b><</b></a>&nbsp;&nbsp;" +
                     bold(11);
  // Page n begins at entry 10 * n - 9, so page 12 links to 111 and page 20 to 191. On
  // smsPhone.html a further "&5" follows the start, which the other page names do not get.
  for (int n = 12; n <= 20; ++n)
    want += "<a href=\"smsPhone.html?7&[null]&" + std::to_string(10 * n - 9) + "&5\"><font color=\"#336799\"><b><u>" +
            std::to_string(n) + "</u></b></font></a>&nbsp;&nbsp;";
  // The next block begins at page 21, entry 201, and the last of the 40 pages at 10 * 40 - 9 =
  // 391.
  want +=
      "&nbsp;&nbsp;<a href=\"smsPhone.html?7&[null]&201&5\"><b>></b></a>&nbsp;&nbsp;"
      "<a href=\"smsPhone.html?7&[null]&391&5\"><b><u>Last >></u></b></a>" +
      pop_tail("'smsPhone.html?7','[null]'", 40);
  EXPECT_EQ(printed([](Output& out) {
              page_of_pages_pagination(out, {40, "[null]", "smsPhone.html", 101, 400, 7});
            }),
            want);

  // The sent list leaves the search word out; the group editor links
  // through its script; a start inside a page shows no page in bold.
  EXPECT_EQ(printed([](Output& out) {
              // The heading rounds start 5 down to page 1, but a page is bold only when its own
              // first entry equals the start. Neither 1 nor 11 equals 5, so both are links. The Go
              // button still passes the search word that the links omit.
              page_of_pages_pagination(out, {2, "x", "smsSent.html", 5, 20, 3});
            }),
            pop_head(1, 2) +
                "<a href=\"smsSent.html?3&1\"><font color=\"#336799\"><b><u>1</u></b></font></a>"
                "&nbsp;&nbsp;<a href=\"smsSent.html?3&11\"><font color=\"#336799\"><b><u>2</u></b>"
                "</font></a>&nbsp;&nbsp;" +
                pop_tail("'smsSent.html?3','x'", 2));
  EXPECT_EQ(printed([](Output& out) {
              // The script call receives the address, the search word and the start as three
              // separate quoted strings, instead of one joined address.
              page_of_pages_pagination(out, {2, "grp", "smsEditgrp.html", 1, 20, 3});
            }),
            pop_head(1, 2) + bold(1) +
                "<a href=\"javascript:editgrp('smsEditgrp.html?3','grp','11');\"><font color=\"#336799\">"
                "<b><u>2</u></b></font></a>&nbsp;&nbsp;" +
                pop_tail("'smsEditgrp.html?3','grp'", 2));
  EXPECT_EQ(printed([](Output& out) { page_of_pages_pagination(out, {1, "x", "smsGroup.html", 1, 10, 3}); }), "");
}

// Past the first block, with pages beyond it: the arrows of the sent list
// leave the search word out; the group editor's arrows are plain links,
// only its page numbers go through its script.
TEST(PageOfPagesPagination, ArrowsOfTheSentListAndTheGroupEditor) {
  struct Case {
    const char* page_name;
    std::string arrow;   // the arrows' address up to the start
    std::string number;  // a page number's link up to the start
    // Closes what number opened: a plain link needs only the end of its attribute, the script call
    // also its string and parenthesis.
    std::string number_end;
  };
  const Case cases[] = {
      // clang-format off
      {"smsSent.html", "smsSent.html?3&", "<a href=\"smsSent.html?3&", "\">"},
      {"smsEditgrp.html", "smsEditgrp.html?3&grp&", "<a href=\"javascript:editgrp('smsEditgrp.html?3','grp','",
       "');\">"},
      // clang-format on
  };
  for (const Case& c : cases) {
    // Start 101 opens the second block of ten pages. The block before it begins at 101 - 100 = 1,
    // so First and the previous arrow share one address here.
    std::string want = pop_head(11, 30) + "&nbsp;<a href=\"" + c.arrow + "1\"><u><b><< First</b></u></a>&nbsp;&nbsp;" +
                       "<a href=\"" + c.arrow + "1\"><b><</b></a>&nbsp;&nbsp;" + bold(11);
    for (int n = 12; n <= 20; ++n)
      want += c.number + std::to_string(10 * n - 9) + c.number_end + "<font color=\"#336799\"><b><u>" +
              std::to_string(n) + "</u></b></font></a>&nbsp;&nbsp;";
    want += "&nbsp;&nbsp;<a href=\"" + c.arrow + "201\"><b>></b></a>&nbsp;&nbsp;<a href=\"" + c.arrow +
            "291\"><b><u>Last >></u></b></a>" + pop_tail("'" + std::string(c.page_name) + "?3','grp'", 30);
    EXPECT_EQ(printed([&](Output& out) {
                page_of_pages_pagination(out, {30, "grp", c.page_name, 101, 300, 3});
              }),
              want)
        << c.page_name;
  }
}

TEST(PageOfPagesPagination, ModemForm) {
  // 120 entries make 12 pages, so the block from page 11 stops after 12 and neither the next arrow
  // nor Last is printed.
  std::string want = pop_head(11, 12) +
                     "&nbsp;<a href=\"smsInbox.html?4&1&3\"><u><b><< First</b></u></a>&nbsp;&nbsp;"
                     "<a href=\"smsInbox.html?4&1&3\"><b><</b></a>&nbsp;&nbsp;" +
                     bold(11) +
                     "<a href=\"smsInbox.html?4&111&3\"><font color=\"#336799\"><b><u>12</u></b></font></a>"
                     "&nbsp;&nbsp;" +
                     pop_tail("'smsInbox.html?4','3'", 12);
  EXPECT_EQ(printed([](Output& out) {
              // The extra argument 3 follows the start in every link and takes the place of the
              // search word in the Go button. The word "ignored" must not appear anywhere in the
              // output.
              page_of_pages_pagination_modem(out, {12, "ignored", "smsInbox.html", 101, 120, 4}, 3);
            }),
            want);
}

TEST(PageOfPagesPagination, SearchWordCannotLeaveItsAttributeOrScriptString) {
  const std::string page = printed([](Output& out) {
    page_of_pages_pagination(out, {2, "\"><script>x('1')</script>", "smsGroup.html", 1, 20, 1});
  });
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&quot;&gt;&lt;script&gt;"), std::string::npos);
  // In the Go button the word is a script string inside an HTML attribute. A browser decodes
  // character references before it runs the script, so &#39; would become a quote again and end
  // the string; \x27 stays part of it.
  EXPECT_NE(page.find("submitpg('smsGroup.html?1','\\x22\\x3e\\x3cscript\\x3ex(\\x271\\x27)"), std::string::npos);
}

TEST(PageOfPagesPagination, HugeStartIndexesDoNotOverflow) {
  const std::string page = printed([](Output& out) {
    page_of_pages_pagination(out, {3, "", "smsGroup.html", 2147483647, 30, 1});
  });
  // (2147483647 - 1) / 10 + 1 is 214748365. Rounding up by adding 9 first would overflow an int.
  // The heading is not limited to the page count of 3.
  EXPECT_NE(page.find("Page 214748365 of 3"), std::string::npos);
}

const std::string encoding_open =
    "<tr><td valign=\"top\" class=\"celltop\"><b>Encoding Type</b></td><td align=\"left\" class=\"celltop\">"
    "<select name=\"enctypes\" id=\"enctypes\" class=\"selectinput\" onChange=\"handleOnChange();\">";
// The three options with at most one marked as selected, followed by the end of the select that
// encoding_open leaves open.
std::string encoding_options(int selected) {
  return std::string(selected == 0 ? "<option value=\"0\" selected>ASCII</option>"
                                   : "<option value=\"0\">ASCII</option>") +
         (selected == 1 ? "<option value=\"1\" selected>ExtendedASCII</option>"
                        : "<option value=\"1\">ExtendedASCII</option>") +
         (selected == 2 ? "<option value=\"2\" selected>Unicode</option>" : "<option value=\"2\">Unicode</option>") +
         "</select><span id=\"enc\"></span>";
}

TEST(Selectors, EncodingSelectorByCodeAndMode) {
  // Code 0 selects ASCII, 1 ExtendedASCII and 2 to 6 Unicode. Modes 0 and 2 call the edit_ form of
  // the script and pass the mode on, while 1, 3 and -1 call the plain form. Codes 4 to 6 share one
  // script function and therefore pass the code as well.
  struct Case {
    int encoding, mode, selected;
    std::string script;
  };
  const Case cases[] = {
      // clang-format off
      {0, 0, 0, "edit_get7bitLink(0)"},          {0, 1, 0, "get7bitLink()"},
      {1, 2, 1, "edit_getextLink(2)"},           {1, 3, 1, "getextLink()"},
      {2, 0, 2, "edit_getUnicodeLink(0)"},       {2, -1, 2, "getUnicodeLink()"},
      {3, 2, 2, "edit_getUnicode_decLink(2)"},   {3, 1, 2, "getUnicode_decLink()"},
      {4, 0, 2, "edit_getUnicode_scriptLink(4,0)"}, {6, 2, 2, "edit_getUnicode_scriptLink(6,2)"},
      {5, 1, 2, "getUnicode_scriptLink(5)"},
      // clang-format on
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        printed([&](Output& out) { encoding_selector(out, c.encoding, c.mode); }),
        encoding_open + encoding_options(c.selected) + "<script>document.write(" + c.script + ");</script></td></tr>")
        << c.encoding << " " << c.mode;
  // An unknown code leaves the select open.
  EXPECT_EQ(printed([](Output& out) { encoding_selector(out, 7, 0); }), encoding_open);
  EXPECT_EQ(printed([](Output& out) { encoding_selector(out, -1, 1); }), encoding_open);
}

TEST(Selectors, PrioritySelectorSelectsItsValueOnly) {
  const std::string open =
      "<tr><td valign=\"top\" class=\"celltop\"><b>Priority</b></td><td align=\"left\" class=\"celltop\">"
      "<select name=\"priorityopt\" id=\"priorityopt\" class=\"selectinput\">";
  EXPECT_EQ(printed([](Output& out) { priority_selector(out, 3); }),
            open +
                "<option value=1>Low</option><option value=2>Normal</option><option value=3 selected>High</option>"
                "</select></td></tr>");
  // A value that matches no option leaves all three unmarked; there is no fallback to Normal as in
  // priority_name.
  EXPECT_EQ(printed([](Output& out) { priority_selector(out, 0); }),
            open +
                "<option value=1>Low</option><option value=2>Normal</option><option value=3>High</option>"
                "</select></td></tr>");
}

TEST(Ucs2Encoders, ListsAndCharacterReferences) {
  // stored holds characters as groups of four hexadecimal digits. The lists print each group's
  // value without leading zeros, so 0627 is 627 or 1575, while the references keep the digits as
  // stored.
  struct Case {
    std::string stored, hex, decimal, references;
    int count, reference_count;
  };
  // The encoders treat a foreign character differently. A list value stops at it, so the group
  // <b>" counts as 0, while a reference drops it and keeps the digit b. A zero byte ends the input
  // for all three, which is why that case gives its length of 9 explicitly.
  const Case cases[] = {
      // clang-format off
      {"00480069", "48;69", "72;105", "&#x0048;&#x0069;", 2, 2},
      {"", "0", "0", "", 1, 0},
      {"0627FFFF", "627;ffff", "1575;65535", "&#x0627;&#xFFFF;", 2, 2},
      // A short last group, and digits up to the first other character.
      {"00410", "41;0", "65;0", "&#x0041;&#x0;", 2, 2},
      {"00zz0041", "0;41", "0;65", "&#x00;&#x0041;", 2, 2},
      // Nothing but hexadecimal digits lands in a reference.
      {"<b>\"0041", "0;41", "0;65", "&#xb;&#x0041;", 2, 2},
      {std::string("0041\0" "0042", 9), "41", "65", "&#x0041;", 1, 1},
      // clang-format on
  };
  for (const Case& c : cases) {
    // Starting from leftover text shows that each encoder replaces the string instead of appending
    // to it.
    std::string out = "stale";
    EXPECT_EQ(hex_list_encode(c.stored, out), c.count) << c.stored;
    EXPECT_EQ(out, c.hex) << c.stored;
    EXPECT_EQ(decimal_list_encode(c.stored, out), c.count) << c.stored;
    EXPECT_EQ(out, c.decimal) << c.stored;
    // The reference count has its own column because empty input gives the lists a single "0" and
    // a count of 1, but yields no reference at all.
    EXPECT_EQ(character_reference_encode(c.stored, out), c.reference_count) << c.stored;
    EXPECT_EQ(out, c.references) << c.stored;
  }
}

}  // namespace
