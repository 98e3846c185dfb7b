// The web front's reading of a request: the path, the query string and the
// cookie header, as pure functions of their text. The CGI adapter
// (cgi_main.cpp) is the thin layer around them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web_front {

// More request words than this make a malformed query: pagewright takes
// three, the adapter never needs more.
inline constexpr std::size_t max_request_words = 8;
// A longer query string is refused as a whole.
inline constexpr std::size_t max_query_length = 2048;

// "%HH" (either case) is the byte 0xHH; every other byte stands for itself
// ("+" stays "+": phone numbers begin with it). nullopt for a "%" without two
// hex digits after it, and for a decoded NUL byte (no argument can hold it).
std::optional<std::string> percent_decode(std::string_view text);

struct QueryWords {
  bool ok = false;
  std::vector<std::string> words;
  std::string error;  // why not ok, one line for the error page
};

// The query string split at "&", each piece percent-decoded. An empty
// query gives no words; empty pieces are kept (they are words too).
QueryWords split_query(std::string_view query);

// A page's words: the pages' links carry the user id as their first word
// ("smsSent.html?<user id>&<start>"); the adapter takes it off, so pagewright
// gets the words its page rules count (the user comes from the session).
// The user id is a decimal number of at most 10 digits; anything else makes
// a malformed query. No words at all is a page without arguments.
QueryWords page_words(std::string_view query);

// The value of a form field "name=value" pair list ("a=1&b=2", as in a
// POST body of application/x-www-form-urlencoded): there "+" is a blank.
// nullopt when the field is missing or malformed.
std::optional<std::string> form_field(std::string_view body, std::string_view name);

// What a request path names.
enum class Route {
  home,            // "/" : the home page
  login,           // "/login"
  logout,          // "/logout"
  sendmsg,         // "/sendmsg"
  action,          // "/action" : the pages' forms, passed to the SMS server
  result,          // "/result?<form id>" : a form's result, as JSON (form_answers.h)
  phones,          // "/phones" : the simulated phones (what the modems sent; an SMS in)
  inbox_data,      // "/data/inbox" : the inbox's counts and messages for the page scripts
  csv_export,      // "/data/csv-export" : the address book as a CSV download
  dashboard_data,  // "/data/dashboard" : the home page's dashboard for its page script
  csv_import,      // "/data/csv-import" : the address book's CSV import, piece by piece
  page,            // "<name>.html" : a template rendered by pagewright
  asset,           // "<name>.js" or ".css": a file of the template folder as it is
  invalid,         // anything else
};

struct PathTarget {
  Route route = Route::invalid;
  std::string name;  // the template folder's relative file name (page, asset)
};

// The route of a request path (PATH_INFO: it begins with "/"). A template
// or asset name is at most two components of letters, digits, "_", "-" and
// "." (the folder "links/" holds the role headers' menus), never a
// component that begins with "."; so no "..", no hidden file, no absolute
// path can be named.
PathTarget route_of(std::string_view path);

// The value of cookie name in a Cookie header ("a=1; b=2"); nullopt if
// absent.
std::optional<std::string> cookie_value(std::string_view header, std::string_view name);

// The MIME type with its charset of an asset or page name.
std::string content_type_of(std::string_view name);

}  // namespace web_front
