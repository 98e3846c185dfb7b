// The web front's own pages (its refusals, "not found", "busy" and answer
// pages) in the look of the templates: their style sheet and page scripts,
// and for a logged-in session the menu of its role, the top bar and the
// side menu the home page carries. Pure.
#pragma once

#include <string>
#include <string_view>

namespace web_front {

enum class PageRole { none, administrator, user };  // none: no session, no menu

// The page around body_html, titled title_html (both HTML already).
// Relative links resolve from the site's root wherever the page is served.
std::string own_page(PageRole role, std::string_view title_html, std::string_view body_html);

}  // namespace web_front
