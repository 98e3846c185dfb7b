// "/login" and "/logout", and the session a request belongs to.
#pragma once

#include "cgi_io.h"
#include "session.h"

#include <optional>
#include <string>

namespace web_front {

// The live session of the request's cookie (its "last seen" brought up to
// date), nullopt without one.
std::optional<Session> current_session(const Config& c);
std::optional<WebUser> user_named(const std::string& name);

// GET: the form; POST: a login, throttled per user name and client address.
void login(const Config& c);
// Ends the request's session on the server and in the browser.
void logout();

}  // namespace web_front
