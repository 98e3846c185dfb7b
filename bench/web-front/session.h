// The web front's logins and sessions: the users settings file, the
// session store and the session files the pages read, as pure functions of
// their text and bytes; cgi_main.cpp reads and writes the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web_front {

// Where the front keeps its own state (inside the appliance).
inline constexpr const char* users_file = "/var/config/web_users";
inline constexpr const char* sessions_file = "/var/run/web_sessions";
inline constexpr const char* failures_file = "/var/run/web_login_failures";
// The lock of the front's own files (sessions, failures): held only to
// read and replace them, never while a page renders or a delay runs.
inline constexpr const char* lock_file = "/var/run/web_front.lock";
inline constexpr const char* config_file = "/var/bench/web-front.conf";
// The session files the pages read.
inline constexpr const char* session_user_file = "/var/run/tmp_ses_file";
inline constexpr const char* user_id_file = "/var/run/user_id";
inline constexpr const char* session_records_file = "/var/run/.session_file";

inline constexpr const char* session_cookie = "gw_session";
inline constexpr const char* form_token_cookie = "gw_form_token";
inline constexpr const char* form_token_field = "form_token";
// The user id for the page scripts, which put it first in the pages' links.
inline constexpr const char* user_id_cookie = "gw_user_id";

// One line of the users file: "name:role:id:hash", role "admin" or "user",
// id the numeric user id the pages carry, hash a crypt(3) string.
struct WebUser {
  std::string name;
  bool admin = false;
  unsigned id = 0;
  std::string hash;
};
std::vector<WebUser> parse_users(std::string_view text);
std::string user_line(const WebUser& user);

// True when a and b hold the same bytes; the time taken depends on their
// lengths only.
bool constant_time_equal(std::string_view a, std::string_view b);

// One session of the store: "<token hash> <user> <identity> <form token>
// <created> <last seen>", the times in seconds of the front's clock.
struct Session {
  std::string token_hash;
  std::string user;
  std::uint32_t identity = 0;
  std::string form_token;
  std::int64_t created = 0;
  std::int64_t last_seen = 0;
};
std::vector<Session> parse_sessions(std::string_view text);
std::string session_line(const Session& s);

// Lowercase hex of bytes.
std::string hex(std::string_view bytes);

// The session record of /var/run/.session_file: 108 bytes; bytes 0 to 31
// the user name, 32 to 63 the client's address (both NUL-padded, cut to
// fit), bytes 100 to 103 the session identity in host order, the rest zero.
inline constexpr std::size_t session_record_size = 108;
inline constexpr std::size_t session_record_user_size = 32;
inline constexpr std::size_t session_record_address_offset = 32;
inline constexpr std::size_t session_record_address_size = 32;
inline constexpr std::size_t session_record_identity_offset = 100;
std::string session_record(std::string_view user, std::string_view address, std::uint32_t identity);

// /var/run/tmp_ses_file for a user: "RADDR=<address>\nusername=<name>\n",
// each line cut to 49 characters.
inline constexpr std::size_t session_user_line_max = 49;
std::string session_user_text(std::string_view user, std::string_view address);

}  // namespace web_front
