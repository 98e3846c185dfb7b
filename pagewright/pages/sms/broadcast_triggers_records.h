// Broadcast trigger records and what the trigger pages make of their
// fields, without printing anything. Encoding numbers, their names, the
// display form of stored messages and part counts are shared with the
// other message pages (preconfigured_sms_display.h).
//
// A record body holds seven fields, each ended by "^|^":
//   encoding          text whose part after the first "=" is the number
//   priority          1 Low, 2 Normal, 3 High
//   trigger message   stored form of its encoding
//   broadcast message stored form of its encoding
//   target groups     group names, each ended by "]|["
//   authenticate      "YES" when on
//   authentic users   name, number, name, ... each ended by "]|[";
//                     "[null]" when there are none
#pragma once

#include "pagewright/services/sms_contract.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

enum class TriggerField : std::size_t {
  encoding,
  priority,
  trigger_message,
  broadcast_message,
  target_groups,
  authenticate,
  authentic_users,
};
inline constexpr std::size_t trigger_field_count = 7;

// The fields of a body, in order, up to the first one that is missing.
struct TriggerRecord {
  std::vector<std::string> fields;
  bool has(TriggerField f) const { return std::size_t(f) < fields.size(); }
  const std::string& operator[](TriggerField f) const { return fields[std::size_t(f)]; }
};
TriggerRecord trigger_record(std::string body);

inline constexpr int priority_low = 1;
inline constexpr int priority_high = 3;
// 1 "Low", 3 "High", any other value "Normal".
std::string_view priority_name(int priority);

// The list's authenticate cell: "Enabled" only for exactly "YES".
std::string_view authenticate_text(std::string_view field);
// The edit page's check box: on when the field begins with "YES".
bool authenticate_checked(std::string_view field);

// The authentic users field, two items at a time, up to an item "[null]"
// or the end of the list (a name without its number ends it too).
struct AuthenticPair {
  std::string name;
  std::string number;
};
std::vector<AuthenticPair> authentic_pairs(std::string_view field);

}  // namespace pagewright
