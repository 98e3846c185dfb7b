// The pages' forms, posted to "/action", as SMS server requests. Pure: the
// form's fields in, the request text (or why not) out.
//
// Every form carries "verb" and the session's "form_token"; the fields of
// each verb (lists are comma-separated):
//
//   verb            fields                              who
//   add-entry       name, number, description           administrator
//   edit-entry      old_number, name, number, description
//   delete-entries  numbers
//   add-members     group, numbers
//   delete-group    group
//   add-auth        name, number
//   delete-auth     number
//   add-preconf     encoding, text
//   delete-preconf  position
//   add-trigger     encoding, priority, trigger,         administrator
//                   broadcast, groups (one name a line),
//                   authenticate (YES or NO), users (one
//                   "name,number" a line; none: empty)
//   edit-trigger    position, and the fields of add-trigger
//   delete-triggers positions
//   edit-action     position (1 to 5), encoding, text,
//                   authenticate (YES or NO)
//   cancel-jobs     -
//   reset-modem     modem
//   clear-inbox     modem                               administrator
//   clear-outbox    - (the session user's; the administrator's: all)  both roles
//   csv-export      -
//   send            modem (0 any), encoding, recipients  both roles
//                   (items separated by commas, semicolons or line ends:
//                   numbers separated by blanks, or "group:NAME", which
//                   takes the rest of its item, blanks included), text,
//                   optional groups (one name a line, any name),
//                   optional priority (1 low, 2 normal, 3 high)
//
// No field may hold the protocol's separators ("^|^", "]|["); the sender's
// user name comes from the session, never from the form. The trigger
// messages come in the stored form of their encoding (the page scripts
// convert what the user typed; the SMS server checks the form).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace web_front {

struct ActionRequest {
  std::string request;  // the SMS server request; empty when refused
  std::string error;    // why refused, one line
};

// field(name) gives a form field's value, nullopt when it is absent.
ActionRequest build_action(std::string_view verb,
                           const std::function<std::optional<std::string>(std::string_view)>& field,
                           const std::string& user, bool admin);

}  // namespace web_front
