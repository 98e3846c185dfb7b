#include "own_pages.h"

namespace web_front {

namespace {

// The role headers of the templates' home page, no entry marked current.
std::string_view menu_of(PageRole role) {
  switch (role) {
    case PageRole::administrator:
      return "<script src=\"header.js\"></script><script src=\"links/others.js\"></script>"
             "<script src=\"js/general.js\"></script>"
             "<script>mainlinks(\"\");sublinks(\"\",\"Help\");dispadminlinks(\"\",\"\");</script>\n";
    case PageRole::user:
      return "<script src=\"header_usr.js\"></script><script src=\"links/others.js\"></script>"
             "<script src=\"js/general.js\"></script>"
             "<script>mainlinks(\"\");sublinks(\"\",\"Help\");dispadminlinks(\"\",\"\");</script>\n";
    case PageRole::none:
      break;
  }
  return "";
}

}  // namespace

std::string own_page(PageRole role, std::string_view title_html, std::string_view body_html) {
  std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
  page += title_html;
  page +=
      "</title><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><base href=\"/\">"
      "<link rel=\"stylesheet\" href=\"style.css\"><script src=\"js/common.js\"></script></head>\n<body>";
  page += menu_of(role);
  // Without a menu the page is a box of its own, as the login page is.
  page += role == PageRole::none ? "<main id=\"content\" class=\"message\">" : "<main id=\"content\">";
  page += body_html;
  page += "</main></body></html>\n";
  return page;
}

}  // namespace web_front
