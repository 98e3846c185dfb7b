// Page cases of the action trigger pages: the table of the five actions and
// the edit form of one, against the SMS server double and the trigger file
// the server leaves in /var/config.
#include "tests/pages/engine/page_case.h"
#include "tests/pages/engine/page_text.h"

#include <optional>

using namespace pagecase;

namespace {

// The list cases put this file in place themselves, because the server double does not write it.
// The list page sends its request first and then reads the file; the edit page reads it without
// any request.
constexpr const char* ctrl_file = "/var/config/trigger_ctrl_tmp";
// The request as the double records it, with the closing field separator. The reply keys given to
// start_sms_server further down are shorter forms of this text.
constexpr const char* ctrl_request = "get-sms trigger ctrl_data^|^";
// SetUp stores this id in /var/run/user_id, and the Edit links must carry it: row 3 links to
// trigTriggersedit.html?7&3.
constexpr int user = 7;


// An action trigger record: encoding, stored trigger message, action, authenticate.
std::string trigger(int encoding, const std::string& text, const std::string& authenticate = "NO",
                    const std::string& action = "act") {
  // The last field ends with a separator as well, so trigger(0, "ADD", "YES") has the body
  // enc=0^|^ADD^|^act^|^YES^|^. Text goes in unescaped, which lets the hostile cases store raw
  // markup.
  return result_record("enc=" + std::to_string(encoding) + "^|^" + text + "^|^" + action + "^|^" + authenticate + "^|^");
}

// Builds long messages: repeat("0041", 122) is 488 hexadecimal digits, or 122 encoded characters.
// A count of zero gives an empty string.
std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Odd numbers are grey and even ones white. Callers pass the row number less one, so the first row
// is white and the second grey.
std::string colour(int row) { return row % 2 == 1 ? "<tr bgcolor=\"#EEEEEE\">\n" : "<tr bgcolor=\"#FFFFFF\">\n"; }

// Indexed by action number less one. The pages take these names from a record's position, not from
// its action field, which is why the records can all carry the placeholder "act" and still show
// five different names.
const char* const names[] = {"Add Number to Address Book", "Create new Group or Add Number to Group",
                             "Add New Preconfigured SMS", "Delete Number from Address Book", "Delete a Group"};

// One row of the list; action_text and action_attr are the escaped name in
// its two contexts.
std::string row(int r, const std::string& action_text, const std::string& action_attr, const std::string& text,
                const char* authenticate, int limit = 160) {
  // The row number goes into the ids, the Edit link and, less one, the colour. The action name
  // stands first in a quoted attribute and later in cell text, and the two places escape quotes
  // differently, hence the two parameters.
  std::string out = colour(r - 1) +
                    formatted("<input type=hidden name=\"actn%d\" id=\"actn%d\" value=\"%s\">", r, r, action_attr.c_str());
  // Row five has its own markup: celldown cells, no asc id and another order of textarea
  // attributes. The test is for the number 5, not for the last row, so a sixth row goes back to
  // the celltop form and a shorter list has no celldown row.
  if (r == 5)
    out += formatted("<td class=celldown valign=top>%s</td><td class=celldown><textarea rows=3 cols=35 id=txt%d "
             "class=inputbox_lan readonly onKeyDown='textCounter(this.form.txt%d,%d);' "
             "onKeyUp='textCounter(this.form.txt%d,%d);'>%s</textarea>&nbsp;&nbsp;<span id=acc%d></span></td><td "
             "class=celldown valign=middle align=center id=auth%d>%s</td><td class=celldown id=td%d valign=middle "
             "align=center><a href=\"#\" onclick=\"javascript:window.location.href='trigTriggersedit.html?%d&%d'\">"
             "<b><u>Edit</b></u></a></td>",
             action_text.c_str(), r, r, limit, r, limit, text.c_str(), r, r, authenticate, r, user, r);
  else
    out += formatted("<td class=celltop valign=top>%s</td><td class=celltop id=asc%d><textarea rows=3 cols=35 id=txt%d "
             "readonly class=inputbox_lan onKeyDown='textCounter(this.form.txt%d,%d);' "
             "onKeyUp='textCounter(this.form.txt%d,%d);'>%s</textarea>&nbsp;&nbsp;<span id=acc%d></span></td><td "
             "class=celltop valign=middle align=center id=auth%d>%s</td><td class=celltop id=td%d valign=middle "
             "align=center><a href=\"#\" onclick=\"javascript:window.location.href='trigTriggersedit.html?%d&%d'\">"
             "<b><u>Edit</b></u></a></td>",
             action_text.c_str(), r, r, r, limit, r, limit, text.c_str(), r, r, authenticate, r, user, r);
  // No newline follows the closing tag, so the next row's opening tag comes directly after it. The
  // comparison is exact and would fail on an added one.
  return out + "</tr>";
}

// Row number and action number are separate because they drift apart when a record is left out of
// the table. The action must be 1 to 5, as it indexes names. Those names hold no markup or quotes,
// so one string serves both contexts.
std::string named_row(int r, int action, const std::string& text, const char* authenticate, int limit = 160) {
  return row(r, names[action - 1], names[action - 1], text, authenticate, limit);
}

// The five actions, the first and fourth with authentication.
std::string five_actions() {
  // The action fields keep their default, so the names expected in five_rows can come from nowhere
  // but the position of the records.
  return trigger(0, "ADD", "YES") + trigger(1, "GRP") + trigger(0, "PRE") + trigger(0, "DEL", "YES") +
         trigger(0, "DELGRP");
}
// The limit is the same for the five rows although the second record has encoding 1: it follows
// the setting in api.conf, not the encoding of a record.
std::string five_rows(int limit) {
  return named_row(1, 1, "ADD", "Enabled", limit) + named_row(2, 2, "GRP", "Disabled", limit) +
         named_row(3, 3, "PRE", "Disabled", limit) + named_row(4, 4, "DEL", "Enabled", limit) +
         named_row(5, 5, "DELGRP", "Disabled", limit);
}

// One rendering of a page. An empty string in a file member means a file that exists with no
// content, which is a different case from nullopt.
struct Case {
  const char* name;
  std::optional<std::string> file;      // nullopt: no file
  std::optional<std::string> api_conf;  // nullopt: no file
  // Passed after the page's path. For the edit form the first word is the number of the record; an
  // empty list stands for a page opened without an argument.
  std::vector<std::string> words;       // request words
  // Given without the square brackets, which expect_cases adds around it.
  std::string expected;                 // what the directive prints
};

// Fixture for both pages: it provides the user id they put in links and a table-driven runner that
// swaps the input files between cases.
class ActionTriggerPage : public PageCase {
 protected:
  // The base class sets up first, so that the id file is written into an environment that already
  // exists.
  void SetUp() override {
    PageCase::SetUp();
    write_file("/var/run/user_id", "id=" + std::to_string(user) + "\n");
  }

