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
std::string cli_set_parameter(std::string request, std::int32_t session_identity);

// The login session identity of a "/sendmsg" request, as the web front
// hands it over; nullopt when there is none.
std::optional<std::int32_t> sendmsg_session_identity();

}  // namespace pagewright
