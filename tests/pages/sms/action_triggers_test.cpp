// Page cases of the action trigger pages: the table of the five actions and
// the edit form of one, against the SMS server double and the trigger file
// the server leaves in /var/config.
#include "tests/pages/engine/page_case.h"

#include <optional>
#include <string>
#include <vector>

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
  return result_record("enc=" + std::to_string(encoding) + "^|^" + text + "^|^" + action + "^|^" + authenticate +
                       "^|^");
}

// Builds long messages: repeat("0041", 122) is 488 hexadecimal digits, or 122 encoded characters.
// A count of zero gives an empty string.
std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The five actions, the first and fourth with authentication.
std::string five_actions() {
  return trigger(0, "ADD", "YES") + trigger(1, "GRP") + trigger(0, "PRE") + trigger(0, "DEL", "YES") +
         trigger(0, "DELGRP");
}

// A case with the trigger file and api.conf (nullopt: no file) and the words.
GoldenCase action(const std::string& name, const std::optional<std::string>& file,
                  const std::optional<std::string>& api_conf, const std::vector<std::string>& words) {
  return {name, {{ctrl_file, file}, {"/var/config/api.conf", api_conf}}, words};
}

class ActionTriggerPage : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    sign_in(user);
  }
  // The page of the directive in template templ for each case.
  void expect_cases(const std::string& templ, const std::string& directive, const std::vector<GoldenCase>& cases) {
    expect_golden_cases(templ, "[~webscript " + directive + "~]\n", cases);
  }
};

TEST_F(ActionTriggerPage, ListOfTheActions) {
  start_sms_server({});
  // A record without an action uses up no number; one without an
  // authenticate field uses up its number but shows no row.
  const std::string gaps = trigger(0, "ADD", "YES") + result_record("enc=0^|^no action^|^") + trigger(0, "GRP") +
                           result_record("enc=0^|^no authenticate^|^act^|^") + trigger(0, "DEL") +
                           result_record("enc=0^|^");
  const std::string hostile_action = "<b>'own' \"action\"</b>";
  expect_cases(
      "trigTriggers.html", "action_triggers_list",
      {
          action("five actions and a total record",
                 five_actions() + result_record("MAX_ELEMENTS=5") + trigger(0, "after"), std::nullopt, {}),
          action("Extended ASCII switched on", five_actions(), "unicode-status=enable\nextendedAscii-status=enable\n",
                 {}),
          action("Extended ASCII with another value", five_actions(), "extendedAscii-status=enabled\n", {}),
          action("authenticate is exactly YES to be enabled", trigger(0, "a", "YESS") + trigger(0, "b", "yes"),
                 std::nullopt, {}),
          action("a sixth record shows its own action", five_actions() + trigger(0, "six", "YES", hostile_action),
                 std::nullopt, {}),
          action("missing fields", gaps, std::nullopt, {}),
          action("each encoding",
                 trigger(2, "00480069") + trigger(3, "00480069") + trigger(4, "00480069") + trigger(6, "0041") +
                     trigger(1, "\xe9t\xe9"),
                 std::nullopt, {}),
          action("hostile trigger message", trigger(0, "</textarea><script>alert('x')</script>&"), std::nullopt, {}),
          action("a converted message longer than 630 characters is shown whole", trigger(4, repeat("0041", 122)),
                 std::nullopt, {}),
          action("an empty file", "", std::nullopt, {}),
          action("no file", std::nullopt, std::nullopt, {}),
      });
  for (const std::string& request : sms_requests()) EXPECT_EQ(request, ctrl_request);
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

TEST_F(ActionTriggerPage, ListPrintsNothingWhenTheServerIsSilent) {
  write_file(ctrl_file, five_actions());
  start_sms_server({{"get-sms", "@silent"}});
  const auto r =
      page({tmpl("trigTriggers.html", "[~webscript action_triggers_list~]\n")}, {"PAGEWRIGHT_SMS_TIMEOUT_MS=100"});
  EXPECT_EQ(r.out, "[]\n");
}

// --- The edit form --------------------------------------------------------------

TEST_F(ActionTriggerPage, EditFormOfOneAction) {
  start_sms_server({});
  const std::string mixed = trigger(0, "ADD", "YESS") + trigger(1, "GRP", "YES") + trigger(2, "00480069") +
                            trigger(3, "00480069") + trigger(4, "00480069") + trigger(0, "six", "NO", "own") +
                            result_record("enc=0^|^") + result_record("enc=0^|^no auth^|^act^|^") +
                            trigger(0, "</textarea><script>alert(\"x\")</script>");
  expect_cases("trigTriggersedit.html", "edit_action_trigger",
               {
                   action("authenticate beginning with YES is checked", mixed, std::nullopt, {"1"}),
                   action("the second action", mixed, std::nullopt, {"2"}),
                   action("Unicode Hexadecimal", mixed, std::nullopt, {"3"}),
                   action("Unicode Decimal", mixed, std::nullopt, {"4"}),
                   action("Unicode Arabic", mixed, std::nullopt, {"5"}),
                   action("a sixth record has no action name", mixed, std::nullopt, {"6"}),
                   action("no message field", mixed, std::nullopt, {"7"}),
                   action("no authenticate field", mixed, std::nullopt, {"8"}),
                   action("hostile trigger message", mixed, std::nullopt, {"9"}),
                   action("trailing letters after the number", mixed, std::nullopt, {"2&x"}),
                   action("a number beyond the file", mixed, std::nullopt, {"10"}),
                   action("the total record is no action", trigger(0, "ADD") + result_record("MAX_ELEMENTS=1"),
                          std::nullopt, {"2"}),
                   action("no argument", mixed, std::nullopt, {}),
                   action("no file", std::nullopt, std::nullopt, {"1"}),
               });
  // The edit page reads the file the last list left; it asks nothing.
  EXPECT_TRUE(sms_requests().empty());
}

}  // namespace