  // Renders the directive in template templ for each case, with the case's
  // files in place, and compares what it prints.
  void expect_cases(const std::string& templ, const std::string& directive, const std::vector<Case>& cases) {
    // The brackets around the directive make an empty result visible as "[]" and show stray output
    // on either side of it.
    const std::string path = tmpl(templ, "[~webscript " + directive + "~]\n");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Both files are set for every case, also when they are to be absent, so that no case sees
      // what the previous one left.
      put_file(ctrl_file, c.file);
      put_file("/var/config/api.conf", c.api_conf);
      // The page's path comes first and the request words follow in order, as the edit form counts
      // on finding its number in the first one.
      std::vector<std::string> words = {path};
      words.insert(words.end(), c.words.begin(), c.words.end());
      const auto r = page(words);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, "[" + c.expected + "]\n");
    }
  }
};

TEST_F(ActionTriggerPage, ListOfTheActions) {
  // No replies are configured, yet the list goes on to read the file; what stops it is an error
  // answer or none, as the next two tests show.
  start_sms_server({});
  // A record without an action uses up no number; one without an
  // authenticate field uses up its number but shows no row.
  const std::string gaps = trigger(0, "ADD", "YES") + result_record("enc=0^|^no action^|^") + trigger(0, "GRP") +
                           result_record("enc=0^|^no authenticate^|^act^|^") + trigger(0, "DEL") + result_record("enc=0^|^");
  // Carries both kinds of quote and a tag, so that the sixth row shows the difference between
  // contexts: cell text escapes the angle brackets and keeps the quotes, while the hidden field's
  // value escapes the quotes too.
  const std::string hostile_action = "<b>'own' \"action\"</b>";
  // Reading stops at the total record, so "after" is not shown. Only the exact value enable lowers
  // the limit to 140. In the missing fields case DEL gets row number 3 but the name of action 4,
  // since the record without authenticate counts as an action and not as a row. The long message
  // turns 122 characters into 122 times 8, or 976, bytes of entities, well past 630.
  expect_cases(
      "trigTriggers.html", "action_triggers_list",
      {
          {"five actions and a total record", five_actions() + result_record("MAX_ELEMENTS=5") + trigger(0, "after"),
           std::nullopt, {}, five_rows(160)},
          {"Extended ASCII switched on", five_actions(), "unicode-status=enable\nextendedAscii-status=enable\n", {},
           five_rows(140)},
          {"Extended ASCII with another value", five_actions(), "extendedAscii-status=enabled\n", {},
           five_rows(160)},
          {"authenticate is exactly YES to be enabled", trigger(0, "a", "YESS") + trigger(0, "b", "yes"),
           std::nullopt, {}, named_row(1, 1, "a", "Disabled") + named_row(2, 2, "b", "Disabled")},
          {"a sixth record shows its own action", five_actions() + trigger(0, "six", "YES", hostile_action),
           std::nullopt, {},
           five_rows(160) + row(6, "&lt;b&gt;'own' \"action\"&lt;/b&gt;",
                                "&lt;b&gt;&#39;own&#39; &quot;action&quot;&lt;/b&gt;", "six", "Enabled")},
          {"missing fields", gaps, std::nullopt, {},
           named_row(1, 1, "ADD", "Enabled") + named_row(2, 2, "GRP", "Disabled") +
               named_row(3, 4, "DEL", "Disabled")},
          {"each encoding",
           trigger(2, "00480069") + trigger(3, "00480069") + trigger(4, "00480069") + trigger(6, "0041") +
               trigger(1, "\xe9t\xe9"),
           std::nullopt, {},
           named_row(1, 1, "48;69", "Disabled") + named_row(2, 2, "72;105", "Disabled") +
               named_row(3, 3, "&#x0048;&#x0069;", "Disabled") + named_row(4, 4, "&#x0041;", "Disabled") +
               named_row(5, 5, "\xe9t\xe9", "Disabled")},
          {"hostile trigger message", trigger(0, "</textarea><script>alert('x')</script>&"), std::nullopt, {},
           named_row(1, 1, "&lt;/textarea&gt;&lt;script&gt;alert('x')&lt;/script&gt;&amp;", "Disabled")},
          {"a converted message longer than 630 characters is shown whole", trigger(4, repeat("0041", 122)),
           std::nullopt, {}, named_row(1, 1, repeat("&#x0041;", 122), "Disabled")},
          {"an empty file", "", std::nullopt, {}, ""},
          {"no file", std::nullopt, std::nullopt, {}, ""},
      });
  // The list asks the same thing whatever the files hold, including when there is no file.
  for (const std::string& request : sms_requests()) EXPECT_EQ(request, ctrl_request);
  // One request for each of the eleven cases. Without this count the loop above would pass on an
  // empty list; a new case in the table has to raise it.
  EXPECT_EQ(sms_requests().size(), 11u);
}

