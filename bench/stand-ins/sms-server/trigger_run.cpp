/*
 * Matches a received SMS against the stored triggers, carries out the one that fits and describes
 * the outcome in one log line. The decoded text is tried on the broadcast triggers first and on
 * the action triggers only if none of those match, so one SMS runs at most one trigger. A
 * broadcast gathers its groups' numbers and queues one send; an action is parsed into a command
 * that changes the store. Helpers report failure as text and success as "", and a failure's text
 * ends up behind "refused:" in the event's line.
 */
#include "trigger_run.h"

#include "sends.h"

#include <algorithm>

namespace sms_server {
namespace {

constexpr int unicode_send_encoding = 2;

// A stored message as a log line shows it: its ISO-8859-1 text, or its
// UCS-2 hex digits.
std::string shown(int encoding, const std::string& stored) {
  const auto chars = characters_of_stored(encoding, stored);
  if (!chars) return stored;
  std::string out;
  for (char16_t c : *chars) {
    // One character above 0xFF turns the whole text into hex, dropping what out holds so far.
    // Below, control characters under 0x20 become spaces, so a CR or LF in a message can't split
    // the log line.
    if (c > 0xFF) return ucs2_hex(*chars);
    out.push_back(c < 0x20 ? ' ' : char(static_cast<unsigned char>(c)));
  }
  return out;
}

// Only a leading "ERROR: " (7 characters) is cut: "ERROR: full" gives "full", while the word
// further in stays.
std::string without_error_word(const std::string& e) { return e.rfind("ERROR: ", 0) == 0 ? e.substr(7) : e; }

TriggerEvent broadcast(Store& store, const Trigger& t, std::size_t position, const Report& sms) {
  TriggerEvent ev;
  ev.broadcast = true;
  const std::string what = "broadcast trigger " + std::to_string(position) + " (\"" + shown(t.encoding, t.trigger) +
                           "\") from " + sms.sender;
  if (t.authenticate && !authentic_for(t, sms.sender)) {
    ev.line = what + " refused: " + sms.sender + " is not one of its authentic users";
    return ev;
  }
  std::vector<std::string> numbers;
  std::string missing;
  // A group that gives an error doesn't stop the broadcast: its reason is added to the log line
  // and the other groups' numbers are still used.
  for (const auto& g : t.groups)
    if (auto e = add_group_members(store, g, numbers); !e.empty()) missing += "; " + without_error_word(e);
  // unique drops only adjacent duplicates, hence the sort. A number in two groups gets one
  // message: 5, 3, 5 becomes 3, 5.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  if (numbers.empty()) {
    ev.line = what + " refused: no number to send to" + missing;
    return ev;
  }
  SendOrder o;
  // Encodings 0 and 1 pass unchanged; anything higher is sent as 2.
  o.encoding = t.encoding <= 1 ? t.encoding : unicode_send_encoding;
  o.text = t.broadcast;
  o.numbers = numbers;
  o.user = trigger_outbox_user;
  o.priority = load_distributor::Priority(t.priority);
  const std::string answer = queue_send(store, o, current_modem_weights()).answer;
  // The log line takes the answer from its fourth character on, so one starting with "OK" must be
  // at least three characters long.
  ev.carried_out = answer.rfind("OK", 0) == 0;
  ev.line = what +
            (ev.carried_out ? " carried out: " + answer.substr(3) + ", " + std::to_string(numbers.size()) + " number" +
                                  (numbers.size() == 1 ? "" : "s")
                            : " refused: " + without_error_word(answer)) +
            missing;
  return ev;
}

bool on_authentic_list(Store& store, const std::string& number) {
  for (const auto& u : store.auth_users())
    if (u.size() == 2 && u[1] == number) return true;
  return false;
}

// The first of numbers not in the address book; "" when all are.
std::string first_unknown(Store& store, const std::vector<std::string>& numbers) {
  for (const auto& n : numbers)
    if (!store.has_contact(n)) return n;
  return "";
}

std::string numbers_word(std::size_t count) { return std::to_string(count) + " number" + (count == 1 ? "" : "s"); }

// The changes of act, one a kind: "" or why not, and what was done in done.
std::string add_entry(Store& store, const ActionCommand& c, std::string& done) {
  // Reads numbers[0] unchecked: the command must carry at least one number.
  if (store.has_contact(c.numbers[0])) return c.numbers[0] + " is in the address book already";
  if (auto e = store.add_contact({c.name, c.numbers[0], c.description}); !e.empty()) return without_error_word(e);
  done = c.name + " " + c.numbers[0] + " added to the address book";
  return "";
}

std::string add_to_group(Store& store, const ActionCommand& c, std::string& done) {
  // Asked before add_members, since the log line must tell a new group from an existing one. The
  // limit applies only to a new group.
  const bool exists = store.has_group(c.name);
  if (!exists && store.groups(1).total >= max_groups) return "at most 50 groups";
  // Every number is checked before the first write, so one unknown number leaves the group as it
  // was.
  if (const std::string n = first_unknown(store, c.numbers); !n.empty()) return n + " is not in the address book";
  if (auto e = store.add_members(c.name, c.numbers); !e.empty()) return without_error_word(e);
  done = "group \"" + c.name + (exists ? "\": " : "\" created, ") + numbers_word(c.numbers.size()) + " added";
  return "";
}

std::string add_preconf(Store& store, const ActionCommand& c, std::string& done) {
  if (store.preconf().size() >= max_preconf) return "at most 100 pre-configured SMS";
  if (auto e = store.add_preconf(c.encoding, c.text); !e.empty()) return without_error_word(e);
  // Counted again after the insert, so the new entry is included: with 4 before, the line says 5.
  done = "pre-configured SMS " + std::to_string(store.preconf().size()) + " added";
  return "";
}

std::string delete_entries(Store& store, const ActionCommand& c, std::string& done) {
  if (const std::string n = first_unknown(store, c.numbers); !n.empty()) return n + " is not in the address book";
  if (auto e = store.delete_contacts(c.numbers); !e.empty()) return without_error_word(e);
  done = numbers_word(c.numbers.size()) + " deleted from the address book";
  return "";
}

std::string delete_group(Store& store, const ActionCommand& c, std::string& done) {
  if (!store.has_group(c.name)) return "there is no group \"" + c.name + "\"";
  if (auto e = store.delete_group(c.name); !e.empty()) return without_error_word(e);
  done = "group \"" + c.name + "\" deleted";
  return "";
}

// The action's change; "" or why not, and what was done in done.
std::string act(Store& store, const ActionCommand& c, std::string& done) {
  switch (c.kind) {
    case ActionKind::add_entry:
      return add_entry(store, c, done);
    case ActionKind::add_to_group:
      return add_to_group(store, c, done);
    case ActionKind::add_preconf:
      return add_preconf(store, c, done);
    case ActionKind::delete_entries:
      return delete_entries(store, c, done);
    case ActionKind::delete_group:
      return delete_group(store, c, done);
  }
  return "no such action";
}

TriggerEvent action(Store& store, const ActionTrigger& a, const ActionMatch& m, const Report& sms) {
  TriggerEvent ev;
  const std::string what = "action trigger " + std::to_string(int(m.kind)) + " (" + action_name(m.kind) + ", \"" +
                           shown(a.encoding, a.message) + "\") from " + sms.sender;
  if (a.authenticate && !on_authentic_list(store, sms.sender)) {
    ev.line = what + " refused: " + sms.sender + " is not on the authentic list";
    return ev;
  }
  std::string error, done;
  // An empty error counts as carried out, so action_command must set a reason whenever it returns
  // no command.
  const auto c = action_command(m, error);
  if (c) error = act(store, *c, done);
  ev.carried_out = error.empty();
  ev.line = what + (ev.carried_out ? " carried out: " + done : " refused: " + error);
  return ev;
}

}  // namespace

// nullopt means that the text couldn't be decoded or no trigger matched; a refused trigger still
// returns an event.
std::optional<TriggerEvent> carry_out_trigger(Store& store, const Report& sms) {
  const auto text = characters_of_received(sms.coding, sms.text);
  if (!text) return std::nullopt;
  const auto triggers = store.broadcast_triggers();
  if (const auto b = matching_broadcast(triggers, *text))
    return broadcast(store, triggers[b->position - 1], b->position, sms);
  // The kind's value less 1 is the index, so the list must hold the actions in kind order from 1,
  // without gaps.
  const auto actions = store.action_triggers();
  if (const auto m = matching_action(actions, *text)) return action(store, actions[std::size_t(m->kind) - 1], *m, sms);
  return std::nullopt;
}

}  // namespace sms_server
