// The broadcast trigger pages through the real pagewright against the SMS
// server double: the list of five per page, the edit form of one trigger,
// the authentic list as options.
#include "tests/pages/engine/page_case.h"
#include "tests/pages/engine/page_text.h"

#include <initializer_list>
#include <optional>

using namespace pagecase;

namespace {


std::string n(long v) { return std::to_string(v); }

// One record of a result file: length, three skipped bytes, body.
std::string record(const std::string& body) { return n(long(body.size() + 3)) + "---" + body; }

struct Trigger {
  std::string encoding = "0";
  std::string priority = "2";
  std::string message = "Hello";
  std::string broadcast = "Broadcast text";
  std::string groups = "sales]|[";
  std::string authenticate = "NO";
  std::string users = "[null]]|[";
  // Fields written: 7 for a whole record.
  int fields = 7;
  std::string body() const {
    const std::string all[] = {"encoding=" + encoding, priority, message, broadcast, groups, authenticate, users};
    std::string s;
    for (int i = 0; i < fields; ++i) s += all[i] + "^|^";
    return s;
  }
};

std::string trigger_file(const std::vector<Trigger>& triggers) {
  std::string s;
  for (const Trigger& t : triggers) s += record(t.body());
  return s;
}

std::vector<Trigger> numbered(int count) {
  std::vector<Trigger> v;
  for (int i = 1; i <= count; ++i) {
    Trigger t;
    t.message = "trigger " + n(i);
    t.broadcast = "message " + n(i);
    v.push_back(t);
  }
  return v;
}

// --- The list ------------------------------------------------------------------

constexpr std::string_view list_header =
    "<tr bgcolor=#eff3f8><td class=\"tablehdng\" ><b>Trigger Message</b></td><td class=\"tablehdng\">"
    "<b>Broadcast Message</b></td><td class=\"tablehdng\" align=center><b>Encoding Type</b></td>"
    "<td class=\"tablehdng\"><b>Priority</b></td><td class=\"tablehdng\"><b>Authenticate</b></td>"
    "<td class=\"tablehdng\" align=center><b>View/Edit</b></td><td class=\"tablehdng\" align=center><b>Delete</b>"
    "</td></tr>";
constexpr std::string_view list_row =
    "<td class=celltop><textarea cols=20 rows=4 class=inputbox_lan readonly name=\"trig%d\"> %s </textarea></td>"
    "<td class=celltop><textarea cols=35 rows=4 class=inputbox_lan readonly name=\"smstxt%d\"> %s </textarea>"
    "</td><td class=celltop cols=8 rows=2 valign=middle align=center>%s</td>"
    "<td class=celltop valign=middle align=center>%s</td><td class=celltop valign=middle align=center>%s</td>"
    "</td><td class=celltop id=\"cell%d\" valign=middle align=center>"
    "<input type=radio onclick=\"replace_space('trigSmsedit.html?%d','&%d');\"></td>"
    "<td class=celltop valign=middle align=center><input type=checkbox name=del id=del onclick=\"deltrig('%d')\">"
    "</td>";
constexpr std::string_view add_first =
    "<tr><td colspan=7 class=celldown align=left><table width=98%% cellspacing=0 cellpadding=3 border=0><tr>"
    "<td align=left width=40%% class=bdtext> Broadcast Triggers</td><td width=30%% align=right colspan=2> <input "
    "type=button value=Add class=button onclick=\"javascript:window.location.href='trigSmsadd.html?%d'\"></td>"
    "</tr></table></td></tr></table>";
constexpr std::string_view add_refused =
    "<tr><td class=celldown colspan=7><input type=button value=Add class=button "
    "onclick=\"javascript:alert('Maximum configurable Broadcast triggers is reached');\"></td></tr></table>";
constexpr std::string_view add_more =
    "<tr><td class=celldown colspan=7><input type=button value=Add "
    "onClick=\"javascript:window.location.href='trigSmsadd.html?%d'\" class=button></td></tr></table>";

std::string colour(int row) { return row % 2 == 1 ? "<tr bgcolor=\"#EEEEEE\">\n" : "<tr bgcolor=\"#FFFFFF\">\n"; }

std::string row(int number, const std::string& message, const std::string& broadcast,
                const std::string& encoding = "ASCII", const std::string& priority = "Normal",
                const std::string& authenticate = "Disabled") {
  const std::string k = n(number);
  return colour(number) +
         fill(list_row, {k, message, k, broadcast, encoding, priority, authenticate, k, "7", k, k}) + "</tr>\n";
}
std::string row(int number) { return row(number, "trigger " + n(number), "message " + n(number)); }

// The five-step bar of trigSms.html for user 7.
std::string bar(int triggers, int start) {
  const int pages = (triggers + 4) / 5;
  if (pages <= 1) return "";
  std::string s =
      "\n<tr><td align=center><table cellspacing=3 cellpadding=0 border=0 width=50% align=center "
      "class=bdtext><tr><td align=right><b>Pages:</b>&nbsp;</td><td align=left>&nbsp;";
  const int block = start / 25;
  if (block > 0) s += "&nbsp;&nbsp;<a href=\"trigSms.html?7&" + n(25 * block - 24) + "\"><<</a>&nbsp;&nbsp;";
  int printed = 0;
  for (int k = 0; k < 5; ++k, ++printed) {
    const int t = 25 * block + 1 + 5 * k, page = (t - 1) / 5 + 1;
    if (page > pages) break;
    if (t == start) s += "<b><font color=\"#003466\">" + n(page) + "</font></b>&nbsp;&nbsp;";
    else
      s += "<a href=\"trigSms.html?7&" + n(t) + "\"><b><u><font color=\"#336799\">" + n(page) +
           "</font></u></b></a>&nbsp;&nbsp;";
  }
  if (printed == 5 && triggers > 25 * block + 25)
    s += "&nbsp;&nbsp;<a href=\"trigSms.html?7&" + n(25 * block + 26) + "\">>></a>&nbsp;&nbsp;";
  return s + "</td></tr></table></td></tr>";
}

std::string rows(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += row(i);
  return s;
}

class BroadcastTriggerPages : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    write_file("/var/run/user_id", "id=7\n");
  }
  std::string list_page(const std::vector<std::string>& words) {
    std::vector<std::string> argv = {tmpl("trigSms.html", "[~webscript sms_trigger_list~]")};
    argv.insert(argv.end(), words.begin(), words.end());
    return page(argv).out;
  }
};

