// "/sendmsg": the send request pagewright passes on, built from the posted
// form for the session's own user, and what came of it. Pure; cgi_main.cpp
// runs pagewright and looks at the SMS server's outbox counter.
//
// The form gives either the fields of the "send" form (modem, encoding,
// recipients as a comma list, text, optional priority 1 to 3) or one field
// "request" in the SMS server's own form
// ("MODEM^|^ENCODING^|^RECIPIENTS^|^TEXT^|^[USER^|^[PRIORITY^|^]]", the
// recipients ended by "]|["). Either may name a user ("user" field, or the
// USER of the request): it must be the session's. The request always
// carries the session's user name.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace web_front {

// pagewright's request buffer: "send-sms " and the argument, at most 255
// characters (a longer one would be cut, sending another text).
inline constexpr std::size_t max_sendmsg_request = 255;
inline constexpr std::string_view sendmsg_verb = "send-sms ";

struct SendmsgArgument {
  std::string argument;  // pagewright's A1 (the request less "send-sms "); empty when refused
  std::string error;     // why refused, one line
};

SendmsgArgument build_sendmsg(const std::function<std::optional<std::string>(std::string_view)>& field,
                              const std::string& session_user);

// What came of a send request, from what the front saw.
enum class SendOutcome {
  taken,      // the outbox grew: the SMS server recorded the send
  not_taken,  // pagewright ran, the outbox did not grow: refused or unanswered
  no_record,  // the session's login record is not in the session file
  not_run,    // pagewright could not run, crashed or overran its bound
};

struct OutcomeText {
  int status;
  const char* title;
  const char* text;
};
OutcomeText outcome_text(SendOutcome o);

// True when a 108-byte record of the session file bytes holds identity at
// bytes 100 to 103 (host order), the test pagewright makes.
bool session_file_holds(std::string_view records, std::uint32_t identity);

}  // namespace web_front
