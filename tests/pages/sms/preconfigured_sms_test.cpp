// Page cases of the pre-configured SMS pages: the list, the edit form and
// the pop-up pick list, against the SMS server double and the message file
// the server leaves in /var/config.
#include "tests/pages/engine/page_case.h"
#include "tests/pages/engine/page_text.h"

#include <optional>

using namespace pagecase;

namespace {

// Renders three page directives over prepared message files and compares all they print with HTML
// built here. Small builders make the expected rows, forms and page bars, and the tests join them
// in print order. The fixture's table runner puts a case's message file in place, renders a
// one-line template with the request words, then checks exit status and output. Two further tests
// run the pages against a server double to show that the file is read whatever the server does.
// Builders and pages share the user id and one-based message numbers, which recur in links and
// element ids.
constexpr const char* preconf_file = "/var/config/preconf_sms_tmp";
// The whole request, closing separator included. The server test compares recorded requests with
// it, while its reply rule is keyed on the leading part alone.
constexpr const char* preconf_request = "get-sms trigger preconf_sms^|^";
constexpr int user = 7;


// A message record: encoding, stored message, groups.
std::string message(int encoding, const std::string& text, const std::string& groups = "g1]|[") {
  // Each field is closed, not just separated, by ^|^, and each group inside the last field is
  // closed by ]|[ in the same way. message(0, "m1") therefore holds enc=0^|^m1^|^g1]|[^|^. Text
  // goes in unconverted, so for encodings 2 to 6 the caller passes four hex digits per character.
  return result_record("enc=" + std::to_string(encoding) + "^|^" + text + "^|^" + groups + "^|^");
}

// The numbered texts tell records apart, so a page that starts at the wrong record or drops one
// fails the comparison.
std::string messages(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i) file += message(0, "m" + std::to_string(i));
  return file;
}

// Takes a zero-based row, so callers pass n - 1: message 1 is row 0 and white, message 2 is row 1
// and #EEEEEE. The shade follows the message number, not the place on the page, so a page starting
// at message 6 opens with #EEEEEE.
std::string colour(int row) { return row % 2 == 1 ? "<tr bgcolor=\"#EEEEEE\">\n" : "<tr bgcolor=\"#FFFFFF\">\n"; }

// --- The list ---------------------------------------------------------------

const std::string list_header =
    "<tr bgcolor=#eff3f8><td class=tablehdng>Pre-Configured SMS</td><td class=tablehdng align=center>Encoding "
    "Type</td><td class=tablehdng>Pre-Configured Group</td><td class=tablehdng align=center>Edit</td><td "
    "class=tablehdng align=center>Delete</td></tr>";

// Stops just after opening the groups cell, because a record whose groups field is empty prints
// this much and no more. The text must be passed as the page shows it, already decoded and
// escaped; nothing is converted here.
std::string list_cells(int n, const std::string& text, const std::string& encoding_name) {
  return colour(n - 1) +
         formatted("<td class=celltop valign=top><textarea readonly class=inputbox_lan cols=40 rows=2>%s</textarea></td>",
           text.c_str()) +
         formatted("<td class=celltop valign=middle align=center>%s</td><td valign=top class=celltop>",
           encoding_name.c_str());
}

// Begins by closing the select that the caller has opened, so it must follow one. The edit link
// carries the user id first and the message number second: message 3 gives 7&3.
std::string list_controls(int n) {
  return formatted("</select><td class=celltop valign=middle align=center><input type=radio id=rd%d "
           "onclick=\"javascript:window.location.href='trigPreconfedit.html?%d&%d'\"></td><td class=celltop "
           "valign=middle align=center><input type=checkbox name=list  id=list%d onclick=delelem('%d')>&nbsp;"
           "</td></tr>",
           n, user, n, n, n);
}

// The defaults match a record made by message(0, text), so a case spells out only what differs
// from that.
std::string list_row(int n, const std::string& text, const std::string& encoding_name = "ASCII",
                     const std::string& options = "<option>g1</option>") {
  return list_cells(n, text, encoding_name) + "<select class=selectinput>" + options + list_controls(n);
}