TEST_F(BroadcastTriggerPages, ListShowsFivePerPageWithTheAddControlAndTheBar) {
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}});
  struct Case {
    const char* what;
    int triggers;
    std::vector<std::string> words;
    std::string page;
  } cases[] = {
      {"7 triggers from 6", 7, {"6"}, std::string(list_header) + rows(6, 7) + fill(add_more, {"7"}) + bar(7, 6)},
      {"7 triggers from 1", 7, {"1"}, std::string(list_header) + rows(1, 5) + fill(add_more, {"7"}) + bar(7, 1)},
      {"5 triggers: no bar", 5, {"1"}, std::string(list_header) + rows(1, 5) + fill(add_more, {"7"})},
      {"99 triggers offer Add", 99, {"1"},
       std::string(list_header) + rows(1, 5) + fill(add_more, {"7"}) + bar(99, 1)},
      {"100 triggers refuse Add", 100, {"96"},
       std::string(list_header) + rows(96, 100) + std::string(add_refused) + bar(100, 96)},
      {"101 triggers refuse Add too", 101, {"1"},
       std::string(list_header) + rows(1, 5) + std::string(add_refused) + bar(101, 1)},
      {"start beyond the list", 7, {"11"}, std::string(list_header) + fill(add_more, {"7"}) + bar(7, 11)},
      {"start inside a page", 7, {"2"}, std::string(list_header) + rows(2, 6) + fill(add_more, {"7"}) + bar(7, 2)},
      {"no start index shows the first page", 7, {},
       std::string(list_header) + rows(1, 5) + fill(add_more, {"7"}) + bar(7, 1)},
      {"no trigger", 0, {"1"}, fill(add_first, {"7"})},
  };
  for (const Case& c : cases) {
    write_file("/var/run/trigger_list", trigger_file(numbered(c.triggers)));
    EXPECT_EQ(list_page(c.words), "[" + c.page + "]") << c.what;
  }
  const std::vector<std::string> requests = sms_requests();
  EXPECT_EQ(requests, std::vector<std::string>(std::size(cases), "get-sms trigger sms^|^"));
}

