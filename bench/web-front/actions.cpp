#include "actions.h"

#include <vector>

namespace web_front {
namespace {

constexpr std::string_view sep = "^|^";
constexpr std::string_view item = "]|[";
constexpr std::size_t max_field = 1530;

bool clean(const std::string& s) {
  return s.find(sep) == std::string::npos && s.find(item) == std::string::npos && s.size() <= max_field;
}

std::vector<std::string> list_of(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s + ",") {
    if (c == ',' || c == ' ' || c == '\n' || c == '\r') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  return out;
}

// The lines of a list field; blank lines and carriage returns dropped.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s + "\n") {
    if (c == '\n') {
      if (cur.find_first_not_of(' ') != std::string::npos) out.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur.push_back(c);
    }
  }
  return out;
}

// The recipients of a send: items separated by commas, semicolons or line
// ends; in an item, numbers separated by blanks, and "group:" takes the
// rest of its item as the group's name, blanks included.
std::vector<std::string> recipients_of(const std::string& s) {
  constexpr std::string_view group = "group:";
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find_first_of(",;\n", start);
    if (end == std::string::npos) end = s.size();
    const std::string piece = s.substr(start, end - start);
    std::size_t at = 0;
    while (at < piece.size()) {
      if (piece[at] == ' ' || piece[at] == '\r' || piece[at] == '\t') {
        ++at;
        continue;
      }
      if (piece.compare(at, group.size(), group) == 0) {
        std::string name = piece.substr(at + group.size());
        while (!name.empty() && (name.back() == ' ' || name.back() == '\r' || name.back() == '\t')) name.pop_back();
        const std::size_t first = name.find_first_not_of(' ');
        name = first == std::string::npos ? "" : name.substr(first);
        if (!name.empty()) out.push_back(std::string(group) + name);
        break;
      }
      const std::size_t word_end = piece.find_first_of(" \r\t", at);
      out.push_back(piece.substr(at, word_end == std::string::npos ? std::string::npos : word_end - at));
      at = word_end == std::string::npos ? piece.size() : word_end;
    }
    start = end + 1;
  }
  return out;
}

// add-trigger, edit-trigger: the request's fields from ENCODING on.
ActionRequest trigger_fields(const std::function<std::optional<std::string>(std::string_view)>& field,
                             std::string& request) {
  for (const char* name : {"encoding", "priority", "trigger", "broadcast", "groups", "authenticate", "users"}) {
    const auto v = field(name);
    const bool optional = std::string_view(name) == "users";
    if (!v || (v->empty() && !optional)) return {"", std::string("the field \"") + name + "\" is missing"};
    if (!clean(*v)) return {"", std::string("the field \"") + name + "\" holds ^|^ or ]|[, or is too long"};
    if (std::string_view(name) == "groups") {
      const auto groups = lines_of(*v);
      if (groups.empty()) return {"", "a trigger needs at least one group"};
      for (const auto& g : groups) request += g + std::string(item);
      request += sep;
    } else if (std::string_view(name) == "users") {
      const auto users = lines_of(*v);
      if (users.empty()) request += "[null]" + std::string(item);
      for (const auto& u : users) {
        const auto comma = u.rfind(',');
        if (comma == std::string::npos || comma == 0 || comma + 1 == u.size())
          return {"", "an authentic user is \"name,number\""};
        request += u.substr(0, comma) + std::string(item) + u.substr(comma + 1) + std::string(item);
      }
      request += sep;
    } else {
      request += *v + std::string(sep);
    }
  }
  return {request, ""};
}

struct FormAction {
  std::string_view verb;
  std::string_view prefix;            // the request up to its fields
  std::vector<std::string_view> fields;
  bool list_last;                     // the last field is a list, one request field per item
  bool admin_only;
};

