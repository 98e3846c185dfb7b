// The broadcast trigger pages through the real pagewright against the SMS
// server double: the list of five per page and the authentic list as options.
#include "tests/pages/sms/broadcast_triggers_case.h"

#include <initializer_list>
#include <optional>

using namespace pagecase;
using namespace broadcastcase;

namespace {

// --- The list ------------------------------------------------------------------

constexpr std::string_view list_header =
    "<tr bgcolor=#eff3f8><td class=\"tablehdng\" ><b>Trigger Message</b></td><td class=\"tablehdng\">"
    "<b>Broadcast Message</b></td><td class=\"tablehdng\" align=center><b>Encoding Type</b></td>"
    "<td class=\"tablehdng\"><b>Priority</b></td><td class=\"tablehdng\"><b>Authenticate</b></td>"
    "<td class=\"tablehdng\" align=center><b>View/Edit</b></td><td class=\"tablehdng\" align=center><b>Delete</b>"
    "</td></tr>";
// The placeholders are filled in order: number, message, number, broadcast message, encoding,
// priority, authentication, number, user id, number, number. The opening and closing row tags are
// not part of this text; row() adds them.
constexpr std::string_view list_row =
    "<td class=celltop><textarea cols=20 rows=4 class=inputbox_lan readonly name=\"trig%d\"> %s </textarea></td>"
    "<td class=celltop><textarea cols=35 rows=4 class=inputbox_lan readonly name=\"smstxt%d\"> %s </textarea>"
    "</td><td class=celltop cols=8 rows=2 valign=middle align=center>%s</td>"
    "<td class=celltop valign=middle align=center>%s</td><td class=celltop valign=middle align=center>%s</td>"
    "</td><td class=celltop id=\"cell%d\" valign=middle align=center>"
    "<input type=radio onclick=\"replace_space('trigSmsedit.html?%d','&%d');\"></td>"
    "<td class=celltop valign=middle align=center><input type=checkbox name=del id=del onclick=\"deltrig('%d')\">"
    "</td>";
// This takes the place of the column header and the rows when there is no trigger. The doubled
// percent signs come out as single ones, so the text must go through fill.
constexpr std::string_view add_first =
    "<tr><td colspan=7 class=celldown align=left><table width=98%% cellspacing=0 cellpadding=3 border=0><tr>"
    "<td align=left width=40%% class=bdtext> Broadcast Triggers</td><td width=30%% align=right colspan=2> <input "
    "type=button value=Add class=button onclick=\"javascript:window.location.href='trigSmsadd.html?%d'\"></td>"
    "</tr></table></td></tr></table>";
// Expected from 100 triggers on. It has no placeholder and is therefore used without fill.
constexpr std::string_view add_refused =
    "<tr><td class=celldown colspan=7><input type=button value=Add class=button "
    "onclick=\"javascript:alert('Maximum configurable Broadcast triggers is reached');\"></td></tr></table>";
constexpr std::string_view add_more =
    "<tr><td class=celldown colspan=7><input type=button value=Add "
    "onClick=\"javascript:window.location.href='trigSmsadd.html?%d'\" class=button></td></tr></table>";

// The colour follows the trigger number and not the place on the page, so a page that starts at
// trigger 2 begins with a white row.
std::string colour(int row) { return row % 2 == 1 ? "<tr bgcolor=\"#EEEEEE\">\n" : "<tr bgcolor=\"#FFFFFF\">\n"; }

// The defaults match those of Trigger: encoding "0", priority "2" and authenticate "NO". The texts
// have to be passed in already escaped, as they are inserted unchanged.
std::string row(int number, const std::string& message, const std::string& broadcast,
                const std::string& encoding = "ASCII", const std::string& priority = "Normal",
                const std::string& authenticate = "Disabled") {
  const std::string k = n(number);
  return colour(number) +
         fill(list_row, {k, message, k, broadcast, encoding, priority, authenticate, k, "7", k, k}) + "</tr>\n";
}
// The texts are the ones numbered() gives to the trigger with this number.
std::string row(int number) { return row(number, "trigger " + n(number), "message " + n(number)); }

// The five-step bar of trigSms.html for user 7.
std::string bar(int triggers, int start) {
  // Rounds up to whole pages: 7 triggers give 11 / 5 = 2 pages, while 5 give 9 / 5 = 1 and so no
  // bar.
  const int pages = (triggers + 4) / 5;
  if (pages <= 1) return "";
  std::string s =
      "\n<tr><td align=center><table cellspacing=3 cellpadding=0 border=0 width=50% align=center "
      "class=bdtext><tr><td align=right><b>Pages:</b>&nbsp;</td><td align=left>&nbsp;";
  // A block is five pages of five triggers. Start 96 falls into block 3, which covers triggers 76
  // to 100, pages 16 to 20.
  const int block = start / 25;
  // The back link leads to the first trigger of the block before: from block 3 that is 25 * 3 - 24
  // = 51.
  if (block > 0) s += "&nbsp;&nbsp;<a href=\"trigSms.html?7&" + n(25 * block - 24) + "\"><<</a>&nbsp;&nbsp;";
  int printed = 0;
  for (int k = 0; k < 5; ++k, ++printed) {
    // t is the first trigger of a page. In block 3 with k = 4 it is 1 + 75 + 20 = 96, which is
    // page 20.
    const int t = 25 * block + 1 + 5 * k, page = (t - 1) / 5 + 1;
    if (page > pages) break;
    // Only an exact page start is shown as the current page. With start 2 or with start 11 of 7
    // triggers no page matches, so every page is printed as a link.
    if (t == start) s += "<b><font color=\"#003466\">" + n(page) + "</font></b>&nbsp;&nbsp;";
    else
      s += "<a href=\"trigSms.html?7&" + n(t) + "\"><b><u><font color=\"#336799\">" + n(page) +
           "</font></u></b></a>&nbsp;&nbsp;";
  }
  // The forward link needs a full block and at least one trigger behind it. With 99 triggers from
  // 1 it leads to 26; with 100 from 96 the block ends at trigger 100 and there is none.
  if (printed == 5 && triggers > 25 * block + 25)
    s += "&nbsp;&nbsp;<a href=\"trigSms.html?7&" + n(25 * block + 26) + "\">>></a>&nbsp;&nbsp;";
  return s + "</td></tr></table></td></tr>";
}

std::string rows(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += row(i);
  return s;
}


TEST_F(BroadcastTriggerPages, ListShowsFivePerPageWithTheAddControlAndTheBar) {
  // The reply is not the list itself but the path of the file that holds it, so the file must be
  // in place before the page runs.
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}});
  // triggers is the number of records written to the file, words holds the start index if there is
  // one, and page is the text expected between the brackets.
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
  // One request per case, always without a start index: the page gets the whole list and picks its
  // five rows itself.
  const std::vector<std::string> requests = sms_requests();
  EXPECT_EQ(requests, std::vector<std::string>(std::size(cases), "get-sms trigger sms^|^"));
}

