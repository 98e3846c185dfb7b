/*
 * Logs users in and out and finds the session of a request, with the state in files that parallel
 * processes share under lock_file. A login is counted as failed before its password is checked and
 * taken back on success; a random token then goes to the browser and its hash into the store.
 * current_session and logout hash the cookie's token the same way to find the entry again.
 * store_sessions takes no lock itself, so its callers read the store and write it back under a
 * single one.
 */
#include "logins.h"

#include "login_throttle.h"
#include "request.h"
#include "session_store.h"

#include <syslog.h>
#include <algorithm>
#include <cstring>

namespace web_front {
namespace {

constexpr const char* html_type = "text/html; charset=utf-8";
// The token hash of the session store: SHA-256 crypt, a fixed salt (the
// token itself is 128 random bits), few rounds.
constexpr const char* token_salt = "$5$rounds=1000$gwsession$";
// Compared against when the user name is unknown, so that both failures
// take the same time.
constexpr const char* absent_user_hash =
    "$6$gwabsent$1bFhYgwmLw8f0aMiDwiGnYhGfK1B1H1bXk7bI6W0bUd0p3tqRHj6QhG8o1jv2Zz1A2bwGm8y3kq5C0Hf1b2k/.";
constexpr std::size_t token_bytes = 16;

SessionPolicy policy_of(const Config& c) {
  SessionPolicy p;
  p.idle_seconds = c.session_idle_seconds;
  p.lifetime_seconds = c.session_lifetime_seconds;
  // Kept well inside the idle time-out, so that a used session never lapses.
  p.touch_seconds = std::min(p.touch_seconds, p.idle_seconds / 4);
  return p;
}

std::vector<Session> stored_sessions() { return parse_sessions(read_file(sessions_file).value_or("")); }

// Replaces the store and the login records with kept (under the lock).
bool store_sessions(const std::vector<Session>& kept, const std::string& added_record = "") {
  std::string store;
  for (const auto& k : kept) store += session_line(k);
  const std::string records = records_of(read_file(session_records_file).value_or(""), kept) + added_record;
  // The store goes first: when it cannot be written, the records are left as they were.
  return write_file(sessions_file, store, 0600) && write_file(session_records_file, records, 0640);
}

// note is plain text and is escaped here; an empty one leaves the error paragraph out.
std::string login_form(const std::string& note) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Log in</title>"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<link rel=\"stylesheet\" href=\"/style.css\"></head>\n<body><main class=\"login\">\n"
         "<h1>SMS gateway</h1>\n" +
         (note.empty() ? std::string() : "<p class=\"error\" id=\"login_error\">" + html_escape(note) + "</p>\n") +
         "<form method=\"post\" action=\"/login\" id=\"login_form\">\n"
         "<label>User name <input name=\"username\" id=\"username\" autocomplete=\"username\" required></label>\n"
         "<label>Password <input name=\"password\" id=\"password\" type=\"password\" "
         "autocomplete=\"current-password\" required></label>\n"
         "<button type=\"submit\" id=\"login_button\">Log in</button>\n</form>\n</main></body></html>\n";
}

// The audit lines of the system log (facility authpriv, identity web-front).
void audit_failure(const std::string& name, const std::string& address) {
  ::openlog("web-front", LOG_PID, LOG_AUTHPRIV);
  ::syslog(LOG_WARNING, "failed login for \"%s\" from %s", audit_name(name).c_str(), address.c_str());
  ::closelog();
}

void audit_refusal(const std::string& name, const std::string& address, long wait) {
  ::openlog("web-front", LOG_PID, LOG_AUTHPRIV);
  ::syslog(LOG_WARNING, "login refused for \"%s\" from %s: too many failed attempts, %ld s to wait",
           audit_name(name).c_str(), address.c_str(), wait);
  ::closelog();
}

// Counts the attempt as a failure of its name and address before the
// password is checked (so that parallel guesses are counted too); the
// seconds still to wait instead when either must wait; -1 when the
// counters cannot be kept.
long admit_attempt(const std::string& user_key, const std::string& address_key, const ThrottlePolicy& p) {
  // One lock spans reading, deciding and writing; otherwise two parallel guesses could start from
  // the same count and one failure would be lost.
  FileLock lock(lock_file);
  auto counters = parse_counters(read_file(failures_file).value_or(""));
  const auto now = now_seconds();
  prune_counters(counters, now, p);
  const long wait = std::max(wait_seconds(counters, user_key, now, p), wait_seconds(counters, address_key, now, p));
  // A refused attempt is not counted, so trying again too early does not lengthen the wait. The
  // pruned list is not written back either.
  if (wait > 0) return wait;
  count_failure(counters, user_key, now);
  count_failure(counters, address_key, now);
  // An attempt that cannot be recorded must not reach the password check, or guesses would cost
  // nothing; login answers -1 with an error page.
  return write_file(failures_file, counters_text(counters), 0600) ? 0 : -1;
}

// A success clears its own name's counter and takes its attempt back from
// the address's; no other counter changes.
void attempt_succeeded(const std::string& user_key, const std::string& address_key) {
  // The counters are read afresh, as other attempts may have been counted since admit_attempt let
  // go of the lock.
  FileLock lock(lock_file);
  auto counters = parse_counters(read_file(failures_file).value_or(""));
  clear_counter(counters, user_key);
  take_back_failure(counters, address_key);
  write_file(failures_file, counters_text(counters), 0600);
}

}  // namespace

