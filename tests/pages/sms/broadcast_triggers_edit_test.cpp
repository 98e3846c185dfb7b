// The broadcast trigger pages through the real pagewright against the SMS
// server double: the edit form of one trigger.
#include "tests/pages/sms/broadcast_triggers_case.h"

#include <string>
#include <vector>

using namespace pagecase;
using namespace broadcastcase;

namespace {

constexpr const char* edit_file = "/var/config/trigger_broadcast_tmp";

class BroadcastTriggerEdit : public BroadcastTriggerPages {
 protected:
  std::string edit_page(const std::vector<std::string>& words) {
    return render("trigSmsedit.html", "[~webscript edit_broadcast_trigger~]", words).out;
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
  write_file(edit_file, trigger_file(t));
  // The page rule joins the trigger number and the template path in one word.
  const std::string with_yes = edit_page({"2"});
  expect_golden("authenticated trigger with groups and users", with_yes);
  // The edit page asks the SMS server nothing.
  EXPECT_TRUE(sms_requests().empty());

  // A field that begins with "YES" checks the box (the list says Disabled).
  t[1].authenticate = "YESTERDAY";
  write_file(edit_file, trigger_file(t));
  EXPECT_EQ(edit_page({"2"}), with_yes);

  // Without authentication: an unchecked box, no links, no users.
  t[0].authenticate = "NO";
  t[0].groups = "";
  write_file(edit_file, trigger_file(t));
  expect_golden("without authentication", edit_page({"1"}));
}

TEST_F(BroadcastTriggerEdit, CountsCharactersAndParts) {
  struct Case {
    std::string encoding;
    int characters;  // of the broadcast message
    int parts;
  } cases[] = {
      // clang-format off
      {"0", 160, 1}, {"0", 161, 2}, {"0", 308, 2}, {"0", 309, 3}, {"1", 140, 1},
      {"1", 141, 2}, {"2", 70, 1},  {"2", 71, 2},
      // A record body holds at most 511 bytes, too few for 128 stored Unicode
      // characters; an encoding without a name counts by the Unicode rule too.
      {"7", 128, 2}, {"7", 129, 3},
      // clang-format on
  };
  for (const Case& c : cases) {
    Trigger t;
    t.encoding = c.encoding;
    t.broadcast.clear();
    for (int i = 0; i < c.characters; ++i) t.broadcast += c.encoding == "2" ? "0041" : "a";
    write_file(edit_file, trigger_file({t}));
    const std::string out = edit_page({"1"});
    const std::string what = "encoding " + c.encoding + ", " + n(c.characters) + " characters";
    expect_golden(what, out);
    // The counters of the broadcast message: characters typed, parts spanned.
    EXPECT_NE(out.find("value=" + n(c.characters) + " id=\"char_in\""), std::string::npos) << what;
    EXPECT_NE(out.find("value=" + n(c.parts) + " id=\"sms_in\""), std::string::npos) << what;
  }

  // Unicode texts are shown as their code values.
  Trigger hex;
  hex.encoding = "2";
  hex.message = "00480069";
  hex.broadcast = "00480069";
  write_file(edit_file, trigger_file({hex}));
  expect_golden("unicode texts as code values", edit_page({"1"}));
}

TEST_F(BroadcastTriggerEdit, BrokenOrMissingRecordsPrintNoOtherTrigger) {
  std::vector<Trigger> t = numbered(4);
  t[1].fields = 3;  // no broadcast message
  t[2].fields = 5;  // no authenticate field
  const std::string file = trigger_file(t);
  expect_golden_cases("trigSmsedit.html", "[~webscript edit_broadcast_trigger~]",
                      {
                          {"no messages: nothing", {{edit_file, file}}, {"2"}},
                          {"no authenticate field: up to the encoding selector", {{edit_file, file}}, {"3"}},
                          {"text after the digits is ignored", {{edit_file, file}}, {"4"}},
                          {"beyond the file", {{edit_file, file}}, {"5"}},
                          {"no trigger number", {{edit_file, file}}, {}},
                          {"trigger 0", {{edit_file, file}}, {"0"}},
                      });
  ::unlink(edit_file);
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
  write_file(edit_file, trigger_file({t}));
  const std::string out = edit_page({"1"});
  expect_golden("hostile texts", out);
  // The user id in the links' script strings, the texts in text and values.
  EXPECT_NE(out.find("viewAuthlist.html?7\\x27\\x22);alert(1)//&1"), std::string::npos);
  for (const char* raw : {"<script>alert", "<script>x", "<i>Ann", "c&d", "O'Neil & Sons", "7'\");"})
    EXPECT_EQ(out.find(raw), std::string::npos) << raw;
}

}  // namespace
