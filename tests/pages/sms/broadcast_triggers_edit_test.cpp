// The broadcast trigger pages through the real pagewright against the SMS
// server double: the edit form of one trigger.
#include "tests/pages/sms/broadcast_triggers_case.h"

#include <initializer_list>
#include <optional>

using namespace pagecase;
using namespace broadcastcase;

namespace {

// --- The edit form -------------------------------------------------------------

constexpr std::string_view index_field = "<input type=hidden id=indexno name=indexno value=\"%d\">\n";
// The placeholders take the escaped message and its character count, in that order. Spanned is a
// fixed 1 here, unlike in the broadcast row, so no part count is passed for it.
constexpr std::string_view trigger_row =
    "<tr><td class=celltop nowrap valign=top><b>Trigger Message</b></td><td class=celltop><textarea cols=55 "
    "rows=4 id=trigmsg class=inputbox_lan onmousemove=\"textCounter(this.form,maxlmt,1);\" "
    "onmouseout=\"textCounter(this.form,maxlmt,1);\" onKeyPress='textCounter(this.form,maxlmt,1);' "
    "onKeyDown='textCounter(this.form,maxlmt,1);' onKeyUp='textCounter(this.form,maxlmt,1);'>%s</textarea>"
    "<font color=\"red\" size=\"2\">*</font><span id=\"lan1\"></span>&nbsp;&nbsp;"
    "<div style=\"font-size:0;height:9px;\"></div>Typed:&nbsp;&nbsp;<input disabled class=\"normal2bold2\" "
    "align=\"left\" size=3 value=%d id=\"tchar_in\" "
    "name=\"tchar_in\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Left:&nbsp;&nbsp;<input disabled "
    "class=\"normal2bold2\" align=\"right\" size=3 value=\"\" id=\"tchar_left\" "
    "name=\"tchar_left\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Spanned:&nbsp;&nbsp;<input disabled "
    "class=\"normal2bold2\" align=\"right\" size=3 value=1 id=\"tsms_in\" name=\"tsms_in\"><br></td></tr>\n";
// Four placeholders: the escaped text, the user id in the pop-up link, the character count and the
// part count. Blanks and attribute spelling matter, since the page is compared character by
// character.
constexpr std::string_view broadcast_row =
    "<tr><td class=celltop nowarp valign=top><b>Broadcast Message</b></td><td class=celltop><textarea cols=55 "
    "rows=4 id=sms class=inputbox_lan onmousemove=\"textCounter(this.form,maxlmt,2);\" "
    "onmouseout=\"textCounter(this.form,maxlmt,2);\" onKeyPress='textCounter(this.form,maxlmt,2);' "
    "onKeyDown='textCounter(this.form,maxlmt,2);' onKeyUp='textCounter(this.form,maxlmt,2);'>%s</textarea>"
    "<font color=\"red\" size=\"2\">*</font>&nbsp;&nbsp;<a href=\"#\"  "
    "onclick='window.open(\"viewPreconfsms.html?%d&1\",\"preconf\",\"height=550,width=500,scrollbars=no, "
    "history=no,resizable=1\");'><b><u>[Pre-Configured Message]</u></b></a>&nbsp;&nbsp;<span id=\"lan\"></span>"
    "<div style=\"font-size:0;height:9px;\"></div>Typed:&nbsp;&nbsp;<input disabled class=\"normal2bold2\" "
    "align=\"left\" size=3 value=%d id=\"char_in\" "
    "name=\"char_in\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Left:&nbsp;&nbsp;<input disabled "
    "class=\"normal2bold2\" align=\"right\" size=3 value=\"\" id=\"char_left\" "
    "name=\"char_left\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Spanned:&nbsp;&nbsp;<input disabled "
    "class=\"normal2bold2\" align=\"right\" size=3 value=%d id=\"sms_in\" name=\"sms_in\"><br></td></tr>\n";
constexpr std::string_view to_row_open =
    "<tr><td class=celltop valign=top><b>To</b></td><td class=celltop>"
    "<select size=3 name=togrps id=togrps class=selectinput>";
// A name goes in twice with different escaping: in the value attribute a double quote becomes an
// entity, in the label it stays as it is. Callers pass both forms already escaped.
constexpr std::string_view option = "<option value=\"%s\">%s</option>";
constexpr std::string_view to_row_close =
    "</select>&nbsp;<a href=\"#\" onclick=\"openwin();\"><u><b>[Groups]</b></u></a>&nbsp;"
    "<a href=\"#\" onclick=deleteOption('togrps')><u><b>[Delete]</b></u></a></td></tr>";
constexpr std::string_view group_count = "<input type=hidden name=nousrs id=nousrs value=\"%d\">";
constexpr std::string_view authenticate_on =
    " <tr><td class=celltop valign=top><b>Authenticate</b></td><td class=celltop>"
    "<input type=checkbox id=authenticate name=authenticate onclick='authlistval();' checked >&nbsp;</td></tr>";
// Both placeholders take the user id as text, so an id with quotes in it appears here in its
// script-escaped form.
constexpr std::string_view links_on =
    "<span id=addrbk><a href=\"#\" "
    "onclick='window.open(\"viewAuthlist.html?%s&1\",\"windw\",\"height=450,width=450,scrollbars=yes, "
    "history=no,resizable=1\");'><b><u>[Authentic List]</u></b></a>&nbsp;&nbsp;<a href=\"#\" "
    "onclick='window.open(\"viewPhone.html?%s&[null]&1\",\"windw\",\"height=450,width=450,scrollbars=yes, "
    "history=no,resizable=1\");'><b><u>[Address book]</u></b></a>&nbsp;&nbsp;"
    "<a href=\"#\" onclick=\"deleteOption('tonos');\"><u><b>[Delete]</b></u></a></span>";
constexpr std::string_view authenticate_off =
    " <tr><td class=celltop valign=top><b>Authenticate</b></td><td class=celltop>"
    "<input type=checkbox id=authenticate name=authenticate onclick='authlistval();' >&nbsp;</td></tr>";
// Without authentication the span is still printed under the same id, but empty.
constexpr std::string_view links_off = "<span id=addrbk></span>";
constexpr std::string_view users_open =
    "<tr><td class=celltop valign=top><b>Authentic Users</b></td><td class=celltop>"
    "<select id=tonos name=tonos size=3 class=selectinput>";
// The placeholder takes the links span, which puts the links into the same cell as the user list.
constexpr std::string_view users_close = "</select>&nbsp;%s</td></tr>";

// The argument has to bring the options, the closing select tag, the span and the script, because
// the select opened here is not closed here.
std::string encoding_selector_0(const std::string& selected_option_and_script) {
  return "<tr><td valign=\"top\" class=\"celltop\"><b>Encoding Type</b></td><td align=\"left\" class=\"celltop\">"
         "<select name=\"enctypes\" id=\"enctypes\" class=\"selectinput\" onChange=\"handleOnChange();\">" +
         selected_option_and_script + "</td></tr>";
}
// This is the default selector of form_head, as the default trigger has encoding 0.
const std::string ascii_selector = encoding_selector_0(
    "<option value=\"0\" selected>ASCII</option><option value=\"1\">ExtendedASCII</option>"
    "<option value=\"2\">Unicode</option></select><span id=\"enc\"></span>"
    "<script>document.write(edit_get7bitLink(0));</script>");
const std::string unicode_selector = encoding_selector_0(
    "<option value=\"0\">ASCII</option><option value=\"1\">ExtendedASCII</option>"
    "<option value=\"2\" selected>Unicode</option></select><span id=\"enc\"></span>"
    "<script>document.write(edit_getUnicodeLink(0));</script>");

// Values run from 1 to 3, so the name of value p is names[p - 1]: 3 marks "High". A number outside
// that range would leave no option selected.
std::string priority_selector(int selected) {
  std::string s =
      "<tr><td valign=\"top\" class=\"celltop\"><b>Priority</b></td><td align=\"left\" class=\"celltop\">"
      "<select name=\"priorityopt\" id=\"priorityopt\" class=\"selectinput\">";
  const char* names[] = {"Low", "Normal", "High"};
  for (int p = 1; p <= 3; ++p)
    s += "<option value=" + n(p) + (p == selected ? " selected>" : ">") + names[p - 1] + "</option>";
  return s + "</select></td></tr>";
}

// The form up to and with the encoding selector.
std::string form_head(int number, const std::string& message, int characters, const std::string& broadcast,
                      int broadcast_characters, int parts, const std::string& selector = ascii_selector) {
  // The "7" is the user id the fixture writes. It stays right for the hostile id too, because this
  // link prints just the leading number of the id, while links_on prints the whole escaped text.
  return fill(index_field, {n(number)}) + fill(trigger_row, {message, n(characters)}) +
         fill(broadcast_row, {broadcast, "7", n(broadcast_characters), n(parts)}) + selector;
}

// An empty list still gives the select box, now without options, and a count of 0.
std::string to_row(const std::vector<std::pair<std::string, std::string>>& groups) {
  std::string s(to_row_open);
  for (const auto& [value, label] : groups) s += fill(option, {value, label});
  return s + std::string(to_row_close) + "\n" + fill(group_count, {n(long(groups.size()))});
}

// The links are inserted as they stand, so pass either links_off or an already filled links_on.
std::string users_row(const std::vector<std::pair<std::string, std::string>>& users, const std::string& links) {
  std::string s(users_open);
  for (const auto& [value, label] : users) s += fill(option, {value, label});
  return s + fill(users_close, {links});
}

class BroadcastTriggerEdit : public BroadcastTriggerPages {
 protected:
  // The square brackets in the template mark where the printed text begins and ends: a page that
  // prints nothing gives "[]". The words follow the template path as arguments, and an empty list
  // means no trigger number.
  std::string edit_page(const std::vector<std::string>& words) {
    std::vector<std::string> argv = {tmpl("trigSmsedit.html", "[~webscript edit_broadcast_trigger~]")};
    argv.insert(argv.end(), words.begin(), words.end());
    return page(argv).out;
  }
};

TEST_F(BroadcastTriggerEdit, ShowsTheFormOfTheWantedTrigger) {
  // The double gets no replies, as this page is expected to work from the file alone; the empty
  // request list below confirms it.
  start_sms_server({});
  std::vector<Trigger> t = numbered(3);
  // The second of three records is replaced, so a page that picked a neighbour would show "trigger
  // 1" or "trigger 3". The users field alternates names and numbers: four entries make two
  // options, each with the name as label and the name and number joined in its value.
  t[1] = {.encoding = "0",
          .priority = "3",
          .message = "Hello",
          .broadcast = "Broadcast text",
          .groups = "sales]|[night shift]|[",
          .authenticate = "YES",
          .users = "Ann]|[123]|[Bob]|[+49 30 1234]|["};
  write_file("/var/config/trigger_broadcast_tmp", trigger_file(t));
  const std::string form =
      form_head(2, "Hello", 5, "Broadcast text", 14, 1) + to_row({{"sales", "sales"}, {"night shift", "night shift"}}) +
      std::string(authenticate_on) +
      users_row({{"Ann^|^123^|^", "Ann"}, {"Bob^|^+49 30 1234^|^", "Bob"}}, fill(links_on, {"7", "7"})) +
      priority_selector(3);
  // The page rule joins the trigger number and the template path in one word.
  EXPECT_EQ(edit_page({"2"}), "[" + form + "]");
  // The edit page asks the SMS server nothing.
  EXPECT_TRUE(sms_requests().empty());

  // A field that begins with "YES" checks the box (the list says Disabled).
  t[1].authenticate = "YESTERDAY";
  // The page reads the file anew on each run, so a changed record must be written again before the
  // next call.
  write_file("/var/config/trigger_broadcast_tmp", trigger_file(t));
  EXPECT_EQ(edit_page({"2"}), "[" + form + "]");

  // Without authentication: an unchecked box, no links, no users.
  t[0].authenticate = "NO";
  // An empty groups field must give a select box without options and a count of 0.
  t[0].groups = "";
  write_file("/var/config/trigger_broadcast_tmp", trigger_file(t));
  // The record still carries the default users entry "[null]", yet no option is expected. The
  // default priority "2" selects Normal.
  EXPECT_EQ(edit_page({"1"}), "[" + form_head(1, "trigger 1", 9, "message 1", 9, 1) + to_row({}) +
                                   std::string(authenticate_off) + users_row({}, std::string(links_off)) +
                                   priority_selector(2) + "]");
}

// The part counts have steps at which one more character costs another part. For encoding 0 one
// part holds 160 characters, while two parts hold 308, which is 154 each, so 309 needs a third.
// The cases sit on both sides of such steps.
TEST_F(BroadcastTriggerEdit, CountsCharactersAndParts) {
  struct Case {
    std::string encoding;
    int characters;  // of the broadcast message
    int parts;
  } cases[] = {
      {"0", 160, 1}, {"0", 161, 2}, {"0", 308, 2}, {"0", 309, 3}, {"1", 140, 1},
      {"1", 141, 2}, {"2", 70, 1},  {"2", 71, 2},
      // A record body holds at most 511 bytes, too few for 128 stored Unicode
      // characters; an encoding without a name counts by the Unicode rule too.
      {"7", 128, 2}, {"7", 129, 3},
  };
  for (const Case& c : cases) {
    Trigger t;
    t.encoding = c.encoding;
    // Stored Unicode takes four hex digits per character, so 71 characters are 284 bytes in the
    // record and must still count as 71. The other encodings store one byte per character. The
    // lambda is called on the spot to build the repeated text.
    t.broadcast = c.encoding == "2" ? [&] {
      std::string s;
      for (int i = 0; i < c.characters; ++i) s += "0041";
      return s;
    }()
                                    : std::string(std::size_t(c.characters), 'a');
    write_file("/var/config/trigger_broadcast_tmp", trigger_file({t}));
    const std::string out = edit_page({"1"});
    // The text starts at the count and ends at the part count of the broadcast row, so both
    // numbers are checked together. The id "char_in" with its opening quote cannot match the
    // trigger row, whose id is "tchar_in".
    const std::string spanned =
        "value=" + n(c.characters) + " id=\"char_in\" name=\"char_in\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
        "Left:&nbsp;&nbsp;<input disabled class=\"normal2bold2\" align=\"right\" size=3 value=\"\" id=\"char_left\" "
        "name=\"char_left\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Spanned:&nbsp;&nbsp;<input disabled "
        "class=\"normal2bold2\" align=\"right\" size=3 value=" +
        n(c.parts) + " id=\"sms_in\"";
    EXPECT_NE(out.find(spanned), std::string::npos) << c.encoding << " " << c.characters;
  }

  // Unicode texts are shown as their code values.
  Trigger hex;
  // Two characters, 0048 and 0069, are shown without their leading zeros and joined by a
  // semicolon: "48;69". The count is 2, not the length of the stored or the shown text.
  hex.encoding = "2";
  hex.message = "00480069";
  hex.broadcast = "00480069";
  write_file("/var/config/trigger_broadcast_tmp", trigger_file({hex}));
  // The comparison stops after the encoding selector, which must now have Unicode selected and
  // call the Unicode link script.
  EXPECT_TRUE(edit_page({"1"}).starts_with("[" + form_head(1, "48;69", 2, "48;69", 2, 1, unicode_selector)));
}

TEST_F(BroadcastTriggerEdit, BrokenOrMissingRecordsPrintNoOtherTrigger) {
  std::vector<Trigger> t = numbered(4);
  // Three fields end the record after the trigger message, and then not even the start of the form
  // is printed.
  t[1].fields = 3;  // no broadcast message
  // Five fields include the groups, but the expected form still stops before the group row, as the
  // missing field belongs to the part after the selector.
  t[2].fields = 5;  // no authenticate field
  write_file("/var/config/trigger_broadcast_tmp", trigger_file(t));
  // The words are the arguments after the template, and page is the text expected between the
  // brackets. One file with four records serves all the cases.
  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::string page;
  } cases[] = {
      {"no messages: nothing", {"2"}, ""},
      {"no authenticate field: up to the encoding selector", {"3"},
       form_head(3, "trigger 3", 9, "message 3", 9, 1)},
      {"text after the digits is ignored", {"4"},
       form_head(4, "trigger 4", 9, "message 4", 9, 1) + to_row({{"sales", "sales"}}) +
           std::string(authenticate_off) + users_row({}, std::string(links_off)) + priority_selector(2)},
      {"beyond the file", {"5"}, ""},
      {"no trigger number", {}, ""},
      {"trigger 0", {"0"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(edit_page(c.words), "[" + c.page + "]") << c.what;

  ::unlink("/var/config/trigger_broadcast_tmp");
  // Trigger 1 was whole in the file until now, so the empty page comes from the missing file.
  EXPECT_EQ(edit_page({"1"}), "[]");
}

// Outside text lands in three places with different rules: as element text, in a quoted attribute
// and in a script string inside an onclick attribute. Each text here would break out of its place
// if it were printed raw.
TEST_F(BroadcastTriggerEdit, OutsideTextsArePrintedHarmlessly) {
  // This replaces the id written by SetUp, so it has to come before the page runs.
  write_file("/var/run/user_id", "id=7'\");alert(1)//\n");
  Trigger t;
  // The count shown for this text is 36, its length before escaping: 11 + 8 + 8 + 9 characters.
  t.message = "</textarea><script>alert(1)</script>";
  t.broadcast = "a'b\"c&d";
  t.groups = "\"><script>x</script>]|[O'Neil & Sons]|[";
  t.authenticate = "YES";
  // One name and number pair: the label keeps the double quotes, the option value turns them into
  // entities.
  t.users = "<i>Ann</i> \"A\"]|[+1 (555) 010-99]|[";
  write_file("/var/config/trigger_broadcast_tmp", trigger_file({t}));
  // In the script string both kinds of quote become \x escapes, so neither can end the string or
  // the attribute around it. The remaining characters stay as they are.
  const std::string id = "7\\x27\\x22);alert(1)//";
  EXPECT_EQ(edit_page({"1"}),
            "[" + form_head(1, "&lt;/textarea&gt;&lt;script&gt;alert(1)&lt;/script&gt;", 36, "a'b\"c&amp;d", 7, 1) +
                to_row({{"&quot;&gt;&lt;script&gt;x&lt;/script&gt;", "\"&gt;&lt;script&gt;x&lt;/script&gt;"},
                        {"O&#39;Neil &amp; Sons", "O'Neil &amp; Sons"}}) +
                std::string(authenticate_on) +
                users_row({{"&lt;i&gt;Ann&lt;/i&gt; &quot;A&quot;^|^+1 (555) 010-99^|^",
                            "&lt;i&gt;Ann&lt;/i&gt; \"A\""}},
                          fill(links_on, {id, id})) +
                priority_selector(2) + "]");
}

}  // namespace
