/*
 * Turns form results into record lines and back, and the SMS server's replies into sentences for
 * the operator. The record functions work on a list that the caller loads, changes and writes
 * back. plain_refusal and plain_answer produce the PlainResult that a record stores, including the
 * outbox range cut from a send's reply; send_progress later words the server's count of those rows
 * by state. The functions share nothing but constant tables, so the order of calls matters only to
 * the caller's list.
 */
#include "form_results.h"

#include "session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace web_front {
namespace {

// Reverses hex_or_dash: "-" is the empty string and "4f4b" gives "OK". An odd length or anything
// but lowercase hex digits gives nullopt, which makes parse_form_results drop the whole record.
std::optional<std::string> unhex(std::string_view h) {
  if (h == "-") return std::string();
  if (h.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < h.size(); i += 2) {
    int v = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      const char c = h[i + k];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    out += char(v);
  }
  return out;
}

// The record's fields are split at blanks, so an empty field would vanish and shift those after
// it; the dash holds its place.
std::string hex_or_dash(std::string_view s) { return s.empty() ? "-" : hex(s); }

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The form fields as the operator knows them.
struct FieldName {
  std::string_view field, words;
};
// Two fields may share the same words, as number and old_number do. A field without a row here is
// shown to the operator by its own name.
constexpr FieldName field_names[] = {
    // clang-format off
    {"recipients", "whom to send it to (To)"}, {"text", "the message"},      {"name", "the name"},
    {"number", "the number"},                  {"old_number", "the number"}, {"numbers", "the numbers"},
    {"group", "the group"},                    {"groups", "the groups"},     {"encoding", "the encoding"},
    {"modem", "the modem"},                    {"priority", "the priority"}, {"position", "which entry"},
    {"positions", "which entries"},            {"trigger", "the trigger message"},
    {"broadcast", "the broadcast message"},    {"description", "the description"},
    // clang-format on
};

std::string_view words_of_field(std::string_view field) {
  for (const auto& f : field_names)
    if (f.field == field) return f.words;
  return field;
}

// Trims blanks and newlines at the end, capitalises a first letter from a to z and adds a full
// stop unless the text already ends in a mark: "no such entry\n" becomes "No such entry.". An
// empty text stays empty, which also keeps s[0] and back() valid.
std::string sentence(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  if (s.empty()) return s;
  if (s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
  if (s.back() != '.' && s.back() != '!' && s.back() != '?') s += '.';
  return s;
}

// "(outbox 7)" or "(outbox 7 to 18)" at the end of a send's answer.
void take_outbox_range(std::string_view reply, PlainResult& r) {
  // The last occurrence counts, as the range stands at the end and the text before it could hold
  // the same words.
  const std::size_t at = reply.rfind("(outbox ");
  if (at == std::string_view::npos) return;
  long long first = 0, last = 0;
  // sscanf needs a terminated string, which a string_view does not promise.
  const std::string tail(reply.substr(at));
  // "(outbox 7 to 18)" fills both numbers. "(outbox 7)" fills only one there, so the second
  // pattern reads it again and sets last to 7 as well. When neither matches, r keeps its zeros,
  // which mean no range.
  if (std::sscanf(tail.c_str(), "(outbox %lld to %lld)", &first, &last) == 2 ||
      (std::sscanf(tail.c_str(), "(outbox %lld)", &first) == 1 && (last = first) > 0)) {
    r.first_outbox = first;
    r.last_outbox = last;
  }
}

std::string outbox_words(const PlainResult& r) {
  if (r.first_outbox == 0) return "";
  if (r.first_outbox == r.last_outbox) return " It is message " + std::to_string(r.first_outbox) + " of the outbox.";
  return " They are messages " + std::to_string(r.first_outbox) + " to " + std::to_string(r.last_outbox) +
         " of the outbox.";
}

struct VerbWords {
  std::string_view verb, done;
};
// Answers for verbs that change something without sending. "send" is worded by send_words before
// this table is searched, and a verb without a row gets the server's own words.
constexpr VerbWords verb_words[] = {
    // clang-format off
    {"add-entry", "The entry was added to the address book."},
    {"edit-entry", "The entry was changed."},
    {"delete-entries", "The entries were deleted."},
    {"add-members", "The numbers were added to the group."},
    {"delete-group", "The group was deleted."},
    {"add-auth", "The authentic user was added."},
    {"delete-auth", "The authentic user was deleted."},
    {"add-preconf", "The pre-configured SMS was added."},
    {"delete-preconf", "The pre-configured SMS was deleted."},
    {"add-trigger", "The trigger was added."},
    {"edit-trigger", "The trigger was changed."},
    {"delete-triggers", "The triggers were deleted."},
    {"edit-action", "The action trigger was changed."},
    {"cancel-jobs", "The queued jobs were cancelled."},
    {"reset-modem", "The modem is being reset."},
    {"csv-export", "The address book was exported."},
    {"clear-inbox", "The inbox was cleared."},
    {"clear-outbox", "The outbox was cleared."},
    // clang-format on
};

}  // namespace

// Digits and lowercase letters alone let an id stand unescaped as one field of a record line and
// in the redirect's fragment.
bool valid_form_id(std::string_view id) {
  if (id.size() < 16 || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::vector<FormResult> parse_form_results(std::string_view text) {
  std::vector<FormResult> out;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    FormResult r;
    std::string state, from, words;
    int ok = 0;
    // Reads the fields in the order form_results_text writes them; the two must change together. A
    // line with too few fields or a malformed number is skipped, and the other records are still
    // read.
    if (!(l >> r.session >> r.id >> state >> ok >> r.at >> from >> words >> r.first_outbox >> r.last_outbox)) continue;
    const auto f = unhex(from), t = unhex(words);
    // The id and state are checked again here because the text comes from a file; a record that
    // fails is left out rather than repaired.
    if (!valid_form_id(r.id) || (state != "pending" && state != "done") || !f || !t) continue;
    r.done = state == "done";
    r.ok = ok == 1;
    r.from = *f;
    r.text = *t;
    out.push_back(std::move(r));
  }
  return out;
}

std::string form_results_text(const std::vector<FormResult>& results) {
  std::string out;
  for (const auto& r : results)
    out += std::to_string(r.session) + " " + r.id + " " + (r.done ? "done" : "pending") + " " + (r.ok ? "1" : "0") +
           " " + std::to_string(r.at) + " " + hex_or_dash(r.from) + " " + hex_or_dash(r.text) + " " +
           std::to_string(r.first_outbox) + " " + std::to_string(r.last_outbox) + "\n";
  return out;
}

// An id matches only within its own session. The pointer leads into results, so it is valid only
// until that vector is changed or destroyed.
const FormResult* find_form_result(const std::vector<FormResult>& results, std::uint32_t session, std::string_view id) {
  for (const auto& r : results)
    if (r.session == session && r.id == id) return &r;
  return nullptr;
}

void forget_old_results(std::vector<FormResult>& results, std::int64_t now) {
  // A record exactly 3600 seconds old is still kept; one of 3601 is dropped.
  std::erase_if(results, [&](const FormResult& r) { return now - r.at > form_result_life_seconds; });
  // Sorting by time puts the oldest records in front, where the cap removes them: of 300 records
  // the first 44 go. Records of the same second keep their order. Pending records get no
  // exception, which is why answer_form_post handles one that has gone.
  std::stable_sort(results.begin(), results.end(),
                   [](const FormResult& a, const FormResult& b) { return a.at < b.at; });
  if (results.size() > max_form_results)
    results.erase(results.begin(), results.begin() + std::ptrdiff_t(results.size() - max_form_results));
}

std::string safe_from(std::string_view from) {
  const std::size_t q = from.find('?');
  const std::string_view name = from.substr(0, q);
  // More than five characters means that something stands before ".html". With no slash among the
  // allowed characters, the name cannot lead to another folder or, after result_location's "/", to
  // another host.
  const bool name_ok = name.size() > 5 && name.size() <= 64 && name.substr(name.size() - 5) == ".html" &&
                       name[0] != '.' && std::all_of(name.begin(), name.end(), [](char c) {
                         return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '_' || c == '-' || c == '.';
                       });
  const std::string_view query = q == std::string_view::npos ? std::string_view() : from.substr(q + 1);
  // "#" is not among these characters, so the fragment that result_location appends is the only
  // one. Blanks and line breaks are missing too, which keeps the redirect's address on one line. A
  // page without "?" has an empty query, which passes.
  const bool query_ok = query.size() <= 512 && std::all_of(query.begin(), query.end(), [](char c) {
                          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                 std::string_view("&%+-_.=*^~!,;:@[]").find(c) != std::string_view::npos;
                        });
  if (!name_ok || !query_ok) return "home.html";
  return std::string(from);
}

// Checks the page again because r may come from the record file. A second pass changes nothing:
// what safe_from returns also passes it.
std::string result_location(const FormResult& r) { return "/" + safe_from(r.from) + "#gw_result=" + r.id; }

PlainResult plain_refusal(std::string_view why) {
  // Both tails begin with the quote that closes the field's name, so the rest of the text from
  // that quote on can be compared as a whole.
  constexpr std::string_view missing_head = "the field \"", missing_tail = "\" is missing";
  constexpr std::string_view unclean_tail = "\" holds ^|^ or ]|[, or is too long";
  const std::string w(why);
  if (starts_with(why, missing_head)) {
    const std::size_t end = why.find('"', missing_head.size());
    // In the field "name" is missing, this cuts out name, the rest equals missing_tail, and the
    // operator reads "Please fill in the name.".
    const std::string_view field = why.substr(missing_head.size(), end - missing_head.size());
    if (why.substr(end) == missing_tail) return {false, "Please fill in " + std::string(words_of_field(field)) + "."};
    if (why.substr(end) == unclean_tail)
      return {false, sentence(std::string(words_of_field(field)) +
                              " holds ^|^ or ]|[, which the gateway cannot store, or is too long")};
  }
  if (why == "no recipients") return {false, "Please say whom to send the message to."};
  if (why == "no such form") return {false, "The gateway does not know this form; reload the page and try again."};
  return {false, sentence(w)};
}

namespace {

// The SMS server's refusal after "ERROR" as a sentence, without its
// outbox range.
std::string refusal_words(std::string_view reply, std::size_t error_at) {
  // Skips the five letters of "ERROR"; the loop then drops the colons and blanks that follow.
  std::string why(reply.substr(error_at + 5));
  while (!why.empty() && (why[0] == ':' || why[0] == ' ')) why.erase(0, 1);
  // The range is cut because plain_answer adds it again in words through outbox_words.
  const std::size_t range = why.rfind(" (outbox ");
  if (range != std::string::npos) why.erase(range);
  return why.empty() ? "The SMS server refused it." : sentence(why);
}

// A send the SMS server took: a direct message, a job shared among the
// modems, or a job queued for a modem.
std::string send_words(std::string_view reply, const PlainResult& r) {
  const bool direct = starts_with(reply, "OK message ");
  const bool split = starts_with(reply, "OK jobs ");
  const std::size_t q = reply.find(" queued for ");
  // " queued for " is 12 characters long, so the rest starts with the receiver: "modem 2 (outbox
  // 7)" is then cut to "modem 2".
  std::string where = q == std::string_view::npos ? "" : std::string(reply.substr(q + 12));
  const std::size_t range = where.find(" (outbox ");
  if (range != std::string::npos) where.erase(range);
  // Both ends belong to the range, so 7 to 18 is 12 rows; without a range it is 0, and the
  // sentence names no count.
  const std::size_t rows = r.first_outbox == 0 ? 0 : std::size_t(r.last_outbox - r.first_outbox + 1);
  if (direct) return "The message is on its way to " + where + ".";
  if (split) return "The message to " + std::to_string(rows) + " numbers is queued, shared among the free modems.";
  return "The message" + (rows > 1 ? " to " + std::to_string(rows) + " numbers" : std::string()) + " is queued for " +
         where + ".";
}

}  // namespace

// An empty reply leaves ok false, yet the text says that the outcome is unknown, as the server may
// have acted before the answer was lost. r must have its outbox range before any wording, since
// both the refusal and the send sentences use it.
PlainResult plain_answer(std::string_view verb, std::string_view reply) {
  PlainResult r;
  if (reply.empty()) {
    r.text =
        "The SMS server did not answer, so it is not known whether this was done. Look at the page, then try "
        "again if need be.";
    return r;
  }
  take_outbox_range(reply, r);
  const std::size_t error_at = reply.find("ERROR");
  // A refusal can still name outbox rows; they are kept in r and told to the operator, while ok
  // stays false.
  if (error_at != std::string_view::npos) {
    r.text = refusal_words(reply, error_at);
    if (r.first_outbox != 0) r.text += outbox_words(r);
    return r;
  }
  r.ok = true;
  if (verb == "send") {
    r.text = send_words(reply, r) + outbox_words(r);
    return r;
  }
  for (const auto& v : verb_words)
    if (v.verb == verb) {
      r.text = std::string(v.done);
      // The SMS server's own count (a CSV import's) says more than "Done".
      if (reply.size() > 3 && reply != "OK") r.text += " " + sentence(std::string(reply.substr(3)));
      return r;
    }
  r.text = reply == "OK" ? "Done." : sentence(std::string(reply.substr(starts_with(reply, "OK ") ? 3 : 0)));
  return r;
}

namespace {

// The states of a send's outbox rows as the operator reads them.
struct RowState {
  std::string_view key, words;
  bool final;   // the row will not change again
  bool failed;  // not (wholly) sent
};
// The keys are the state names in the server's answer. "cancelled" is final but not failed, so a
// cancelled send does not set any_failed.
constexpr RowState row_states[] = {
    // clang-format off
    {"queued", "waiting for a modem", false, false},
    {"sending", "being sent", false, false},
    {"direct", "being sent", false, false},
    {"waiting", "held until the modem's SIM is ready", false, false},
    {"sent", "sent", true, false},
    {"failed", "not sent: the modem refused or could not send it", true, true},
    {"partly-sent", "partly sent: some numbers of their job failed", true, true},
    {"cancelled", "cancelled", true, false},
    // clang-format on
};

const RowState* row_state(std::string_view key) {
  for (const auto& s : row_states)
    if (s.key == key) return &s;
  return nullptr;
}

// "1,3" into the modems 1 and 3.
void add_modems(const std::string& value, std::vector<int>& modems) {
  std::istringstream m(value);
  std::string n;
  while (std::getline(m, n, ',')) modems.push_back(std::atoi(n.c_str()));
}

// "Now, of ROWS: N WORDS; ... (modems M, ...)." (one row: "Now: WORDS").
std::string progress_text(std::size_t rows, std::vector<std::string> parts, const std::vector<int>& modems) {
  std::string text = rows == 1 ? "Now: " : "Now, of " + std::to_string(rows) + ": ";
  // With a single row the count says nothing, so "1 sent" loses it and the text reads "Now:
  // sent.".
  if (rows == 1 && parts.size() == 1) parts[0] = parts[0].substr(parts[0].find(' ') + 1);
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "; " : "") + parts[i];
  if (!modems.empty()) {
    text += modems.size() == 1 ? " (modem " : " (modems ";
    for (std::size_t i = 0; i < modems.size(); ++i) text += (i ? ", " : "") + std::to_string(modems[i]);
    text += ")";
  }
  return text + ".";
}

}  // namespace

// Adds up the rows of each state. "OK queued=2 sent=3 modems=1,2" gives 5 rows and "Now, of 5: 2
// waiting for a modem; 3 sent (modems 1, 2).", with final false because queued rows may still
// change. An answer that does not start with "OK" gives nullopt, so that no progress is shown.
std::optional<SendProgress> send_progress(std::string_view answer) {
  if (!starts_with(answer, "OK")) return std::nullopt;
  SendProgress p;
  // Starts true and is cleared by a state that is not final.
  p.final = true;
  std::istringstream in{std::string(answer.substr(2))};
  std::string item;
  std::vector<std::string> parts;
  std::size_t rows = 0;
  while (in >> item) {
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    // The modem list is no state and must not be counted among the rows.
    if (key == "modems") {
      add_modems(value, p.modems);
      continue;
    }
    const std::size_t n = std::size_t(std::strtoul(value.c_str(), nullptr, 10));
    rows += n;
    // A state that the table lacks still counts in rows and is shown by its key.
    const RowState* state = row_state(key);
    if (state != nullptr && !state->final) p.final = false;
    if (state != nullptr && state->failed) p.any_failed = true;
    parts.push_back(std::to_string(n) + " " + (state != nullptr ? std::string(state->words) : key));
  }
  if (rows == 0) {
    p.text = "The outbox no longer holds this message (it was cleared).";
    return p;
  }
  p.text = progress_text(rows, std::move(parts), p.modems);
  return p;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 on are negative and would pass for control characters;
    // as unsigned they go through unchanged, which keeps UTF-8 text whole.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
      // An escape takes six characters and the terminating zero, which fits in eight.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace web_front
