#include "actions.h"

#include <vector>

namespace web_front {
namespace {

constexpr std::string_view sep = "^|^";
constexpr std::string_view item = "]|[";
constexpr std::size_t max_field = 1530;

// A separator inside a value would split it and shift the fields after it, so such values are
// refused rather than escaped. A value of exactly max_field bytes still passes.
bool clean(const std::string& s) {
  return s.find(sep) == std::string::npos && s.find(item) == std::string::npos && s.size() <= max_field;
}

// Splits at commas, blanks and line ends, dropping empty items: "12,, 34" gives "12" and "34".
std::vector<std::string> list_of(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  // The added comma flushes the last item, which would otherwise stay in cur.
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
      // Only a line of nothing but blanks is dropped; a kept line retains its leading and trailing
      // blanks.
      if (cur.find_first_not_of(' ') != std::string::npos) out.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur.push_back(c);
    }
  }
  return out;
}

using FieldOf = std::function<std::optional<std::string>(std::string_view)>;

// Why a field's value v is refused: absent (or empty where it may not be),
// or holding a separator, or too long; "" when it is taken.
std::string field_refusal(std::string_view name, const std::optional<std::string>& v, bool may_be_empty) {
  if (!v || (v->empty() && !may_be_empty)) return "the field \"" + std::string(name) + "\" is missing";
  if (!clean(*v)) return "the field \"" + std::string(name) + "\" holds ^|^ or ]|[, or is too long";
  return "";
}

constexpr std::string_view group_tag = "group:";

bool blank(char c) { return c == ' ' || c == '\r' || c == '\t'; }

// "group:NAME" for the rest of the item after its tag, NAME without the
// blanks around it; "" when NAME is empty.
std::string group_recipient(const std::string& rest) {
  std::string name = rest;
  while (!name.empty() && blank(name.back())) name.pop_back();
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return std::string(group_tag) + name.substr(first);
}

// One item's recipients into out: numbers separated by blanks, up to a
// "group:" that takes the rest of the item.
void add_item_recipients(const std::string& piece, std::vector<std::string>& out) {
  std::size_t at = 0;
  while (at < piece.size()) {
    if (blank(piece[at])) {
      ++at;
      continue;
    }
    if (piece.compare(at, group_tag.size(), group_tag) == 0) {
      if (std::string g = group_recipient(piece.substr(at + group_tag.size())); !g.empty()) out.push_back(std::move(g));
      return;
    }
    const std::size_t word_end = piece.find_first_of(" \r\t", at);
    out.push_back(piece.substr(at, word_end == std::string::npos ? std::string::npos : word_end - at));
    at = word_end == std::string::npos ? piece.size() : word_end;
  }
}

// The recipients of a send: items separated by commas, semicolons or line
// ends; in an item, numbers separated by blanks, and "group:" takes the
// rest of its item as the group's name, blanks included.
std::vector<std::string> recipients_of(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find_first_of(",;\n", start);
    if (end == std::string::npos) end = s.size();
    add_item_recipients(s.substr(start, end - start), out);
    start = end + 1;
  }
  return out;
}

// A trigger's groups, one name a line, onto request; "" or why refused.
std::string add_trigger_groups(const std::string& v, std::string& request) {
  const auto groups = lines_of(v);
  if (groups.empty()) return "a trigger needs at least one group";
  for (const auto& g : groups) request += g + std::string(item);
  request += sep;
  return "";
}

// A trigger's authentic users, one "name,number" a line ("[null]" for
// none), onto request; "" or why refused.
std::string add_trigger_users(const std::string& v, std::string& request) {
  const auto users = lines_of(v);
  if (users.empty()) request += "[null]" + std::string(item);
  for (const auto& u : users) {
    const auto comma = u.rfind(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 == u.size())
      return "an authentic user is \"name,number\"";
    request += u.substr(0, comma) + std::string(item) + u.substr(comma + 1) + std::string(item);
  }
  request += sep;
  return "";
}

// add-trigger, edit-trigger: the request's fields from ENCODING on.
ActionRequest trigger_fields(const FieldOf& field, std::string& request) {
  for (const char* name : {"encoding", "priority", "trigger", "broadcast", "groups", "authenticate", "users"}) {
    const auto v = field(name);
    const std::string_view n = name;
    if (auto refused = field_refusal(n, v, n == "users"); !refused.empty()) return {"", refused};
    std::string list_refused;
    if (n == "groups")
      list_refused = add_trigger_groups(*v, request);
    else if (n == "users")
      list_refused = add_trigger_users(*v, request);
    else
      request += *v + std::string(sep);
    if (!list_refused.empty()) return {"", list_refused};
  }
  return {request, ""};
}

struct FormAction {
  std::string_view verb;
  std::string_view prefix;  // the request up to its fields
  std::vector<std::string_view> fields;
  bool list_last;  // the last field is a list, one request field per item
  bool admin_only;
};

const std::vector<FormAction>& form_actions() {
  static const std::vector<FormAction> s = {
      // clang-format off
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
      // clang-format on
  };
  return s;
}

constexpr std::string_view admin_only_refusal = "only the administrator may do this";

ActionRequest trigger_action(std::string_view verb, const FieldOf& field) {
  std::string request = verb == "add-trigger" ? "add-sms trigger sms " : "edit-sms trigger sms ";
  if (verb == "edit-trigger") {
    const auto p = field("position");
    if (auto refused = field_refusal("position", p, false); !refused.empty()) return {"", refused};
    request += *p + std::string(sep);
  }
  return trigger_fields(field, request);
}

ActionRequest send_action(const FieldOf& field, const std::string& user) {
  std::string values[4];
  const char* names[4] = {"modem", "encoding", "recipients", "text"};
  for (int i = 0; i < 4; ++i) {
    const auto v = field(names[i]);
    const bool may_be_empty = i == 2;  // when groups are picked
    if (auto refused = field_refusal(names[i], v, may_be_empty); !refused.empty()) return {"", refused};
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

// One of the forms of form_actions(): its fields in order, a list field one
// request field per item.
ActionRequest form_action(const FormAction& s, const FieldOf& field) {
  std::string request(s.prefix);
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    const auto v = field(s.fields[i]);
    const bool optional = s.fields[i] == "description";
    if (auto refused = field_refusal(s.fields[i], v, optional); !refused.empty()) return {"", refused};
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

}  // namespace

ActionRequest build_action(std::string_view verb, const FieldOf& field, const std::string& user, bool admin) {
  if (verb == "cancel-jobs" || verb == "csv-export") {
    if (!admin) return {"", std::string(admin_only_refusal)};
    return {verb == "cancel-jobs" ? "sms-jobs-cancel" : "CSVEXPORT", ""};
  }
  if (verb == "add-trigger" || verb == "edit-trigger") {
    if (!admin) return {"", std::string(admin_only_refusal)};
    return trigger_action(verb, field);
  }
  if (verb == "clear-outbox") return {"del-sms outbox " + user + std::string(sep), ""};
  if (verb == "send") return send_action(field, user);
  for (const auto& s : form_actions()) {
    if (s.verb != verb) continue;
    if (s.admin_only && !admin) return {"", std::string(admin_only_refusal)};
    return form_action(s, field);
  }
  return {"", "no such form"};
}

}  // namespace web_front
