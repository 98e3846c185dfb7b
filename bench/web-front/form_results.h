// The results of the pages' forms, kept so that a form is carried out once
// and its result shown on the page it came from. Pure: the record file's
// text, the decisions and the operator's words; form_answers.h does the
// files and the responses.
//
// Every form the page scripts post carries a one-time id ("form_id", made
// when the page was rendered) and the page it came from ("from"). The
// front answers the post with a redirect to that page ("/<from>#gw_result=
// <id>", post/redirect/get), whose script asks "/result?<id>" for the
// result. A second post with the same id (a reload, a double click, the
// back button) is not carried out again: it gets the first one's redirect.
//
// Records, one a line in /var/run/web_form_results:
//   "<session identity> <id> <pending|done> <ok 0|1> <time> <hex of from>
//    <hex of text> <first outbox> <last outbox>"
// A pending record is a post being carried out; the outbox range is a
// send's rows (0 0 for every other form).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web_front {

inline constexpr std::string_view form_id_field = "form_id";
inline constexpr std::string_view form_from_field = "from";
// At most this many results are kept, none longer than form_result_life.
inline constexpr std::size_t max_form_results = 256;
inline constexpr std::int64_t form_result_life_seconds = 3600;

// 16 to 64 lowercase hex digits (the page scripts make 32).
bool valid_form_id(std::string_view id);

struct FormResult {
  std::uint32_t session = 0;
  std::string id;
  bool done = false;
  bool ok = false;
  std::int64_t at = 0;
  std::string from;  // the page: "<name>.html" and its query
  std::string text;  // the operator's words
  std::int64_t first_outbox = 0, last_outbox = 0;
};

std::vector<FormResult> parse_form_results(std::string_view text);
std::string form_results_text(const std::vector<FormResult>& results);

// The record of a session's form id, or nullptr.
const FormResult* find_form_result(const std::vector<FormResult>& results, std::uint32_t session, std::string_view id);
// Drops the records older than their life, then the oldest beyond the cap.
void forget_old_results(std::vector<FormResult>& results, std::int64_t now);

// The page a form came from as the redirect may name it: a template name
// and its query, of the characters a page address holds; "home.html" for
// anything else.
std::string safe_from(std::string_view from);
// "/<from>#gw_result=<id>"
std::string result_location(const FormResult& r);

// What the operator reads: the front's refusal (one of build_action's
// texts) or the SMS server's answer (empty when it did not answer), in
// plain words.
struct PlainResult {
  bool ok = false;
  std::string text;
  std::int64_t first_outbox = 0, last_outbox = 0;  // a send's rows
};
PlainResult plain_refusal(std::string_view why);
PlainResult plain_answer(std::string_view verb, std::string_view reply);

// Where a send's rows stand, from the SMS server's "get-sms send-status"
// answer ("OK queued=2 sent=3 modems=1,2"), in plain words; final once no
// row waits for a result.
struct SendProgress {
  std::string text;
  bool final = false;
  bool any_failed = false;
  std::vector<int> modems;
};
std::optional<SendProgress> send_progress(std::string_view answer);

// A JSON string literal of text (quotes, backslashes, control characters
// and "<" escaped).
std::string json_string(std::string_view text);

}  // namespace web_front
