// cli_set_parameter: the older request operation, used by the "/sendmsg"
// path to pass a send request to the SMS server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pagewright {

// Sends request on behalf of the login session session_identity: requests
// that begin with an SMS verb go to the SMS server, anything else to the
// value service. Returns the reply text, or "TIMEOUT" when no login session
// has that identity (nothing is sent then).
//
// SMS server: every "*^*" becomes a blank, then the six-byte length
// datagram (digits, zero bytes) and the text go to 127.0.0.1:20205; the
// reply is kept up to 1023 bytes. Value service: one zeroed 1024-byte
// datagram holding the request (at most 1023 characters of it) goes to
// 127.0.0.1:32000; the reply is kept up to 1023 bytes. A reply ends at its
// first zero byte. "" when no reply comes within the reply time-out or the
// exchange fails.
std::string cli_set_parameter(std::string request, std::int32_t session_identity);

// The login session identity of a "/sendmsg" request: the decimal value of
// the environment variable PAGEWRIGHT_SESSION_ID, which the web front sets
// from the request's login session; nullopt when it is absent or malformed.
std::optional<std::int32_t> sendmsg_session_identity();

}  // namespace pagewright