// Expected while the file holds 1 to 99 messages, also when the start index lies past the end and
// no row is printed.
std::string add_button() {
  return formatted("<tr><td class=celldown colspan=5 align=left><input type=button value=Add class=button "
           "onclick=\"javascript:window.location.href='trigPreconfadd.html?%d'\"></td></tr></table>",
           user);
}
// Expected on its own, without list_header, when there are no messages: the file is empty or holds
// just a total of zero. The percent signs are doubled because this text goes through formatted,
// which turns them into single ones.
const std::string add_first =
    formatted("<tr><td colspan=5 class=celldown align=left><table width=100%% cellspacing=0 cellpadding=3 border=0><tr><td "
      "align=left width=60%% class=bdtext nowrap>Pre-Configured SMS</td><td width=30%% align=right> <input "
      "type=button value=Add class=button onclick=\"javascript:window.location.href='trigPreconfadd.html?%d'\">"
      "</td></tr></table></td></tr></table>",
      user);
// Replaces add_button from the hundredth message on, and still applies at 101. The button raises
// an alert instead of opening the add page.
const std::string add_refused =
    "<tr><td class=celldown colspan=5 align=left><input type=button value=Add class=button "
    "onclick=\"javascript:alert('Maximum configurable Pre-Configured-SMS is reached');\"></td></tr></table>";

// The five-step bar: its frame around the given links.
std::string bar(const std::string& links) {
  // Expected only with more than five records. Page p starts at message 5 * (p - 1) + 1, and links
  // come in blocks of five pages. With 100 messages and start index 96 the block is pages 16 to
  // 20, and the back arrow leads to 51, the start of page 11, which is the first page of the block
  // before.
  return "\n<tr><td align=center><table cellspacing=3 cellpadding=0 border=0 width=50% align=center "
         "class=bdtext><tr><td align=right><b>Pages:</b>&nbsp;</td><td align=left>&nbsp;" +
         links + "</td></tr></table></td></tr>";
}
// start is a message index while number is the label shown, so page 3 is passed as 11, 3.
std::string page_link(const char* page, int start, int number) {
  return formatted("<a href=\"%s?%d&%d\"><b><u><font color=\"#336799\">%d</font></u></b></a>&nbsp;&nbsp;", page, user,
           start, number);
}
// Marks the page whose first message is the start index. Starting at 3 in a list of twelve matches
// no page start, so all three page numbers stay links in that case.
std::string bold(int number) { return formatted("<b><font color=\"#003466\">%d</font></b>&nbsp;&nbsp;", number); }

// One row of a test table. The file is optional because an empty file and a missing one give
// different output: the first prints a "no messages" form of the page, the second prints nothing.
struct Case {
  const char* name;
  std::optional<std::string> file;  // nullopt: no file
  std::vector<std::string> words;   // request words
  std::string expected;             // what the directive prints
};

class PreconfPage : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    // Request words mostly hold just an index, so the id 7 in the expected links has to come from
    // this file.
    write_file("/var/run/user_id", "id=" + std::to_string(user) + "\n");
  }

  // Renders the directive in template templ for each case, with the case's
  // file in place, and compares what it prints.
  void expect_cases(const std::string& templ, const std::string& directive, const std::vector<Case>& cases) {
    // The square brackets are plain template text around the directive and mark where its output
    // begins and ends. A directive that prints nothing leaves [] and a newline, and a stray blank
    // at either end would fail the comparison.
    const std::string path = tmpl(templ, "[~webscript " + directive + "~]\n");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Set anew for each case, absence included, so no case depends on the records of the one
      // before it.
      put_file(preconf_file, c.file);
      std::vector<std::string> words = {path};
      words.insert(words.end(), c.words.begin(), c.words.end());
      const auto r = page(words);
      // Status 0 is required even where nothing is printed, as with a missing file. These checks
      // don't stop the loop, so later cases still run and the trace names the one that failed.
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, "[" + c.expected + "]\n");
    }
  }
};

}  // namespace

