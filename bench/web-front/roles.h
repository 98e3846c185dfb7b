// Who may see which template: the front refuses an administrator template
// to the ordinary user before pagewright runs (the pages' own script
// redirect is no protection: the page is rendered and sent in full).
#pragma once

#include <string_view>

namespace web_front {

// The page the ordinary user gets, with status 403, in place of an
// administrator template.
inline constexpr const char* access_error_template = "accessError.html";

// True when the template (a name of the template folder, as route_of gives
// it) may be rendered for this role. The administrator sees every
// template; the ordinary user only the pages of the ordinary user's menus
// (home, Send SMS, Inbox, Outbox) and the access error page. A template
// not in that list is the administrator's, new ones included.
bool template_allowed(std::string_view name, bool admin);

}  // namespace web_front
