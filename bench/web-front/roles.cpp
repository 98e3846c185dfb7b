#include "roles.h"

#include <array>

namespace web_front {
namespace {

// The templates whose role headers have an ordinary user's form.
constexpr std::array<std::string_view, 6> ordinary_user_templates = {
    "home.html", "smsSend.html", "smsInbox.html", "smsInboxAll.html", "smsSent.html", access_error_template,
};

}  // namespace

bool template_allowed(std::string_view name, bool admin) {
  if (admin) return true;
  for (const std::string_view t : ordinary_user_templates)
    if (name == t) return true;
  return false;
}

}  // namespace web_front