namespace {

const char* const list_page = "trigPreconfsms.html";

std::string rows(int from, int to) {
  std::string out;
  for (int n = from; n <= to; ++n) out += list_row(n, "m" + std::to_string(n));
  return out;
}

// A page covers five record numbers from the start index, which need not be the first of a page: 3
// of twelve shows 3 to 7. Leading digits are enough, so 2nd reads as 2, and without a word the
// list starts at 1.
TEST_F(PreconfPage, ListShowsFiveFromTheStartIndexThenAddAndPages) {
  // Record n has encoding n - 1. Encoding 2 shows 00480069 as 48;69, encoding 3 as decimal 72;105,
  // and 4 to 6 as character references that keep all four digits. Encoding 7 has no name and its
  // text is shown unchanged. Eight records also push the last three to a second page.
  const std::string mixed = message(0, "Hi") + message(1, "Hi") + message(2, "00480069") +
                            message(3, "00480069") + message(4, "00480069") + message(5, "0041") +
                            message(6, "0041") + message(7, "Hi");
  // Records with fields missing keep their number and place.
  const std::string gaps = message(0, "m1") + result_record("enc=0^|^") + result_record("enc=0^|^m3^|^") +
                           result_record("enc=0^|^m4^|^^|^") + message(0, "m5") + message(0, "m6");
  // A record without a groups field prints no row but uses up its number: in gaps, 2 and 3 are
  // absent, 4 stops at its open groups cell, and page 2 still starts at 6. The 600-byte text loses
  // its groups beyond byte 511 and drops out likewise, while the next record keeps number 2 and
  // its shade. Angle brackets and ampersands become entities; quotes and control bytes stay.
  expect_cases(
      list_page, "pre_conf_sms",
      {
          {"twelve messages, the last page", messages(12), {"11"},
           list_header + rows(11, 12) + add_button() +
               bar(page_link(list_page, 1, 1) + page_link(list_page, 6, 2) + bold(3))},
          {"a start index inside a page", messages(12), {"3"},
           list_header + rows(3, 7) + add_button() +
               bar(page_link(list_page, 1, 1) + page_link(list_page, 6, 2) + page_link(list_page, 11, 3))},
          {"a start index beyond the list", messages(3), {"6"}, list_header + add_button()},
          {"only the leading digits of the word", messages(3), {"2nd"}, list_header + rows(2, 3) + add_button()},
          {"no argument: the first page", messages(2), {}, list_header + rows(1, 2) + add_button()},
          {"99 messages: next block", messages(99), {"1"},
           list_header + rows(1, 5) + add_button() +
               bar(bold(1) + page_link(list_page, 6, 2) + page_link(list_page, 11, 3) +
                   page_link(list_page, 16, 4) + page_link(list_page, 21, 5) +
                   formatted("&nbsp;&nbsp;<a href=\"%s?%d&%d\">>></a>&nbsp;&nbsp;", list_page, user, 26))},
          {"100 messages: Add refused", messages(100), {"96"},
           list_header + rows(96, 100) + add_refused +
               bar(formatted("&nbsp;&nbsp;<a href=\"%s?%d&%d\"><<</a>&nbsp;&nbsp;", list_page, user, 51) +
                   page_link(list_page, 76, 16) + page_link(list_page, 81, 17) + page_link(list_page, 86, 18) +
                   page_link(list_page, 91, 19) + bold(20))},
          {"over the limit: Add refused too", messages(101), {"101"},
           list_header + rows(101, 101) + add_refused +
               bar(formatted("&nbsp;&nbsp;<a href=\"%s?%d&%d\"><<</a>&nbsp;&nbsp;", list_page, user, 76) + bold(21))},
          {"a body beyond 511 bytes loses its groups, the next record is still found",
           message(0, std::string(600, 'x')) + message(0, "next\x01\x7f"), {"1"},
           list_header + list_row(2, "next\x01\x7f") + add_button()},
          {"an empty file", "", {"1"}, add_first},
          {"only a total record", result_record("MAX_ELEMENTS=0"), {"1"}, add_first},
          {"no file", std::nullopt, {"1"}, ""},
          {"missing fields", gaps, {"1"},
           list_header + list_row(1, "m1") + list_cells(4, "m4", "ASCII") + list_row(5, "m5") + add_button() +
               bar(bold(1) + page_link(list_page, 6, 2))},
          {"no groups, several groups", message(0, "a", "[null]]|[") + message(0, "b", "g1]|[g2]|[h]|["), {"1"},
           list_header + list_cells(1, "a", "ASCII") + "<select disabled><option>&nbsp;&nbsp;</option>" +
               list_controls(1) + list_row(2, "b", "ASCII", "<option>g1</option><option>g2</option><option>h</option>") +
               add_button()},
          {"each encoding, first page", mixed, {"1"},
           list_header + list_row(1, "Hi", "ASCII") + list_row(2, "Hi", "Extended ASCII") +
               list_row(3, "48;69", "Unicode Hexadecimal") + list_row(4, "72;105", "Unicode Decimal") +
               list_row(5, "&#x0048;&#x0069;", "Unicode Arabic") + add_button() +
               bar(bold(1) + page_link(list_page, 6, 2))},
          {"each encoding, second page", mixed, {"6"},
           list_header + list_row(6, "&#x0041;", "Unicode Hindi") + list_row(7, "&#x0041;", "Unicode Any") +
               list_row(8, "Hi", "") + add_button() + bar(page_link(list_page, 1, 1) + bold(2))},
          {"hostile text and groups",
           message(0, "</textarea><script>alert('x')</script> & \"q\"", "<b>g'\"</b>]|[") +
               message(1, "&#x41; <!-- -->", "</select>]|["),
           {"1"},
           list_header +
               list_row(1, "&lt;/textarea&gt;&lt;script&gt;alert('x')&lt;/script&gt; &amp; \"q\"", "ASCII",
                        "<option>&lt;b&gt;g'\"&lt;/b&gt;</option>") +
               list_row(2, "&amp;#x41; &lt;!-- --&gt;", "Extended ASCII", "<option>&lt;/select&gt;</option>") +
               add_button()},
      });
}

TEST_F(PreconfPage, EveryPageAsksTheServerThenReadsTheFileWhateverTheAnswer) {
  start_sms_server({{"get-sms trigger preconf_sms", "ERROR no list"}});
  // The test writes this record itself, so seeing "kept" in the output shows that the page went on
  // to the file after the error reply.
  write_file(preconf_file, message(0, "kept"));
  const std::string expected_list = "[" + list_header + list_row(1, "kept") + add_button() + "]\n";
  EXPECT_EQ(page({tmpl("trigPreconfsms.html", "[~webscript pre_conf_sms~]\n"), "1"}).out, expected_list);
  // Non-empty output is enough here, because both pages print nothing when the file is missing.
  // Index 1 must exist in the file, as the edit form also prints nothing for a number past the
  // end.
  EXPECT_NE(page({tmpl("trigPreconfedit.html", "[~webscript edit_pre_conf_sms~]\n"), "1"}).out, "[]\n");
  EXPECT_NE(page({tmpl("viewPreconfsms.html", "[~webscript pop_up_pre_conf_sms~]\n"), "1"}).out, "[]\n");
  // Comparing the whole vector checks the count as well as the text: one request per page and no
  // repeat after the error.
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{preconf_request, preconf_request, preconf_request}));
}