const std::vector<FormAction>& form_actions() {
  static const std::vector<FormAction> s = {
      {"add-entry", "add-sms phone_book ", {"name", "number", "description"}, false, true},
      {"edit-entry", "edit-sms phone_book ", {"old_number", "name", "number", "description"}, false, true},
      {"delete-entries", "del-sms phone_book ", {"numbers"}, true, true},
      {"add-members", "add-sms group ", {"group", "numbers"}, true, true},
      {"delete-group", "del-sms group ", {"group"}, false, true},
      {"add-auth", "add-sms auth-list ", {"name", "number"}, false, true},
      {"delete-auth", "del-sms auth-list ", {"number"}, false, true},
      {"add-preconf", "add-sms preconf_sms ", {"encoding", "text"}, false, true},
      {"delete-preconf", "del-sms preconf_sms ", {"position"}, false, true},
      {"delete-triggers", "del-sms trigger sms ", {"positions"}, true, true},
      {"edit-action", "edit-sms trigger ctrl_data ", {"position", "encoding", "text", "authenticate"}, false, true},
      {"reset-modem", "sms-modem-reset ", {"modem"}, false, true},
      {"clear-inbox", "del-sms inbox ", {"modem"}, false, true},
      {"delete-message", "del-sms inbox-message ", {"id"}, false, true},
  };
  return s;
}

}  // namespace

ActionRequest build_action(std::string_view verb,
                           const std::function<std::optional<std::string>(std::string_view)>& field,
                           const std::string& user, bool admin) {
  if (verb == "cancel-jobs" || verb == "csv-export") {
    if (!admin) return {"", "only the administrator may do this"};
    return {verb == "cancel-jobs" ? "sms-jobs-cancel" : "CSVEXPORT", ""};
  }
  if (verb == "add-trigger" || verb == "edit-trigger") {
    if (!admin) return {"", "only the administrator may do this"};
    std::string request = verb == "add-trigger" ? "add-sms trigger sms " : "edit-sms trigger sms ";
    if (verb == "edit-trigger") {
      const auto p = field("position");
      if (!p || p->empty()) return {"", "the field \"position\" is missing"};
      if (!clean(*p)) return {"", "the field \"position\" holds ^|^ or ]|[, or is too long"};
      request += *p + std::string(sep);
    }
    return trigger_fields(field, request);
  }
  if (verb == "clear-outbox") return {"del-sms outbox " + user + std::string(sep), ""};
  if (verb == "send") {
    std::string values[4];
    const char* names[4] = {"modem", "encoding", "recipients", "text"};
    for (int i = 0; i < 4; ++i) {
      const auto v = field(names[i]);
      const bool may_be_empty = i == 2;  // when groups are picked
      if (!v || (v->empty() && !may_be_empty)) return {"", std::string("the field \"") + names[i] + "\" is missing"};
      if (!clean(*v)) return {"", std::string("the field \"") + names[i] + "\" holds ^|^ or ]|[, or is too long"};
      values[i] = *v;
    }
    std::string recipients;
    for (const auto& r : recipients_of(values[2])) recipients += r + std::string(item);
    // Groups picked from the list, one name a line: any name, commas included.
    if (const auto g = field("groups"); g && !g->empty()) {
      if (!clean(*g)) return {"", "the field \"groups\" holds ^|^ or ]|[, or is too long"};
      for (const auto& name : lines_of(*g)) recipients += "group:" + name + std::string(item);
    }
    if (recipients.empty()) return {"", "no recipients"};
    // Priority 1 (low) to 3 (high); without it the SMS server takes 2.
    std::string priority;
    if (const auto p = field("priority"); p && !p->empty()) {
      if (*p != "1" && *p != "2" && *p != "3") return {"", "the field \"priority\" must be 1, 2 or 3"};
      priority = *p + std::string(sep);
    }
    return {"send-sms " + values[0] + std::string(sep) + values[1] + std::string(sep) + recipients + std::string(sep) +
                values[3] + std::string(sep) + user + std::string(sep) + priority,
            ""};
  }
  for (const auto& s : form_actions()) {
    if (s.verb != verb) continue;
    if (s.admin_only && !admin) return {"", "only the administrator may do this"};
    std::string request(s.prefix);
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
      const auto v = field(s.fields[i]);
      const bool optional = s.fields[i] == "description";
      if (!v || (v->empty() && !optional))
        return {"", "the field \"" + std::string(s.fields[i]) + "\" is missing"};
      if (!clean(*v)) return {"", "the field \"" + std::string(s.fields[i]) + "\" holds ^|^ or ]|[, or is too long"};
      if (s.list_last && i + 1 == s.fields.size()) {
        const auto items = list_of(*v);
        if (items.empty()) return {"", "the list \"" + std::string(s.fields[i]) + "\" is empty"};
        for (const auto& it : items) request += it + std::string(sep);
      } else {
        request += *v + std::string(sep);
      }
    }
    return {request, ""};
  }
  return {"", "no such form"};
}

}  // namespace web_front