TEST_F(BroadcastTriggerPages, ListShowsEncodingsPrioritiesAndAuthentication) {
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}});
  std::vector<Trigger> t(7);
  // Encoding 2 shows hex values without leading zeros, so 0041 becomes "41". The fields left out
  // here keep their defaults.
  t[0] = {.encoding = "2", .priority = "1", .message = "00480069", .broadcast = "0041", .authenticate = "YES"};
  // Encoding 3 shows the same stored digits in decimal: hex 48 and 69 become 72 and 105. An empty
  // message shows as "0". "YESS" counts as Disabled, although the edit form goes by the first
  // three letters.
  t[1] = {.encoding = "3", .priority = "3", .message = "00480069", .broadcast = "", .authenticate = "YESS"};
  // Encoding 4 shows character references with all four digits. Priority "0", like the "9" of the
  // next trigger, has no name of its own and shows as Normal.
  t[2] = {.encoding = "4", .priority = "0", .message = "00480069", .broadcast = "0627"};
  // The hostile trigger: markup and quotes in both messages.
  t[3] = {.encoding = "0",
          .priority = "9",
          .message = "</textarea><script>alert('x')</script>",
          .broadcast = "\"quoted\" & <b>bold</b>"};
  t[4] = {.encoding = "7", .message = "plain", .broadcast = "text"};
  // Five of the seven elements are written, which fills one page exactly, so no bar is expected.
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

