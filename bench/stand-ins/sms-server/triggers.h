// The triggers a received SMS sets off, as pure functions: which trigger a
// text matches, what an action trigger's text asks for, and the counter
// file the statistics page reads.
//
// Matching. Texts are compared as UCS-2 characters: a stored message by its
// encoding (0 and 1 the bytes as ISO-8859-1, 2 to 6 four hex digits a
// character), a received SMS by its coding flag (2 hexadecimal UCS-2, 0 and
// 1 ISO-8859-1 bytes). Blanks around the text and the case of ASCII letters
// do not count.
// - A broadcast trigger matches an SMS whose whole text is its trigger
//   message; the first in list order is taken.
// - An action trigger matches an SMS whose first word is its trigger
//   message; the rest of the text (after the blanks that follow the word)
//   is the action's argument.
// Broadcast triggers are looked at first; one SMS sets off at most one
// trigger.
//
// Action arguments, the items separated by commas (blanks around an item
// do not count):
//   1 Add Number to Address Book               NAME,NUMBER[,DESCRIPTION]
//   2 Create new Group or Add Number to Group  GROUP[,NUMBER...]
//       the numbers are the trailing items that are phone numbers, so a
//       group name may hold commas and blanks; the numbers must be in the
//       address book; without numbers the group is only created
//   3 Add New Preconfigured SMS                TEXT (all of it, commas
//       included); stored in encoding 0, or 6 when the SMS came in UCS-2
//   4 Delete Number from Address Book          NUMBER[,NUMBER...]
//   5 Delete a Group                           GROUP (all of it)
// Names, numbers and descriptions hold ISO-8859-1 characters only.
#pragma once

#include "protocol.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sms_server {

inline constexpr const char* trigger_counts_file = "/var/run/trig_stat";

// A stored message's characters; nullopt when it is not in the stored form
// of its encoding.
std::optional<std::u16string> characters_of_stored(int encoding, std::string_view stored);
// A received SMS's characters by its coding flag; nullopt for hexadecimal
// text that is not whole four-digit characters.
std::optional<std::u16string> characters_of_received(int coding, std::string_view text);
// Four upper-case hex digits a character.
std::string ucs2_hex(const std::u16string& text);

// An action trigger as the store keeps it.
struct ActionTrigger {
  int encoding = 0;
  std::string message;  // stored form of its encoding
  bool authenticate = false;
};

enum class ActionKind {
  add_entry = 1,
  add_to_group = 2,
  add_preconf = 3,
  delete_entries = 4,
  delete_group = 5,
};
const char* action_name(ActionKind kind);

struct BroadcastMatch {
  std::size_t position = 0;  // 1-based, list order
};
struct ActionMatch {
  ActionKind kind = ActionKind::add_entry;
  std::u16string argument;
};

std::optional<BroadcastMatch> matching_broadcast(const std::vector<Trigger>& triggers, const std::u16string& text);
std::optional<ActionMatch> matching_action(const std::vector<ActionTrigger>& actions, const std::u16string& text);

// Whether number is one of the trigger's authentic users.
bool authentic_for(const Trigger& t, const std::string& number);

// What an action's argument asks for.
struct ActionCommand {
  ActionKind kind = ActionKind::add_entry;
  std::string name;  // entry or group name
  std::string description;
  std::vector<std::string> numbers;  // the entry's one number, the members, the entries to delete
  int encoding = 0;                  // a pre-configured message's
  std::string text;                  // its stored form
};
// nullopt with the reason (one sentence, no "ERROR") in error.
std::optional<ActionCommand> action_command(const ActionMatch& m, std::string& error);

bool is_phone_number(std::string_view n);

// The statistics page's counter file: broadcast then action triggers
// received, each a 4-byte signed number in machine byte order.
std::string trigger_counts_bytes(std::uint32_t broadcast, std::uint32_t action);

}  // namespace sms_server
