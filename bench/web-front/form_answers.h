// The thin layer of the forms' results (form_results.h): the record file
// under its lock, the redirect after a post, and "/result?<id>".
#pragma once

#include "form_results.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace web_front {

inline constexpr const char* form_results_file = "/var/run/web_form_results";

// What carrying out a form came to.
using CarryOut = std::function<PlainResult()>;

// A post with a valid one-time id: carried out once (a second post of the
// id, even while the first is still being carried out, waits for it and
// gets its result), then answered with the redirect to the page it came
// from. The wait is bounded by bound_ms.
void answer_form_post(std::uint32_t session, const std::string& id, const std::string& from, const CarryOut& run,
                      long bound_ms);

// "/result?<id>": the result of the session's form as JSON,
//   {"found":true,"done":true,"ok":true,"text":"...","progress":"...",
//    "final":true,"failed":false,"modems":[1,2]}
// where a send's progress comes from ask (the SMS server's answer to a
// request, "" when none) for user. 404 JSON {"found":false} when unknown.
void answer_result(std::uint32_t session, std::string_view id, const std::string& user,
                   const std::function<std::string(const std::string&)>& ask);

}  // namespace web_front