std::optional<WebUser> user_named(const std::string& name) {
  for (auto& u : parse_users(read_file(users_file).value_or("")))
    if (u.name == name) return u;
  return std::nullopt;
}

std::optional<Session> current_session(const Config& c) {
  const auto token = cookie_value(env("HTTP_COOKIE"), session_cookie);
  if (!token || token->size() != 2 * token_bytes) return std::nullopt;
  // The fixed salt makes equal tokens give equal hashes, without which the store could not be
  // searched by hash.
  const std::string h = crypt_text(*token, token_salt);
  if (h.empty()) return std::nullopt;
  const SessionPolicy p = policy_of(c);
  const auto now = now_seconds();
  std::optional<Session> found;
  for (const auto& s : stored_sessions())
    if (constant_time_equal(s.token_hash, h)) found = s;
  if (!found || !session_live(*found, now, p)) return std::nullopt;
  // A request within touch_seconds of the last update needs neither the lock nor a write.
  if (now - found->last_seen >= p.touch_seconds) {
    // Brought up to date, the ended sessions (and their records) dropped.
    FileLock lock(lock_file);
    // The store is read again under the lock: writing back the list read before it would undo a
    // login or logout made in between.
    std::vector<Session> kept = live_sessions(stored_sessions(), now, p);
    for (auto& s : kept)
      if (s.token_hash == found->token_hash) s.last_seen = now;
    store_sessions(kept);
    found->last_seen = now;
  }
  return found;
}

void login(const Config& c) {
  if (env("REQUEST_METHOD") != "POST") return respond(200, html_type, login_form(""));
  if (cross_site_login(env("HTTP_ORIGIN"), env("HTTP_HOST")))
    return respond(403, html_type, login_form("A login must be posted from the gateway's own login page."));
  const std::string body = read_body();
  const std::string name = form_field(body, "username").value_or("");
  const std::string password = form_field(body, "password").value_or("");
  const std::string address = client_address();
  const std::string user_key = user_counter_key(name), address_key = address_counter_key(address);
  const ThrottlePolicy throttle;
  const long wait = admit_attempt(user_key, address_key, throttle);
  if (wait < 0) return message_page(500, "Server error", "The login attempts cannot be counted.");
  if (wait > 0) {
    audit_refusal(name, address, wait);
    const std::string n = std::to_string(wait);
    return respond(429, html_type, login_form("Too many attempts, try again in " + n + " s."),
                   "Retry-After: " + n + "\r\n");
  }
  const auto user = user_named(name);
  const std::string hash = crypt_text(password, user ? user->hash.c_str() : absent_user_hash);
  // user is tested first, so an unknown name fails whatever the hash yields; an empty hash is
  // refused so that it cannot match an empty stored one.
  const bool ok = user && !hash.empty() && constant_time_equal(hash, user->hash);
  if (!ok) {
    audit_failure(name, address);
    return respond(403, html_type, login_form("Wrong user name or password."));
  }
  attempt_succeeded(user_key, address_key);

  const SessionPolicy p = policy_of(c);
  const auto now = now_seconds();
  const std::string token = hex(random_bytes(token_bytes));
  // Only the token's hash is kept; the token itself leaves in the cookie below and cannot be read
  // back from the store.
  Session s{crypt_text(token, token_salt), user->name, 0, hex(random_bytes(16)), now, now};
  if (s.token_hash.empty()) return message_page(500, "Server error", "The session cannot be stored.");
  {
    // Held from reading the store to writing it, so that no parallel login can take the same
    // identity or have its session overwritten. The block ends before the redirect, which frees
    // the lock.
    FileLock lock(lock_file);
    const std::vector<Session> store = stored_sessions();
    // A non-zero identity no other session holds.
    for (bool taken = true; s.identity == 0 || taken;) {
      // s.identity starts at 0, so at least one number is drawn; a 0 or an identity already in the
      // store leads to another draw.
      std::memcpy(&s.identity, random_bytes(sizeof s.identity).data(), sizeof s.identity);
      taken = std::any_of(store.begin(), store.end(), [&](const Session& o) { return o.identity == s.identity; });
    }
    std::vector<Session> kept = store_after_login(store, s, now, p);
    if (!store_sessions(kept, session_record(user->name, address, s.identity)))
      return message_page(500, "Server error", "The session cannot be stored.");
  }
  const std::string age = "; Max-Age=" + std::to_string(cookie_max_age(s, now, p));
  // HttpOnly hides the session cookie from page scripts; the form token's cookie goes without it,
  // so scripts can read that one. Both carry the same Max-Age.
  redirect("/", "Set-Cookie: " + std::string(session_cookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict" +
                    age + "\r\nSet-Cookie: " + form_token_cookie + "=" + s.form_token + "; Path=/; SameSite=Strict" +
                    age + "\r\n");
}

void logout() {
  const auto token = cookie_value(env("HTTP_COOKIE"), session_cookie);
  // A missing cookie or a token of the wrong length gives an empty hash, which skips the store;
  // the browser is still told to drop its cookie.
  const std::string h = token && token->size() == 2 * token_bytes ? crypt_text(*token, token_salt) : "";
  if (!h.empty()) {
    FileLock lock(lock_file);
    std::vector<Session> kept;
    for (const auto& s : stored_sessions())
      if (!constant_time_equal(s.token_hash, h)) kept.push_back(s);
    store_sessions(kept);
  }
  // Max-Age=0 makes the browser drop the cookie; name and path must be those login set, or it
  // would be taken for another cookie.
  redirect("/login",
           "Set-Cookie: " + std::string(session_cookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0\r\n");
}

}  // namespace web_front