TEST_F(PreconfPage, SilentServerOnlyDelaysThePage) {
  start_sms_server({{"get-sms", "@silent"}});
  write_file(preconf_file, message(0, "kept"));
  // The environment entry shortens the wait for the server, so the test doesn't sit through the
  // usual limit.
  const auto r = page({tmpl("trigPreconfsms.html", "[~webscript pre_conf_sms~]\n"), "1"},
                      {"PAGEWRIGHT_SMS_TIMEOUT_MS=100"});
  EXPECT_EQ(r.out, "[" + list_header + list_row(1, "kept") + add_button() + "]\n");
}

// --- The edit form ------------------------------------------------------------

std::string edit_form(int n, const std::string& text, int characters, int parts, const std::string& selector,
                      const std::string& groups) {
  // characters counts the message's own characters, neither stored digits nor entities: 71 groups
  // of four hex digits count as 71, and the script text counts as 11 + 8 + 1 + 9 = 29 before
  // escaping. Text passed through formatted needs doubled percent signs; the parts appended
  // directly have single ones.
  return formatted("<input type=hidden name=indexno id=indexno value=\"%d\">\n", n) +
         formatted("<tr><td class=celltop valign=top width=40%% nowrap><b>Pre-Configured SMS</b></td><td class=celltop "
           "valign=top><textarea cols=55 rows=4 class=inputbox_lan id=sms name=sms "
           "onmousemove=\"textCounter(this.form,maxlmt,4);\" onmouseout=\"textCounter(this.form,maxlmt,4);\" "
           "onKeyPress='textCounter(this.form,maxlmt,4);'onKeyDown='textCounter(this.form,maxlmt,4);' "
           "onKeyUp='textCounter(this.form,maxlmt,4);'>%s</textarea> <font color=\"red\" size=\"2\">*</font><span "
           "id=\"lan\"></span>&nbsp;&nbsp;<div style=\"font-size:0;height:9px;\"></div>Typed:&nbsp;&nbsp;<input "
           "disabled class=\"normal2bold2\" align=\"left\" size=3 value=%d id=\"char_in\" name=\"char_in\">&nbsp;"
           "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Left:&nbsp;&nbsp;<input disabled class=\"normal2bold2\" align=\"right\" "
           "size=3 value=\"\" id=\"char_left\" name=\"char_left\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Spanned:&nbsp;"
           "&nbsp;<input disabled class=\"normal2bold2\" align=\"right\" size=3 value=%d id=\"sms_in\" "
           "name=\"sms_in\"></td></tr><br></td></tr>",
           text.c_str(), characters, parts) +
         selector +
         "<tr><td class=celltop width=40% valign=top nowrap><b>Pre-Configured Group</b></td><td class=celltop>" +
         groups;
}

