#include "bench/web-front/actions.h"

#include <gtest/gtest.h>
#include <map>

namespace {

struct Case {
  const char* name;
  const char* verb;
  // A field left out of the map is missing from the form, whereas one mapped to "" was submitted
  // empty; the cases rely on both.
  std::map<std::string, std::string> fields;
  // Separates refusal by role from refusal by content: the same add-entry fields give a request
  // with true and are refused with false.
  bool admin;
  const char* request;  // "" when refused
};

TEST(BuildAction, FormsBecomeRequestsOrAreRefused) {
  const Case cases[] = {
      // clang-format off
      {"add an entry", "add-entry", {{"name", "Ann"}, {"number", "+491"}, {"description", ""}}, true,
       "add-sms phone_book Ann^|^+491^|^^|^"},
      {"edit an entry", "edit-entry", {{"old_number", "+491"}, {"name", "Ann B"}, {"number", "+492"}, {"description", "x"}},
       true, "edit-sms phone_book +491^|^Ann B^|^+492^|^x^|^"},
      {"delete a list", "delete-entries", {{"numbers", "+491, +492,,"}}, true, "del-sms phone_book +491^|^+492^|^"},
      {"members", "add-members", {{"group", "Team"}, {"numbers", "+491"}}, true, "add-sms group Team^|^+491^|^"},
      {"send, user from the session", "send",
       {{"modem", "0"}, {"encoding", "0"}, {"recipients", "+491 group:Team"}, {"text", "Hi there"}}, false,
       "send-sms 0^|^0^|^+491]|[group:Team]|[^|^Hi there^|^operator^|^"},
      {"a group whose name holds blanks, between numbers", "send",
       {{"modem", "0"}, {"encoding", "0"}, {"recipients", "+491 +492, group:Night shift ; +493"}, {"text", "Hi"}}, false,
       "send-sms 0^|^0^|^+491]|[+492]|[group:Night shift]|[+493]|[^|^Hi^|^operator^|^"},
      {"groups picked from the list, any name", "send",
       {{"modem", "0"}, {"encoding", "0"}, {"recipients", ""}, {"groups", "Night shift, east\r\nTeam\n"}, {"text", "Hi"}},
       false, "send-sms 0^|^0^|^group:Night shift, east]|[group:Team]|[^|^Hi^|^operator^|^"},
      {"an empty group name is no recipient", "send",
       {{"modem", "0"}, {"encoding", "0"}, {"recipients", "group: "}, {"text", "Hi"}}, false, ""},
      {"send at high priority", "send",
       {{"modem", "2"}, {"encoding", "0"}, {"recipients", "+491"}, {"text", "Now"}, {"priority", "3"}}, false,
       "send-sms 2^|^0^|^+491]|[^|^Now^|^operator^|^3^|^"},
      {"an empty priority is the default", "send",
       {{"modem", "2"}, {"encoding", "0"}, {"recipients", "+491"}, {"text", "Now"}, {"priority", ""}}, false,
       "send-sms 2^|^0^|^+491]|[^|^Now^|^operator^|^"},
      {"a priority outside 1 to 3", "send",
       {{"modem", "2"}, {"encoding", "0"}, {"recipients", "+491"}, {"text", "Now"}, {"priority", "4"}}, false, ""},
      {"a priority that is no number", "send",
       {{"modem", "2"}, {"encoding", "0"}, {"recipients", "+491"}, {"text", "Now"}, {"priority", "2^|^"}}, false, ""},
      {"cancel", "cancel-jobs", {}, true, "sms-jobs-cancel"},
      {"clear an inbox", "clear-inbox", {{"modem", "2"}}, true, "del-sms inbox 2^|^"},
      {"user may not clear an inbox", "clear-inbox", {{"modem", "2"}}, false, ""},
      {"delete one received message", "delete-message", {{"id", "17"}}, true, "del-sms inbox-message 17^|^"},
      {"user may not delete a received message", "delete-message", {{"id", "17"}}, false, ""},
      {"a user clears their own outbox", "clear-outbox", {{"user", "admin"}}, false, "del-sms outbox operator^|^"},
      {"user may not add", "add-entry", {{"name", "Ann"}, {"number", "+491"}, {"description", ""}}, false, ""},
      {"user may not cancel", "cancel-jobs", {}, false, ""},
      {"missing field", "add-entry", {{"name", "Ann"}, {"description", ""}}, true, ""},
      {"empty name", "add-entry", {{"name", ""}, {"number", "+491"}, {"description", ""}}, true, ""},
      {"separator in a text", "send",
       {{"modem", "0"}, {"encoding", "0"}, {"recipients", "+491"}, {"text", "a^|^b"}}, true, ""},
      {"item separator in a name", "add-entry", {{"name", "A]|[B"}, {"number", "+491"}, {"description", ""}}, true, ""},
      {"too long", "send",
       {{"modem", "0"}, {"encoding", "0"}, {"recipients", "+491"}, {"text", std::string(1531, 'a')}}, true, ""},
      {"no recipients", "send", {{"modem", "0"}, {"encoding", "0"}, {"recipients", " , "}, {"text", "a"}}, true, ""},
      {"unknown verb", "drop-table", {}, true, ""},
      {"add a trigger", "add-trigger",
       {{"encoding", "0"}, {"priority", "3"}, {"trigger", "JOIN"}, {"broadcast", "Hi all"},
        {"groups", "Team\r\nNight shift\r\n"}, {"authenticate", "YES"}, {"users", "Ann, B.,+491\nBob,+492"}},
       true, "add-sms trigger sms 0^|^3^|^JOIN^|^Hi all^|^Team]|[Night shift]|[^|^YES^|^Ann, B.]|[+491]|[Bob]|[+492]|[^|^"},
      {"a trigger without authentic users", "add-trigger",
       {{"encoding", "2"}, {"priority", "2"}, {"trigger", "004A"}, {"broadcast", "0048"}, {"groups", "Team"},
        {"authenticate", "NO"}, {"users", ""}},
       true, "add-sms trigger sms 2^|^2^|^004A^|^0048^|^Team]|[^|^NO^|^[null]]|[^|^"},
      {"edit a trigger", "edit-trigger",
       {{"position", "4"}, {"encoding", "0"}, {"priority", "1"}, {"trigger", "J"}, {"broadcast", "B"},
        {"groups", "T"}, {"authenticate", "NO"}, {"users", ""}},
       true, "edit-sms trigger sms 4^|^0^|^1^|^J^|^B^|^T]|[^|^NO^|^[null]]|[^|^"},
      {"user may not add a trigger", "add-trigger",
       {{"encoding", "0"}, {"priority", "3"}, {"trigger", "J"}, {"broadcast", "B"}, {"groups", "T"},
        {"authenticate", "NO"}, {"users", ""}},
       false, ""},
      {"a trigger without groups", "add-trigger",
       {{"encoding", "0"}, {"priority", "3"}, {"trigger", "J"}, {"broadcast", "B"}, {"groups", " \n"},
        {"authenticate", "NO"}, {"users", ""}},
       true, ""},
      {"an authentic user without a number", "add-trigger",
       {{"encoding", "0"}, {"priority", "3"}, {"trigger", "J"}, {"broadcast", "B"}, {"groups", "T"},
        {"authenticate", "YES"}, {"users", "Ann"}},
       true, ""},
      {"a group holding the item separator", "add-trigger",
       {{"encoding", "0"}, {"priority", "3"}, {"trigger", "J"}, {"broadcast", "B"}, {"groups", "T]|[x"},
        {"authenticate", "NO"}, {"users", ""}},
       true, ""},
      {"edit without a position", "edit-trigger",
       {{"encoding", "0"}, {"priority", "1"}, {"trigger", "J"}, {"broadcast", "B"}, {"groups", "T"},
        {"authenticate", "NO"}, {"users", ""}},
       true, ""},
      {"delete triggers", "delete-triggers", {{"positions", "2,5"}}, true, "del-sms trigger sms 2^|^5^|^"},
      {"user may not delete triggers", "delete-triggers", {{"positions", "2"}}, false, ""},
      {"edit an action", "edit-action", {{"position", "3"}, {"encoding", "1"}, {"text", "ADD"}, {"authenticate", "NO"}},
       true, "edit-sms trigger ctrl_data 3^|^1^|^ADD^|^NO^|^"},
      {"user may not edit an action", "edit-action",
       {{"position", "3"}, {"encoding", "1"}, {"text", "ADD"}, {"authenticate", "NO"}}, false, ""},
      {"an action without its message", "edit-action", {{"position", "3"}, {"encoding", "1"}, {"authenticate", "NO"}},
       true, ""},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto a = web_front::build_action(
        c.verb,
        [&](std::string_view n) -> std::optional<std::string> {
          const auto it = c.fields.find(std::string(n));
          if (it == c.fields.end()) return std::nullopt;
          return it->second;
        },
        "operator", c.admin);
    EXPECT_EQ(a.request, c.request) << c.name;
    EXPECT_EQ(a.error.empty(), std::string(c.request) != "") << c.name;
  }
}

}  // namespace
