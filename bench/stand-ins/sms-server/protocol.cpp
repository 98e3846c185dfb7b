#include "protocol.h"

#include "bench/common/byte_order.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sms_server {
namespace {

constexpr std::size_t max_length_digits = 6;

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A verb with a fixed prefix and the number of operand fields it needs.
struct Form {
  std::string_view prefix;
  Verb verb;
  std::size_t min_fields;
  std::size_t max_fields;  // 0: no limit
};

// Longer prefixes first where one begins another.
constexpr Form forms[] = {
    // clang-format off
    {"get-sms phone_book ", Verb::list_book, 1, 2},
    {"sort-address-book ", Verb::sort_book, 1, 1},
    {"get-sms groups ", Verb::list_groups, 1, 1},
    {"get-sms group ", Verb::list_group, 2, 2},
    {"get-sms total-entries ", Verb::total_entries, 1, 2},
    {"get-sms trigger sms", Verb::list_triggers, 0, 0},
    {"get-sms trigger auth-list", Verb::list_auth, 0, 0},
    {"get-sms trigger preconf_sms", Verb::list_preconf, 0, 0},
    {"get-sms trigger ctrl_data", Verb::list_actions, 0, 0},
    {"add-sms phone_book ", Verb::add_entry, 3, 3},
    {"edit-sms phone_book ", Verb::edit_entry, 4, 4},
    {"del-sms phone_book ", Verb::delete_entries, 1, 0},
    {"add-sms group ", Verb::add_members, 1, 0},
    {"del-sms group ", Verb::delete_group, 1, 1},
    {"add-sms auth-list ", Verb::add_auth, 2, 2},
    {"del-sms auth-list ", Verb::delete_auth, 1, 1},
    {"add-sms preconf_sms ", Verb::add_preconf, 2, 2},
    {"del-sms preconf_sms ", Verb::delete_preconf, 1, 1},
    {"add-sms trigger sms ", Verb::add_trigger, 7, 7},
    {"edit-sms trigger sms ", Verb::edit_trigger, 8, 8},
    {"del-sms trigger sms ", Verb::delete_triggers, 1, 0},
    {"edit-sms trigger ctrl_data ", Verb::edit_action, 4, 4},
    {"del-sms inbox ", Verb::clear_inbox, 1, 1},
    {"del-sms inbox-message ", Verb::delete_message, 1, 1},
    {"del-sms outbox ", Verb::clear_outbox, 1, 1},
    {"send-sms ", Verb::send, 4, 6},
    {"get-sms send-status ", Verb::send_status, 3, 3},
    // clang-format on
};

}  // namespace

std::optional<std::size_t> parse_length_datagram(std::string_view bytes) {
  std::size_t digits = 0;
  while (digits < bytes.size() && bytes[digits] >= '0' && bytes[digits] <= '9') ++digits;
  if (digits == 0 || digits > max_length_digits - 1) return std::nullopt;
  if (bytes.size() != digits) {
    if (bytes.size() != max_length_digits) return std::nullopt;
    for (std::size_t i = digits; i < bytes.size(); ++i)
      if (bytes[i] != '\0') return std::nullopt;
  }
  std::size_t n = 0;
  for (std::size_t i = 0; i < digits; ++i) n = n * 10 + std::size_t(bytes[i] - '0');
  return n;
}

std::optional<std::vector<std::string>> split_fields(std::string_view text, std::string_view end) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t p; (p = text.find(end, start)) != std::string_view::npos; start = p + end.size())
    out.emplace_back(text.substr(start, p - start));
  if (start != text.size()) return std::nullopt;
  return out;
}

