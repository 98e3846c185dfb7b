#include "sendmsg.h"

#include "actions.h"
#include "bench/common/byte_order.h"
#include "session.h"

#include <cstring>
#include <map>
#include <vector>

namespace web_front {
namespace {

constexpr std::string_view sep = "^|^";
constexpr std::string_view item_end = "]|[";

// The fields of text, each ended by end; nullopt when text after the last
// end is left over.
std::optional<std::vector<std::string>> fields_of(std::string_view text, std::string_view end) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t p = text.find(end);
    if (p == std::string_view::npos) return std::nullopt;
    out.emplace_back(text.substr(0, p));
    text.remove_prefix(p + end.size());
  }
  return out;
}

using SendValues = std::map<std::string, std::string, std::less<>>;

// The send's values from one request field, "MODEM^|^ENCODING^|^
// RECIPIENTS^|^TEXT^|^" and USER^|^, PRIORITY^|^ if given, each recipient
// ended by "]|["; "" or why refused.
std::string read_request_field(const std::string& raw, SendValues& values) {
  const auto f = fields_of(raw, sep);
  if (!f || f->size() < 4 || f->size() > 6)
    return "the request is MODEM^|^ENCODING^|^RECIPIENTS^|^TEXT^|^, then USER^|^ and PRIORITY^|^ if given";
  const auto recipients = fields_of((*f)[2], item_end);
  if (!recipients) return "each recipient of the request ends in ]|[";
  std::string list;
  for (const auto& r : *recipients) list += (list.empty() ? "" : ",") + r;
  values = {{"modem", (*f)[0]}, {"encoding", (*f)[1]}, {"recipients", list}, {"text", (*f)[3]}};
  if (f->size() >= 5) values["user"] = (*f)[4];
  if (f->size() == 6) values["priority"] = (*f)[5];
  return "";
}

}  // namespace

SendmsgArgument build_sendmsg(const std::function<std::optional<std::string>(std::string_view)>& field,
                              const std::string& session_user) {
  SendValues values;
  if (const auto raw = field("request")) {
    if (std::string refused = read_request_field(*raw, values); !refused.empty()) return {"", refused};
  } else {
    for (const char* name : {"modem", "encoding", "recipients", "text", "priority", "user"})
      if (const auto v = field(name)) values[name] = *v;
  }
  if (const auto u = values.find("user"); u != values.end() && !u->second.empty() && u->second != session_user)
    return {"", "a send request is sent as the logged-in user only"};
  const ActionRequest a = build_action(
      "send",
      [&](std::string_view name) -> std::optional<std::string> {
        const auto v = values.find(name);
        return v == values.end() ? std::nullopt : std::optional<std::string>(v->second);
      },
      session_user, false);
  if (a.request.empty()) return {"", a.error};
  if (a.request.size() > max_sendmsg_request)
    return {"", "the send request is longer than " + std::to_string(max_sendmsg_request) + " characters"};
  return {a.request.substr(sendmsg_verb.size()), ""};
}

OutcomeText outcome_text(SendOutcome o) {
  switch (o) {
    case SendOutcome::taken:
      return {200, "Send request taken", "The SMS server recorded the send request."};
    case SendOutcome::not_taken:
      return {502, "Send request not taken",
              "The SMS server did not record the send request: it refused it or did not answer."};
    case SendOutcome::no_record:
      return {500, "Send request not passed on", "The session has no login record; log in again."};
    case SendOutcome::not_run:
      return {500, "Send request not passed on", "The send request could not be passed on."};
  }
  return {500, "Server error", ""};
}

bool session_file_holds(std::string_view records, std::uint32_t identity) {
  for (std::size_t at = 0; at + session_record_size <= records.size(); at += session_record_size) {
    const auto id = bench::int_at<std::uint32_t>(records, at + session_record_identity_offset);
    if (id == identity) return true;
  }
  return false;
}

}  // namespace web_front
