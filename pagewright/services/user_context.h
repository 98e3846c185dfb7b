// Who is logged in, as the web server's login handling records it: the user
// id file and the session user file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

class SteadyFiles;

// The session user file's lines count at most 49 characters.
inline constexpr std::size_t session_line_limit = 49;

// The session user file's text as the page read it (once, whichever of its
// generators asks); nullopt when missing.
std::optional<std::string_view> session_user_file_text(SteadyFiles& files);

// The value of key "id" of "/var/run/user_id" as the configuration reader
// gives it; nullopt when the file or the key is missing.
std::optional<std::string_view> user_id_value(SteadyFiles& files);
// The user id: that value read as a decimal number; 0 when the file or the
// key is missing. Pages number their links with it.
int user_id(SteadyFiles& files);

enum class Role { administrator, ordinary_user };

// The session user file's lines as the pages read them: reads of at most
// session_line_limit characters, each cut at its newline. nullopt when the
// file is missing.
std::optional<std::vector<std::string>> read_session_user_lines(SteadyFiles& files);
std::vector<std::string> session_user_lines_of(std::string_view text);

// The role a user name stands for: the administrator is exactly "admin".
Role role_of_user_name(std::string_view user_name);

// The role of the page headers: decided by the first line that begins with
// "username="; nullopt without one.
std::optional<Role> header_role(const std::vector<std::string>& lines);
// The role of the inbox header: decided by the first line that does not
// hold "RADDR=", by its exact user name (a line that names no user is an
// ordinary user's); nullopt without such a line.
std::optional<Role> inbox_header_role(const std::vector<std::string>& lines);
// The user line of the access check: the first line that holds "username="
// and not "RADDR="; nullopt without one.
std::optional<std::string> access_check_line(const std::vector<std::string>& lines);
// The user name of a line holding "username=": the text after it.
std::string_view user_name_in(std::string_view line);

// header_role() of the session user file; nullopt when it is missing.
std::optional<Role> session_role(SteadyFiles& files);

}  // namespace pagewright