// The file is valid throughout, so the empty output must come from the server's side.
TEST_F(ActionTriggerPage, ListPrintsNothingWithoutAnAnswer) {
  write_file(ctrl_file, five_actions());
  const std::string path = tmpl("trigTriggers.html", "[~webscript action_triggers_list~]\n");
  // No server at all.
  EXPECT_EQ(page({path}).out, "[]\n");
  // The double is started after the first rendering on purpose, because that one needs nobody
  // listening.
  start_sms_server({{"get-sms trigger ctrl_data", "ERROR: no triggers"}});
  EXPECT_EQ(page({path}).out, "[]\n");
  // Just one request is recorded, since the first rendering had no server to reach.
  EXPECT_EQ(sms_requests(), std::vector<std::string>{ctrl_request});
}

// Covers a server that takes the request and does not reply, as opposed to one that is absent or
// answers with an error.
TEST_F(ActionTriggerPage, ListPrintsNothingWhenTheServerIsSilent) {
  write_file(ctrl_file, five_actions());
  start_sms_server({{"get-sms", "@silent"}});
  // The short timeout of 100 ms keeps the test from sitting out a longer wait for an answer that
  // will not come.
  const auto r = page({tmpl("trigTriggers.html", "[~webscript action_triggers_list~]\n")},
                      {"PAGEWRIGHT_SMS_TIMEOUT_MS=100"});
  EXPECT_EQ(r.out, "[]\n");
}