// A short record is left out, but it still uses up its number. The page shows triggers 1, 4 and 5;
// 6 and 7 do not move up, and the bar still counts seven.
TEST_F(BroadcastTriggerPages, ListRecordWithAMissingFieldKeepsItsPlace) {
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}});
  std::vector<Trigger> t = numbered(7);
  t[1].fields = 5;  // no authenticate field
  t[2].fields = 0;  // an empty record
  write_file("/var/run/trigger_list", trigger_file(t));
  EXPECT_EQ(list_page({"1"}),
            "[" + std::string(list_header) + row(1) + row(4) + row(5) + fill(add_more, {"7"}) + bar(7, 1) + "]");
}

// The list file exists with three triggers, so in the cases with an error, an empty reply or none,
// it is the reply that keeps the page empty. An ERROR after a valid path is enough for that.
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

// --- The authentic list as options ---------------------------------------------

constexpr std::string_view auth_option = "<option value=\"%s%s%s\">%s</option>";

TEST_F(BroadcastTriggerPages, AuthenticListAsOptions) {
  // Here the reply is a bare "OK"; the list itself lies in a file with a fixed path.
  start_sms_server({{"get-sms trigger auth-list", "OK"}});
  // Four records give four options. Bob has no number and takes over Ann's 123, and the empty
  // record repeats Bob with that same number, because a missing field keeps the value read before.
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
  // The server still answers "OK", so this is the case of a good reply without its file.
  EXPECT_EQ(page({t}).out, "[]");
}

TEST_F(BroadcastTriggerPages, AuthenticListAfterAnErrorPrintsNothing) {
  // A valid list is in place, so an option on the page would mean that the failed reply was
  // ignored.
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
  // The noise comes from a generator with a fixed seed, so a failure can be repeated. Unsigned
  // arithmetic wraps around by definition, and the result covers the whole byte range, including
  // zero bytes.
  std::string noise;
  unsigned seed = 12345;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise += char(seed >> 16);
  }
  // Among these are a leading number far beyond the text that follows, zero bytes kept by an
  // explicit string length, a field of 600 digits, empty fields, numbers too large for 32 bits and
  // separators without text between them.
  const std::string files[] = {
      "999999999---enc=0^|^",
      std::string("12\0\0\0\0\0\0\0\0\0\0\0\0\0", 15),
      record("encoding=4^|^2^|^" + std::string(600, '0') + "^|^b^|^g^|^YES^|^u^|^"),
      record("=^|^^|^^|^^|^^|^^|^^|^") + record("encoding=99999999999^|^-99999999999^|^\xff\xfe^|^\x01^|^]|[]|[^|^YES^|^]|[]|[]|[^|^"),
      "-5---" + noise,
      "3   " + noise,
      noise,
  };
  // Both requests get good replies, so the pages go on to read the damaged files.
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}, {"get-sms trigger auth-list", "OK"}});
  const std::string list = tmpl("trigSms.html", "~webscript sms_trigger_list~");
  const std::string edit = tmpl("trigSmsedit.html", "~webscript edit_broadcast_trigger~");
  const std::string options = tmpl("trigSmsadd.html", "~webscript auth_list_broadcast~");
  for (const std::string& f : files) {
    write_file("/var/run/trigger_list", f);
    write_file("/var/config/trigger_broadcast_tmp", f);
    write_file("/var/config/authenticate_list_tmp", f);
    // The start indexes include the lowest 32-bit value and one that does not fit into 32 bits.
    for (const auto& words : std::vector<std::vector<std::string>>{
             {list, "1"}, {list, "-2147483648"}, {list, "99999999999"}, {edit, "1"}, {edit, "2"}, {options}}) {
      const auto r = page(words);
      // Only the exit status is checked, as no particular output is expected from such files. The
      // start of the file is printed to tell the cases apart.
      EXPECT_EQ(r.status, 0) << words[0] << " " << f.substr(0, 20);
    }
  }
}

}  // namespace