std::string groups_link() {
  // Follows the group select, even the empty one printed for [null]. When the groups field has no
  // items, both the select and these links are absent and the form ends at the open groups cell.
  return formatted("&nbsp;<a href=\"#\" onclick='window.open(\"viewGrp.html?%d&0&1\",\"windw\",\"height=450,width=300,"
           "scrollbars=yes, history=no,resizable=1\");'><b><u>[Groups]</u></b></a>&nbsp;&nbsp;<a href=\"#\" "
           "onclick=deleteOption('togrps')><u><b>[Delete]</b></u></a></td></tr>",
           user);
}

// The encoding selector: choice 0 ASCII, 1 Extended ASCII, 2 Unicode.
std::string selector(int choice, const std::string& script) {
  // Encodings 2 to 6 all select choice 2, so the script tells them apart: 2 and 3 have a call
  // each, while 4 to 6 share one that takes the stored encoding as its first argument.
  return std::string("<tr><td valign=\"top\" class=\"celltop\"><b>Encoding Type</b></td><td align=\"left\" "
                     "class=\"celltop\"><select name=\"enctypes\" id=\"enctypes\" class=\"selectinput\" "
                     "onChange=\"handleOnChange();\">") +
         (choice == 0 ? "<option value=\"0\" selected>ASCII</option>" : "<option value=\"0\">ASCII</option>") +
         (choice == 1 ? "<option value=\"1\" selected>ExtendedASCII</option>"
                      : "<option value=\"1\">ExtendedASCII</option>") +
         (choice == 2 ? "<option value=\"2\" selected>Unicode</option>" : "<option value=\"2\">Unicode</option>") +
         "</select><span id=\"enc\"></span>" + script + "</td></tr>";
}

// Matches the default group of message(). The name appears both as attribute value and as text,
// and the two are escaped differently: quotes become entities in the value but stay as they are in
// the text.
const std::string one_group = "<select id=togrps size=10 class=selectinput><option value=\"g1\">g1</option></select>";