// --- The edit form --------------------------------------------------------------

// The encoding selector: choice 0 ASCII, 1 Extended ASCII, 2 Unicode.
std::string selector(int choice, const std::string& script) {
  // Marks one option as selected and puts the script behind the empty enc span in the same cell.
  // Record encodings 2, 3 and 4 all select Unicode, so the script is what tells them apart. A
  // choice outside 0 to 2 would select nothing.
  return std::string("<tr><td valign=\"top\" class=\"celltop\"><b>Encoding Type</b></td><td align=\"left\" "
                     "class=\"celltop\"><select name=\"enctypes\" id=\"enctypes\" class=\"selectinput\" "
                     "onChange=\"handleOnChange();\">") +
         (choice == 0 ? "<option value=\"0\" selected>ASCII</option>" : "<option value=\"0\">ASCII</option>") +
         (choice == 1 ? "<option value=\"1\" selected>ExtendedASCII</option>"
                      : "<option value=\"1\">ExtendedASCII</option>") +
         (choice == 2 ? "<option value=\"2\" selected>Unicode</option>" : "<option value=\"2\">Unicode</option>") +
         "</select><span id=\"enc\"></span>" + script + "</td></tr>";
}
const std::string ascii = selector(0, "<script>document.write(get7bitLink());</script>");

// Holds the number as the page read it, so the word "2&x" still gives the value 2.
std::string indexno(int n) { return formatted("<input type=hidden name=indexno id=indexno value=\"%d\">\n", n); }

// Ends with the selector and leaves the Authenticate row to the caller, because a record without
// that field prints the form up to this point. Action and text are inserted as given and must
// already be escaped.
std::string edit_form(int n, const std::string& action, const std::string& text, const std::string& encoding_selector) {
  return indexno(n) +
         formatted("<tr><td class=\"celltop\" nowrap valign=\"top\"><b>Trigger Action</b></td><td class=\"celltop\" "
           "valign=\"top\">%s</td></tr>",
           action.c_str()) +
         formatted("<tr><td class=\"celltop\" valign=\"top\"><b>Trigger Message</b></td><td class=\"celltop\"><textarea "
           "cols=\"25\" rows=\"4\" id=\"sms\" class=\"inputbox_lan\" onKeyDown=\"textCounter(this.form,maxlmt,3);\" "
           "onKeyUp=\"textCounter(this.form,maxlmt,3);\">%s</textarea>&nbsp;&nbsp;<span id=\"lan\"></span></td></tr>",
           text.c_str()) +
         encoding_selector;
}