namespace {

// The requests of a form of their own (not fields after a prefix); nullopt
// for any other.
std::optional<Parsed> parse_special_request(std::string_view text) {
  Parsed p;
  if (text == "sms-jobs-cancel" || starts_with(text, "sms-jobs-cancel ")) {
    p.request = Request{Verb::cancel_jobs, {}, ""};
    return p;
  }
  if (text == "CSVEXPORT" || starts_with(text, "CSVEXPORT ")) {
    p.request = Request{Verb::csv_export, {}, ""};
    return p;
  }
  if (starts_with(text, "CSVFILE ")) {
    const std::string_view path = text.substr(8);
    if (path.empty() || path.find(' ') != std::string_view::npos) {
      p.error = "ERROR: CSVFILE needs one path";
      return p;
    }
    p.request = Request{Verb::csv_import, {}, std::string(path)};
    return p;
  }
  if (starts_with(text, "sms-modem-reset ")) {
    const auto f = split_fields(text.substr(16));
    if (!f || f->size() != 1) {
      p.error = "ERROR: sms-modem-reset needs one modem";
      return p;
    }
    p.request = Request{Verb::reset_modem, *f, ""};
    return p;
  }
  return std::nullopt;
}

}  // namespace

Parsed parse_request(std::string_view text) {
  Parsed p;
  if (text.size() > max_request) {
    p.error = "ERROR: request too long";
    return p;
  }
  if (auto special = parse_special_request(text)) return *special;
  for (const Form& form : forms) {
    if (!starts_with(text, form.prefix)) continue;
    std::string_view rest = text.substr(form.prefix.size());
    if (form.min_fields == 0) {
      // "get-sms trigger sms^|^": nothing but the field end may follow.
      if (!rest.empty() && rest != field_end) break;
      p.request = Request{form.verb, {}, ""};
      return p;
    }
    auto f = split_fields(rest);
    if (!f || f->size() < form.min_fields || (form.max_fields != 0 && f->size() > form.max_fields)) {
      p.error = "ERROR: malformed fields for \"" + std::string(form.prefix.substr(0, form.prefix.size() - 1)) + "\"";
      return p;
    }
    // A sixth send field is a priority digit, never a piece of a text that
    // held the separator.
    if (form.verb == Verb::send && f->size() == 6 && ((*f)[5].size() != 1 || (*f)[5][0] < '1' || (*f)[5][0] > '3')) {
      p.error = "ERROR: the priority of \"send-sms\" is 1, 2 or 3 (a text may not hold the field separator)";
      return p;
    }
    // "get-sms total-entries trigger^|^sms^|^": the kind's two fields are one.
    if (form.verb == Verb::total_entries && f->size() == 2) f = std::vector<std::string>{(*f)[0] + "^|^" + (*f)[1]};
    p.request = Request{form.verb, std::move(*f), ""};
    return p;
  }
  p.error = "ERROR: unknown request";
  return p;
}

