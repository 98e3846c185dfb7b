// Fuzz target of what a received SMS sets off in the SMS server stand-in:
// the daemon's report, its text as characters, the trigger it matches and
// the action its argument asks for. Whatever the bytes, nothing crashes,
// a match names a trigger that exists, and an action's names and numbers
// are sound.
#include "fuzz_target.h"

#include "bench/stand-ins/sms-server/protocol.h"
#include "bench/stand-ins/sms-server/triggers.h"

#include <string>
#include <vector>

using fuzzing::promise;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzing::bytes_of(data, size);
  std::vector<sms_server::Trigger> broadcast(2);
  broadcast[0].trigger = "ALARM";
  broadcast[1].encoding = 2;
  broadcast[1].trigger = "041F0440";
  const std::vector<sms_server::ActionTrigger> actions = {
      {0, "ADDNO", true}, {0, "ADDGRP", true}, {6, "0050", false}, {0, "DELNO", true}, {0, "DELGRP", true}};
  // The bytes as a whole report, and as the text of one in each coding.
  std::vector<std::pair<int, std::string>> texts;
  if (const auto r = sms_server::parse_report(bytes)) texts.emplace_back(r->coding, r->text);
  texts.emplace_back(0, std::string(bytes));
  texts.emplace_back(2, std::string(bytes));
  for (const auto& [coding, text] : texts) {
    const auto chars = sms_server::characters_of_received(coding, text);
    if (!chars) continue;
    if (const auto b = sms_server::matching_broadcast(broadcast, *chars))
      promise(b->position >= 1 && b->position <= broadcast.size(), "a broadcast match names a trigger");
    const auto a = sms_server::matching_action(actions, *chars);
    if (!a) continue;
    promise(int(a->kind) >= 1 && int(a->kind) <= 5, "an action match names one of the five");
    std::string error;
    const auto c = sms_server::action_command(*a, error);
    promise(c.has_value() != !error.empty(), "a command or a reason");
    if (!c) continue;
    for (const auto& n : c->numbers) promise(sms_server::is_phone_number(n), "numbers are phone numbers");
    if (c->kind == sms_server::ActionKind::add_preconf)
      promise(sms_server::valid_stored_message(c->encoding, c->text), "a message in its stored form");
    if (c->kind == sms_server::ActionKind::add_entry || c->kind == sms_server::ActionKind::add_to_group ||
        c->kind == sms_server::ActionKind::delete_group)
      promise(!c->name.empty(), "a name");
  }
  return 0;
}