TEST_F(PreconfPage, EditFormOfOneMessage) {
  // The middle record differs from its neighbours in encoding, length and groups, so picking the
  // wrong number shows in every part of the form.
  const std::string three = message(0, "a") + message(1, std::string(141, 'x'), "g1]|[g2]|[") + message(0, "c");
  // The same character in five encodings, so request word k picks encoding k + 1. 0041 is expected
  // as 41, as decimal 65 (4 * 16 + 1), or as a character reference.
  const std::string unicode_a =
      message(2, "0041") + message(3, "0041") + message(4, "0041") + message(5, "0041") + message(6, "0041");
  const std::string ascii_script = "<script>document.write(edit_get7bitLink(2));</script>";
  // The long texts sit one past what a single message holds: 161 against 160 for ASCII, 141
  // against 140 for Extended ASCII, 71 against 70 for Unicode. Each therefore expects two parts.
  // Unlike the list, this form has no default, so a missing argument prints nothing.
  expect_cases(
      "trigPreconfedit.html", "edit_pre_conf_sms",
      {
          {"Extended ASCII of 141 characters takes two parts", three, {"2"},
           edit_form(2, std::string(141, 'x'), 141, 2,
                     selector(1, "<script>document.write(edit_getextLink(2));</script>"),
                     "<select id=togrps size=10 class=selectinput><option value=\"g1\">g1</option><option "
                     "value=\"g2\">g2</option></select>") +
               groups_link()},
          {"ASCII of 161 characters", message(0, std::string(161, 'y')), {"1"},
           edit_form(1, std::string(161, 'y'), 161, 2, selector(0, ascii_script), one_group) + groups_link()},
          {"Unicode Hexadecimal", unicode_a, {"1"},
           edit_form(1, "41", 1, 1, selector(2, "<script>document.write(edit_getUnicodeLink(2));</script>"),
                     one_group) +
               groups_link()},
          {"Unicode Decimal", unicode_a, {"2"},
           edit_form(2, "65", 1, 1, selector(2, "<script>document.write(edit_getUnicode_decLink(2));</script>"),
                     one_group) +
               groups_link()},
          {"Unicode Arabic", unicode_a, {"3"},
           edit_form(3, "&#x0041;", 1, 1,
                     selector(2, "<script>document.write(edit_getUnicode_scriptLink(4,2));</script>"), one_group) +
               groups_link()},
          {"Unicode Hindi", unicode_a, {"4"},
           edit_form(4, "&#x0041;", 1, 1,
                     selector(2, "<script>document.write(edit_getUnicode_scriptLink(5,2));</script>"), one_group) +
               groups_link()},
          {"Unicode Any", unicode_a, {"5"},
           edit_form(5, "&#x0041;", 1, 1,
                     selector(2, "<script>document.write(edit_getUnicode_scriptLink(6,2));</script>"), one_group) +
               groups_link()},
          {"Unicode of 71 characters", message(2, [] {
             std::string s;
             for (int i = 0; i < 71; ++i) s += "0041";
             return s;
           }()),
           {"1"},
           edit_form(1, [] {
             // The first value is set before the loop, so 71 values are joined by 70 semicolons
             // with none at the end.
             std::string s = "41";
             for (int i = 1; i < 71; ++i) s += ";41";
             return s;
           }(), 71, 2, selector(2, "<script>document.write(edit_getUnicodeLink(2));</script>"), one_group) +
               groups_link()},
          {"no groups", message(0, "a", "[null]]|["), {"1"},
           edit_form(1, "a", 1, 1, selector(0, ascii_script), "<select id=togrps size=10 class=selectinput></select>") +
               groups_link()},
          {"a groups field without items", message(0, "a", ""), {"1"},
           edit_form(1, "a", 1, 1, selector(0, ascii_script), "")},
          {"no groups field", result_record("enc=0^|^a^|^"), {"1"}, ""},
          {"no message field", result_record("enc=0^|^"), {"1"}, ""},
          {"trailing letters after the number", three, {"3rd"},
           edit_form(3, "c", 1, 1, selector(0, ascii_script), one_group) + groups_link()},
          {"a number beyond the file", three, {"4"}, ""},
          {"no argument", three, {}, ""},
          {"no file", std::nullopt, {"1"}, ""},
          {"hostile text and groups",
           message(0, "</textarea><script>x</script>", "\"><script>'g'</script>]|[&amp;]|["), {"1"},
           edit_form(1, "&lt;/textarea&gt;&lt;script&gt;x&lt;/script&gt;", 29, 1, selector(0, ascii_script),
                     "<select id=togrps size=10 class=selectinput><option "
                     "value=\"&quot;&gt;&lt;script&gt;&#39;g&#39;&lt;/script&gt;\">\"&gt;&lt;script&gt;'g'&lt;/"
                     "script&gt;</option><option value=\"&amp;amp;\">&amp;amp;</option></select>") +
               groups_link()},
      });
}

// --- The pop-up pick list ---------------------------------------------------------

const std::string pop_header =
    "<tr><td class=tablehdng>Preconfigured SMS</td><td class=tablehdng align=center>Encoding Type</td><td "
    "class=tablehdng>Pre-Configured Group</td><td class=tablehdng>Select</td></tr>";
// Follows the last row, or the header directly when the start index lies past the end.
const std::string pop_close =
    "</td></tr></table><br><p align=right><input type=button class=button value=Close "
    "onclick='self.close();'></p>";
// Expected without pop_header, for a file that exists but holds no messages.
const std::string pop_none =
    "<br><p align=center valign=middle class=bdtext ><b>No Pre-Configured SMS.</b><br><input type=button "
    "class=button value=Close onclick='self.close();'></p></td></tr></table>";