bool valid_stored_message(int encoding, std::string_view text) {
  constexpr int last_plain = 1, last_unicode = 6;
  constexpr std::size_t digits_per_character = 4;
  if (text.empty() || encoding < 0 || encoding > last_unicode) return false;
  if (encoding <= last_plain) return true;
  if (text.size() % digits_per_character != 0) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

namespace {

// A small decimal number (at most six digits); -1 for anything else.
int small_number(std::string_view s) {
  if (s.empty() || s.size() > 6) return -1;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool phone_number(std::string_view n) {
  constexpr std::size_t max_digits = 50;
  if (n.empty() || n.size() > max_digits) return false;
  for (std::size_t i = 0; i < n.size(); ++i)
    if (!((n[i] >= '0' && n[i] <= '9') || (i == 0 && n[i] == '+' && n.size() > 1))) return false;
  return true;
}

std::optional<bool> yes_or_no(std::string_view s) {
  if (s == "YES") return true;
  if (s == "NO") return false;
  return std::nullopt;
}

std::string joined_items(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += i + std::string(item_end);
  return out;
}

// "" for a list of authentic users that are name and number pairs, else
// what is wrong with it.
std::string authentic_users_error(const std::vector<std::string>& items) {
  if (items.size() % 2 != 0) return "ERROR: every authentic user needs a name and a number";
  for (std::size_t i = 0; i < items.size(); i += 2)
    if (items[i].empty() || items[i] == no_users || !phone_number(items[i + 1]))
      return "ERROR: an authentic user needs a name and a phone number";
  return "";
}

}  // namespace

std::optional<Trigger> trigger_of(const std::vector<std::string>& f, std::string& error) {
  enum Field { encoding, priority, trigger, broadcast, groups, authenticate, users, count };
  if (f.size() != count) {
    error = "ERROR: a trigger has seven fields";
    return std::nullopt;
  }
  Trigger t;
  t.encoding = small_number(f[encoding]);
  t.priority = small_number(f[priority]);
  const auto auth = yes_or_no(f[authenticate]);
  const auto group_items = split_fields(f[groups], item_end);
  const auto user_items = split_fields(f[users], item_end);
  if (t.encoding < 0 || t.encoding > 6)
    error = "ERROR: the encoding must be 0 to 6";
  else if (t.priority < 1 || t.priority > 3)
    error = "ERROR: the priority must be 1, 2 or 3";
  else if (!valid_stored_message(t.encoding, f[trigger]))
    error = "ERROR: the trigger message is empty or not in the stored form of its encoding";
  else if (!valid_stored_message(t.encoding, f[broadcast]))
    error = "ERROR: the broadcast message is empty or not in the stored form of its encoding";
  else if (!group_items || group_items->empty())
    error = "ERROR: a trigger needs at least one group";
  else if (!auth)
    error = "ERROR: authenticate must be YES or NO";
  else if (!user_items || user_items->empty())
    error = "ERROR: malformed authentic users";
  if (!error.empty()) return std::nullopt;
  if (std::any_of(group_items->begin(), group_items->end(), [](const std::string& g) { return g.empty(); })) {
    error = "ERROR: a group without a name";
    return std::nullopt;
  }
  if (!((*user_items)[0] == no_users && user_items->size() == 1)) {
    error = authentic_users_error(*user_items);
    if (!error.empty()) return std::nullopt;
    t.users = *user_items;
  }
  t.trigger = f[trigger];
  t.broadcast = f[broadcast];
  t.groups = *group_items;
  t.authenticate = *auth;
  return t;
}

std::vector<std::string> trigger_fields(const Trigger& t) {
  return {"encoding=" + std::to_string(t.encoding),
          std::to_string(t.priority),
          t.trigger,
          t.broadcast,
          joined_items(t.groups),
          t.authenticate ? "YES" : "NO",
          t.users.empty() ? std::string(no_users) + std::string(item_end) : joined_items(t.users)};
}

std::optional<ActionChange> action_change_of(const std::vector<std::string>& f, std::string& error) {
  enum Field { position, encoding, text, authenticate, count };
  if (f.size() != count) {
    error = "ERROR: an action change has four fields";
    return std::nullopt;
  }
  ActionChange a;
  const int n = small_number(f[position]);
  a.encoding = small_number(f[encoding]);
  const auto auth = yes_or_no(f[authenticate]);
  if (n < 1 || std::size_t(n) > action_count)
    error = "ERROR: the action must be 1 to 5";
  else if (a.encoding < 0 || a.encoding > 6)
    error = "ERROR: the encoding must be 0 to 6";
  else if (!valid_stored_message(a.encoding, f[text]))
    error = "ERROR: the trigger message is empty or not in the stored form of its encoding";
  else if (!auth)
    error = "ERROR: authenticate must be YES or NO";
  if (!error.empty()) return std::nullopt;
  a.position = std::size_t(n);
  a.text = f[text];
  a.authenticate = *auth;
  return a;
}

std::size_t start_index(std::string_view word) {
  std::size_t n = 0, i = 0;
  for (; i < word.size() && i < 9 && word[i] >= '0' && word[i] <= '9'; ++i) n = n * 10 + std::size_t(word[i] - '0');
  return n == 0 ? 1 : n;
}

std::string record(std::string_view body) {
  return std::to_string(body.size() + field_end.size()) + std::string(field_end) + std::string(body);
}

std::string fields_body(const std::vector<std::string>& fields) {
  std::string b;
  for (const auto& f : fields) b += f + std::string(field_end);
  return b;
}

std::string total_record(std::size_t total) { return record("MAX_ELEMENTS=" + std::to_string(total)); }

std::optional<DisplayRequest> parse_display_request(std::string_view d) {
  if (!d.empty() && d.back() == '\0') d.remove_suffix(1);
  if (!starts_with(d, "display ")) return std::nullopt;
  d.remove_prefix(8);
  const auto blank = d.find(' ');
  if (blank == 0 || blank == std::string_view::npos) return std::nullopt;
  const std::string_view number = d.substr(blank + 1);
  if (number.empty() || number.size() > 9) return std::nullopt;
  long n = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  const std::string_view name = d.substr(0, blank);
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  return DisplayRequest{std::string(name), n};
}

std::string display_record(std::string_view text) {
  return bench::int_bytes(std::int32_t(text.size())) + std::string(text);
}

std::optional<Report> parse_report(std::string_view d) {
  if (!starts_with(d, "SMSG") || starts_with(d, "SMSGapi")) return std::nullopt;
  d.remove_prefix(4);
  Report r;
  if (const auto index = d.empty() ? 0 : static_cast<unsigned char>(d[0]); index >= 1 && index <= 7) {
    r.modem = index;
    d.remove_prefix(1);
  }
  if (!starts_with(d, field_end)) return std::nullopt;
  d.remove_prefix(field_end.size());
  // Sender, date and time hold no separator; the text may: the coding is
  // the last field.
  std::string_view parts[3];
  for (auto& part : parts) {
    const auto p = d.find(field_end);
    if (p == std::string_view::npos) return std::nullopt;
    part = d.substr(0, p);
    d.remove_prefix(p + field_end.size());
  }
  if (d.size() < 1 + 2 * field_end.size() || d.substr(d.size() - field_end.size()) != field_end) return std::nullopt;
  d.remove_suffix(field_end.size());
  const auto last = d.rfind(field_end);
  if (last == std::string_view::npos) return std::nullopt;
  const std::string_view coding = d.substr(last + field_end.size());
  if (coding.size() != 1 || coding[0] < '0' || coding[0] > '9') return std::nullopt;
  r.sender = parts[0];
  r.date = parts[1];
  r.time = parts[2];
  r.text = d.substr(0, last);
  r.coding = coding[0] - '0';
  return r;
}

std::optional<JobResult> parse_job_result(std::string_view d) {
  if (!starts_with(d, "SMSGapi ")) return std::nullopt;
  unsigned long job = 0;
  int outcome = 0;
  char tail = 0;
  const std::string s(d.substr(8));
  if (std::sscanf(s.c_str(), "%lu %d%c", &job, &outcome, &tail) != 2 || job > 0xffffffffUL || s[0] == '-')
    return std::nullopt;
  return JobResult{std::uint32_t(job), outcome};
}

std::optional<std::vector<std::string>> parse_csv_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string> out(1);
  bool quoted = false, was_quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back().push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back().push_back(c);
      }
    } else if (c == '"' && out.back().empty() && !was_quoted) {
      quoted = was_quoted = true;
    } else if (c == ',' && out.size() < 3) {
      out.emplace_back();
      was_quoted = false;
    } else {
      out.back().push_back(c);
    }
  }
  if (quoted || out.size() < 2 || out[0].empty() || out[1].empty()) return std::nullopt;
  out.resize(3);
  return out;
}

std::string csv_line(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    const std::string& f = fields[i];
    if (f.find_first_of(",\"\r\n") == std::string::npos) {
      line += f;
      continue;
    }
    line += '"';
    for (char c : f) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line + "\n";
}

}  // namespace sms_server
