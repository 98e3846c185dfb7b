// Carrying out the trigger a received SMS sets off (triggers.h says which
// and how its text is read): a broadcast trigger sends its broadcast
// message to the members of its groups, with its encoding and priority,
// through the load distributor like any send (outbox user "trigger"); an
// action trigger changes the address book, the groups or the
// pre-configured messages. A trigger that asks for authentication is
// refused for a sender that is not one of its authentic users (a broadcast
// trigger's own list; the authentic list for the action triggers).
#pragma once

#include "store.h"

#include <optional>
#include <string>

namespace sms_server {

inline constexpr const char* trigger_outbox_user = "trigger";
inline constexpr std::size_t max_groups = 50;
inline constexpr std::size_t max_preconf = 100;

struct TriggerEvent {
  bool broadcast = false;    // a broadcast trigger, else an action trigger
  bool carried_out = false;  // else refused
  std::string line;          // for the system log: what, from whom, and what came of it
};

// nullopt when the SMS matches no trigger.
std::optional<TriggerEvent> carry_out_trigger(Store& store, const Report& sms);

}  // namespace sms_server