TEST_F(BroadcastTriggerPages, ListShowsEncodingsPrioritiesAndAuthentication) {
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}});
  std::vector<Trigger> t(7);
  t[0] = {.encoding = "2", .priority = "1", .message = "00480069", .broadcast = "0041", .authenticate = "YES"};
  t[1] = {.encoding = "3", .priority = "3", .message = "00480069", .broadcast = "", .authenticate = "YESS"};
  t[2] = {.encoding = "4", .priority = "0", .message = "00480069", .broadcast = "0627"};
  // The hostile trigger: markup and quotes in both messages.
  t[3] = {.encoding = "0",
          .priority = "9",
          .message = "</textarea><script>alert('x')</script>",
          .broadcast = "\"quoted\" & <b>bold</b>"};
  t[4] = {.encoding = "7", .message = "plain", .broadcast = "text"};
  write_file("/var/run/trigger_list", trigger_file({t[0], t[1], t[2], t[3], t[4]}));
  EXPECT_EQ(list_page({"1"}),
            "[" + std::string(list_header) +
                row(1, "48;69", "41", "Unicode Hexadecimal", "Low", "Enabled") +
                row(2, "72;105", "0", "Unicode Decimal", "High", "Disabled") +
                row(3, "&#x0048;&#x0069;", "&#x0627;", "Unicode Arabic", "Normal", "Disabled") +
                row(4, "&lt;/textarea&gt;&lt;script&gt;alert('x')&lt;/script&gt;",
                    "\"quoted\" &amp; &lt;b&gt;bold&lt;/b&gt;") +
                // An encoding without a name leaves its cell empty.
                row(5, "plain", "text", "") + fill(add_more, {"7"}) + "]");
}

TEST_F(BroadcastTriggerPages, ListRecordWithAMissingFieldKeepsItsPlace) {
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}});
  std::vector<Trigger> t = numbered(7);
  t[1].fields = 5;  // no authenticate field
  t[2].fields = 0;  // an empty record
  write_file("/var/run/trigger_list", trigger_file(t));
  EXPECT_EQ(list_page({"1"}),
            "[" + std::string(list_header) + row(1) + row(4) + row(5) + fill(add_more, {"7"}) + bar(7, 1) + "]");
}

TEST_F(BroadcastTriggerPages, ListPrintsNothingWithoutAList) {
  struct Case {
    const char* what;
    std::string reply;
  } cases[] = {
      {"error reply", "ERROR: no triggers"},
      {"error inside the reply", "/var/run/trigger_list ERROR"},
      {"file missing", "/var/run/no_such_list"},
      {"empty reply", ""},
      {"no reply", "@silent"},
  };
  write_file("/var/run/trigger_list", trigger_file(numbered(3)));
  start_sms_server({});
  for (const Case& c : cases) {
    // The double reads its replies for every request.
    servicestest::write_replies({{"get-sms trigger sms", c.reply}});
    EXPECT_EQ(list_page({"1"}), "[]") << c.what;
  }
}

// --- The edit form -------------------------------------------------------------

constexpr std::string_view index_field = "<input type=hidden id=indexno name=indexno value=\"%d\">\n";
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
constexpr std::string_view option = "<option value=\"%s\">%s</option>";
constexpr std::string_view to_row_close =
    "</select>&nbsp;<a href=\"#\" onclick=\"openwin();\"><u><b>[Groups]</b></u></a>&nbsp;"
    "<a href=\"#\" onclick=deleteOption('togrps')><u><b>[Delete]</b></u></a></td></tr>";
constexpr std::string_view group_count = "<input type=hidden name=nousrs id=nousrs value=\"%d\">";
constexpr std::string_view authenticate_on =
    " <tr><td class=celltop valign=top><b>Authenticate</b></td><td class=celltop>"
    "<input type=checkbox id=authenticate name=authenticate onclick='authlistval();' checked >&nbsp;</td></tr>";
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
constexpr std::string_view links_off = "<span id=addrbk></span>";
constexpr std::string_view users_open =
    "<tr><td class=celltop valign=top><b>Authentic Users</b></td><td class=celltop>"
    "<select id=tonos name=tonos size=3 class=selectinput>";