// Like list_cells, ends inside the open groups cell, which is all that a record with an empty
// groups field prints. The encoding appears twice, as a number in the hidden field and as a name
// in its cell.
std::string pop_cells(int n, int encoding, const std::string& text, const std::string& encoding_name) {
  return colour(n - 1) + formatted("<input type=hidden name=\"enctype\" id=\"enctype%d\" value=\"%d\">", n, encoding) +
         formatted("<td class=celltop valign=top><textarea readonly id=preconf%d cols=15 rows=2>%s</textarea></td>", n,
           text.c_str()) +
         formatted("<td class=celltop valign=middle align=center>%s</td><td valign=top class=celltop>",
           encoding_name.c_str());
}

// disabled goes with a record whose groups are [null]. This page keeps [null] as the option's
// text, where the list shows a blank option and the edit form an empty select.
std::string pop_row(int n, const std::string& text, const std::string& options = "<option value=\"g1\">g1</option>",
                    int encoding = 0, const std::string& encoding_name = "ASCII", bool disabled = false) {
  return pop_cells(n, encoding, text, encoding_name) +
         formatted(disabled ? "<select id=togroups%d size=3 class=selectinput disabled>"
                    : "<select id=togroups%d size=3 class=selectinput>",
           n) +
         options + formatted("</select><td class=celltop><input type=radio id=rd%d onclick=\"post_values('%d')\"></td></tr>", n, n);
}

std::string pop_rows(int from, int to) {
  std::string out;
  for (int n = from; n <= to; ++n) out += pop_row(n, "m" + std::to_string(n));
  return out;
}

TEST_F(PreconfPage, PopUpPickList) {
  const char* pop_page = "viewPreconfsms.html";
  // Each record gets one step further. Garbage leaves only the row opening, an encoding adds the
  // hidden field, a text without a groups field adds nothing more, an empty groups field lets the
  // cells through, and the fifth record is complete. The list page prints nothing at all for its
  // records of the second and third kind.
  const std::string gaps = result_record("garbage") + result_record("enc=3^|^") + result_record("enc=3^|^0041^|^") +
                           result_record("enc=3^|^0041^|^^|^") + message(3, "0041");
  // A single word is the start index, but with the two words 7 and 1 the first page is expected.
  // Reading 7 as the start index would show the last message alone.
  expect_cases(
      pop_page, "pop_up_pre_conf_sms",
      {
          {"seven messages, the second page", messages(7), {"6"},
           pop_header + pop_rows(6, 7) + pop_close + bar(page_link(pop_page, 1, 1) + bold(2))},
          {"the broadcast form's link (user id and 1) gives the first page", messages(7), {"7", "1"},
           pop_header + pop_rows(1, 5) + pop_close + bar(bold(1) + page_link(pop_page, 6, 2))},
          {"a start index beyond the list", messages(2), {"6"}, pop_header + pop_close},
          {"an empty file", "", {"1"}, pop_none},
          {"no file", std::nullopt, {"1"}, ""},
          {"no groups, several groups", message(2, "0048", "[null]]|[") + message(4, "0048", "a]|[b]|["), {"1"},
           pop_header +
               pop_row(1, "48", "<option value=\"[null]\">[null]</option>", 2, "Unicode Hexadecimal", true) +
               pop_row(2, "&#x0048;", "<option value=\"a\">a</option><option value=\"b\">b</option>", 4,
                       "Unicode Arabic") +
               pop_close},
          {"missing fields", gaps, {"1"},
           pop_header + colour(0) + colour(1) +
               formatted("<input type=hidden name=\"enctype\" id=\"enctype%d\" value=\"%d\">", 2, 3) + colour(2) +
               formatted("<input type=hidden name=\"enctype\" id=\"enctype%d\" value=\"%d\">", 3, 3) +
               pop_cells(4, 3, "65", "Unicode Decimal") +
               pop_row(5, "65", "<option value=\"g1\">g1</option>", 3, "Unicode Decimal") + pop_close},
          {"hostile text and groups", message(1, "</textarea>'\"", "'><b>]|["), {"1"},
           pop_header +
               pop_row(1, "&lt;/textarea&gt;'\"", "<option value=\"&#39;&gt;&lt;b&gt;\">'&gt;&lt;b&gt;</option>", 1,
                       "Extended ASCII") +
               pop_close},
      });
}

}  // namespace
