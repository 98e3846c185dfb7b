#include "request.h"

namespace web_front {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A component of a template or asset name: non-empty, name characters
// only, not beginning with ".".
bool valid_component(std::string_view c) {
  // Refusing a leading dot rules out "." and "..", so a name cannot climb out of its folder, and
  // hidden files as well.
  if (c.empty() || c.front() == '.') return false;
  for (char ch : c)
    if (!name_char(ch)) return false;
  return true;
}

constexpr std::size_t max_name_length = 128;

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Two characters must follow the "%". In "a%4" the sign is at 1, and 1 + 2 reaches the size
      // 3, so the text is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // For "%41" this gives 4 * 16 + 1 = 65, the letter "A".
      c = char(hi * 16 + lo);
      i += 2;
    }
    // Refused whether it came raw or as "%00", because a NUL would cut the word short where it is
    // used as a C string.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

QueryWords split_query(std::string_view query) {
  QueryWords q;
  if (query.size() > max_query_length) {
    q.error = "the request is longer than " + std::to_string(max_query_length) + " bytes";
    return q;
  }
  if (query.empty()) {
    q.ok = true;
    return q;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t amp = query.find('&', start);
    const std::string_view piece =
        query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    // Decoding after the split keeps "%26" inside its word as "&". Empty pieces count too: "a&&b"
    // gives three words, the middle one empty.
    auto word = percent_decode(piece);
    if (!word) {
      q.error = "a request word holds a bad escape (\"%\" needs two hex digits; no NUL byte)";
      q.words.clear();
      return q;
    }
    q.words.push_back(std::move(*word));
    if (q.words.size() > max_request_words) {
      q.error = "more than " + std::to_string(max_request_words) + " request words";
      q.words.clear();
      return q;
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  q.ok = true;
  return q;
}

QueryWords page_words(std::string_view query) {
  QueryWords q = split_query(query);
  if (!q.ok || q.words.empty()) return q;
  // This refers into q.words, so it must not be used after the clear or the erase below.
  const std::string& user_id = q.words.front();
  constexpr std::size_t max_user_id_digits = 10;
  if (user_id.empty() || user_id.size() > max_user_id_digits ||
      user_id.find_first_not_of("0123456789") != std::string::npos) {
    q.ok = false;
    q.words.clear();
    q.error = "the first request word is the user id, a decimal number";
    return q;
  }
  q.words.erase(q.words.begin());
  return q;
}

// The first field of that name wins. A bad escape in its value gives nullopt, the same as an
// absent field.
std::optional<std::string> form_field(std::string_view body, std::string_view name) {
  std::size_t start = 0;
  while (start <= body.size()) {
    const std::size_t amp = body.find('&', start);
    const std::string_view pair =
        body.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
      std::string raw(pair.substr(eq + 1));
      // "+" stands for a space in forms and is replaced before decoding, so that a real plus sign,
      // sent as "%2B", survives.
      for (char& c : raw)
        if (c == '+') c = ' ';
      return percent_decode(raw);
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return std::nullopt;
}

PathTarget route_of(std::string_view path) {
  if (path == "/" || path.empty()) return {Route::home, ""};
  if (path == "/login") return {Route::login, ""};
  if (path == "/logout") return {Route::logout, ""};
  if (path == "/sendmsg") return {Route::sendmsg, ""};
  if (path == "/action") return {Route::action, ""};
  if (path == "/result") return {Route::result, ""};
  if (path == "/phones") return {Route::phones, ""};
  if (path == "/data/inbox") return {Route::inbox_data, ""};
  if (path == "/data/dashboard") return {Route::dashboard_data, ""};
  if (path == "/data/csv-export") return {Route::csv_export, ""};
  if (path == "/data/csv-import") return {Route::csv_import, ""};
  if (path.front() != '/' || path.size() > max_name_length) return {};
  const std::string_view name = path.substr(1);
  const std::size_t slash = name.find('/');
  if (slash != std::string_view::npos) {
    if (!valid_component(name.substr(0, slash)) || !valid_component(name.substr(slash + 1))) return {};
  } else if (!valid_component(name)) {
    return {};
  }
  if (ends_with(name, ".html"))
    return {slash == std::string_view::npos ? Route::page : Route::invalid, std::string(name)};
  if (ends_with(name, ".js") || ends_with(name, ".css")) return {Route::asset, std::string(name)};
  return {};
}

// Returns the value as sent, without decoding, from the first cookie whose whole name matches; the
// spaces after each ";" are skipped.
std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find(';', start);
    if (end == std::string_view::npos) end = header.size();
    std::string_view pair = header.substr(start, end - start);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return std::string(pair.substr(eq + 1));
    start = end + 1;
  }
  return std::nullopt;
}

std::string content_type_of(std::string_view name) {
  if (ends_with(name, ".js")) return "text/javascript; charset=utf-8";
  if (ends_with(name, ".css")) return "text/css; charset=utf-8";
  // The pages are written in ISO-8859-1 (the daemons' and pages' byte
  // texts); ASCII markup reads the same either way.
  return "text/html; charset=iso-8859-1";
}

}  // namespace web_front