constexpr std::string_view users_close = "</select>&nbsp;%s</td></tr>";

std::string encoding_selector_0(const std::string& selected_option_and_script) {
  return "<tr><td valign=\"top\" class=\"celltop\"><b>Encoding Type</b></td><td align=\"left\" class=\"celltop\">"
         "<select name=\"enctypes\" id=\"enctypes\" class=\"selectinput\" onChange=\"handleOnChange();\">" +
         selected_option_and_script + "</td></tr>";
}
const std::string ascii_selector = encoding_selector_0(
    "<option value=\"0\" selected>ASCII</option><option value=\"1\">ExtendedASCII</option>"
    "<option value=\"2\">Unicode</option></select><span id=\"enc\"></span>"
    "<script>document.write(edit_get7bitLink(0));</script>");
const std::string unicode_selector = encoding_selector_0(
    "<option value=\"0\">ASCII</option><option value=\"1\">ExtendedASCII</option>"
    "<option value=\"2\" selected>Unicode</option></select><span id=\"enc\"></span>"
    "<script>document.write(edit_getUnicodeLink(0));</script>");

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
  return fill(index_field, {n(number)}) + fill(trigger_row, {message, n(characters)}) +
         fill(broadcast_row, {broadcast, "7", n(broadcast_characters), n(parts)}) + selector;
}

std::string to_row(const std::vector<std::pair<std::string, std::string>>& groups) {
  std::string s(to_row_open);
  for (const auto& [value, label] : groups) s += fill(option, {value, label});
  return s + std::string(to_row_close) + "\n" + fill(group_count, {n(long(groups.size()))});
}

std::string users_row(const std::vector<std::pair<std::string, std::string>>& users, const std::string& links) {
  std::string s(users_open);
  for (const auto& [value, label] : users) s += fill(option, {value, label});
  return s + fill(users_close, {links});
}

class BroadcastTriggerEdit : public BroadcastTriggerPages {
 protected:
  std::string edit_page(const std::vector<std::string>& words) {
    std::vector<std::string> argv = {tmpl("trigSmsedit.html", "[~webscript edit_broadcast_trigger~]")};
    argv.insert(argv.end(), words.begin(), words.end());
    return page(argv).out;
  }
};

TEST_F(BroadcastTriggerEdit, ShowsTheFormOfTheWantedTrigger) {
  start_sms_server({});
  std::vector<Trigger> t = numbered(3);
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
  write_file("/var/config/trigger_broadcast_tmp", trigger_file(t));
  EXPECT_EQ(edit_page({"2"}), "[" + form + "]");

  // Without authentication: an unchecked box, no links, no users.
  t[0].authenticate = "NO";
  t[0].groups = "";
  write_file("/var/config/trigger_broadcast_tmp", trigger_file(t));
  EXPECT_EQ(edit_page({"1"}), "[" + form_head(1, "trigger 1", 9, "message 1", 9, 1) + to_row({}) +
                                   std::string(authenticate_off) + users_row({}, std::string(links_off)) +
                                   priority_selector(2) + "]");
}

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
    t.broadcast = c.encoding == "2" ? [&] {
      std::string s;
      for (int i = 0; i < c.characters; ++i) s += "0041";
      return s;
    }()
                                    : std::string(std::size_t(c.characters), 'a');
    write_file("/var/config/trigger_broadcast_tmp", trigger_file({t}));
    const std::string out = edit_page({"1"});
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
  hex.encoding = "2";
  hex.message = "00480069";
  hex.broadcast = "00480069";
  write_file("/var/config/trigger_broadcast_tmp", trigger_file({hex}));
  EXPECT_TRUE(edit_page({"1"}).starts_with("[" + form_head(1, "48;69", 2, "48;69", 2, 1, unicode_selector)));
}

TEST_F(BroadcastTriggerEdit, BrokenOrMissingRecordsPrintNoOtherTrigger) {
  std::vector<Trigger> t = numbered(4);
  t[1].fields = 3;  // no broadcast message
  t[2].fields = 5;  // no authenticate field
  write_file("/var/config/trigger_broadcast_tmp", trigger_file(t));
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
  EXPECT_EQ(edit_page({"1"}), "[]");
}