// Differs from the unchecked row in the checked attribute alone; the rest must stay identical in
// both.
const std::string checked =
    "<tr><td class=\"celltop\" nowrap valign=\"top\"><b>Authenticate</b></td><td class=\"celltop\"><input "
    "type=\"checkbox\" id=\"authenticate\" name=\"authenticate\" checked>&nbsp;</td></tr>";
const std::string unchecked =
    "<tr><td class=\"celltop\" nowrap valign=\"top\"><b>Authenticate</b></td><td class=\"celltop\"><input "
    "type=\"checkbox\" id=\"authenticate\" name=\"authenticate\">&nbsp;</td></tr>";

TEST_F(ActionTriggerPage, EditFormOfOneAction) {
  start_sms_server({});
  // Nine records, and here each uses up its number even when fields are missing: the seventh has
  // just an encoding, and the one after it is still number 8. "YESS" is deliberate, since this
  // form accepts anything beginning with YES while the list shows the same value as Disabled.
  const std::string mixed = trigger(0, "ADD", "YESS") + trigger(1, "GRP", "YES") + trigger(2, "00480069") +
                            trigger(3, "00480069") + trigger(4, "00480069") + trigger(0, "six", "NO", "own") +
                            result_record("enc=0^|^") + result_record("enc=0^|^no auth^|^act^|^") +
                            trigger(0, "</textarea><script>alert(\"x\")</script>");
  // The form shrinks with the record: without a message the index field alone is printed, and
  // without authenticate the last row is missing. Record 6 has an action of its own, but the name
  // stays empty, unlike in the list. Number 10 lies past the nine records and prints nothing, as
  // does a number that falls on the total record.
  expect_cases(
      "trigTriggersedit.html", "edit_action_trigger",
      {
          {"authenticate beginning with YES is checked", mixed, std::nullopt, {"1"},
           edit_form(1, names[0], "ADD", ascii) + checked},
          {"the second action", mixed, std::nullopt, {"2"},
           edit_form(2, names[1], "GRP", selector(1, "<script>document.write(getextLink());</script>")) + checked},
          {"Unicode Hexadecimal", mixed, std::nullopt, {"3"},
           edit_form(3, names[2], "48;69", selector(2, "<script>document.write(getUnicodeLink());</script>")) +
               unchecked},
          {"Unicode Decimal", mixed, std::nullopt, {"4"},
           edit_form(4, names[3], "72;105", selector(2, "<script>document.write(getUnicode_decLink());</script>")) +
               unchecked},
          {"Unicode Arabic", mixed, std::nullopt, {"5"},
           edit_form(5, names[4], "&#x0048;&#x0069;",
                     selector(2, "<script>document.write(getUnicode_scriptLink(4));</script>")) +
               unchecked},
          {"a sixth record has no action name", mixed, std::nullopt, {"6"}, edit_form(6, "", "six", ascii) + unchecked},
          {"no message field", mixed, std::nullopt, {"7"}, indexno(7)},
          {"no authenticate field", mixed, std::nullopt, {"8"}, edit_form(8, "", "no auth", ascii)},
          {"hostile trigger message", mixed, std::nullopt, {"9"},
           edit_form(9, "", "&lt;/textarea&gt;&lt;script&gt;alert(\"x\")&lt;/script&gt;", ascii) + unchecked},
          {"trailing letters after the number", mixed, std::nullopt, {"2&x"},
           edit_form(2, names[1], "GRP", selector(1, "<script>document.write(getextLink());</script>")) + checked},
          {"a number beyond the file", mixed, std::nullopt, {"10"}, ""},
          {"the total record is no action", trigger(0, "ADD") + result_record("MAX_ELEMENTS=1"), std::nullopt, {"2"}, ""},
          {"no argument", mixed, std::nullopt, {}, ""},
          {"no file", std::nullopt, std::nullopt, {"1"}, ""},
      });
  // The edit page reads the file the last list left; it asks nothing.
  EXPECT_TRUE(sms_requests().empty());
}

}  // namespace