TEST_F(BroadcastTriggerEdit, OutsideTextsArePrintedHarmlessly) {
  write_file("/var/run/user_id", "id=7'\");alert(1)//\n");
  Trigger t;
  t.message = "</textarea><script>alert(1)</script>";
  t.broadcast = "a'b\"c&d";
  t.groups = "\"><script>x</script>]|[O'Neil & Sons]|[";
  t.authenticate = "YES";
  t.users = "<i>Ann</i> \"A\"]|[+1 (555) 010-99]|[";
  write_file("/var/config/trigger_broadcast_tmp", trigger_file({t}));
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

// --- The authentic list as options ---------------------------------------------

constexpr std::string_view auth_option = "<option value=\"%s%s%s\">%s</option>";

TEST_F(BroadcastTriggerPages, AuthenticListAsOptions) {
  start_sms_server({{"get-sms trigger auth-list", "OK"}});
  write_file("/var/config/authenticate_list_tmp",
             record("Ann^|^123^|^") + record("Bob^|^") + record("") + record("\"O'Neil\" <b>^|^+49 30^|^"));
  const std::string t = tmpl("trigSmsadd.html", "[~webscript auth_list_broadcast~]");
  EXPECT_EQ(page({t}).out, "[" + fill(auth_option, {"Ann", "^|^", "123", "Ann"}) +
                               // A missing field keeps the record before.
                               fill(auth_option, {"Bob", "^|^", "123", "Bob"}) +
                               fill(auth_option, {"Bob", "^|^", "123", "Bob"}) +
                               fill(auth_option, {"&quot;O&#39;Neil&quot; &lt;b&gt;", "^|^", "+49 30",
                                                  "\"O'Neil\" &lt;b&gt;"}) +
                               "]");
  EXPECT_EQ(sms_requests(), std::vector<std::string>{"get-sms trigger auth-list^|^"});

  ::unlink("/var/config/authenticate_list_tmp");
  EXPECT_EQ(page({t}).out, "[]");
}

TEST_F(BroadcastTriggerPages, AuthenticListAfterAnErrorPrintsNothing) {
  write_file("/var/config/authenticate_list_tmp", record("Ann^|^123^|^"));
  const std::string t = tmpl("trigSmsadd.html", "[~webscript auth_list_broadcast~]");
  start_sms_server({});
  for (const char* reply : {"ERROR", "@silent"}) {
    servicestest::write_replies({{"get-sms trigger auth-list", reply}});
    EXPECT_EQ(page({t}).out, "[]") << reply;
  }
}

}  // namespace

namespace {

// Files no server writes: every trigger page still ends normally.
TEST_F(BroadcastTriggerPages, MalformedFilesEndThePageNormally) {
  std::string noise;
  unsigned seed = 12345;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise += char(seed >> 16);
  }
  const std::string files[] = {
      "999999999---enc=0^|^",
      std::string("12\0\0\0\0\0\0\0\0\0\0\0\0\0", 15),
      record("encoding=4^|^2^|^" + std::string(600, '0') + "^|^b^|^g^|^YES^|^u^|^"),
      record("=^|^^|^^|^^|^^|^^|^^|^") + record("encoding=99999999999^|^-99999999999^|^\xff\xfe^|^\x01^|^]|[]|[^|^YES^|^]|[]|[]|[^|^"),
      "-5---" + noise,
      "3   " + noise,
      noise,
  };
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}, {"get-sms trigger auth-list", "OK"}});
  const std::string list = tmpl("trigSms.html", "~webscript sms_trigger_list~");
  const std::string edit = tmpl("trigSmsedit.html", "~webscript edit_broadcast_trigger~");
  const std::string options = tmpl("trigSmsadd.html", "~webscript auth_list_broadcast~");
  for (const std::string& f : files) {
    write_file("/var/run/trigger_list", f);
    write_file("/var/config/trigger_broadcast_tmp", f);
    write_file("/var/config/authenticate_list_tmp", f);
    for (const auto& words : std::vector<std::vector<std::string>>{
             {list, "1"}, {list, "-2147483648"}, {list, "99999999999"}, {edit, "1"}, {edit, "2"}, {options}}) {
      const auto r = page(words);
      EXPECT_EQ(r.status, 0) << words[0] << " " << f.substr(0, 20);
    }
  }
}

}  // namespace
