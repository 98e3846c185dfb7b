#include "user_context.h"

#include "config_reader.h"
#include "file_text.h"
#include "request_text.h"
#include "steady_files.h"

#include "run_files.h"

#include <string_view>

namespace pagewright {
namespace {

constexpr std::string_view remote_address_prefix = "RADDR=";
constexpr std::string_view user_name_prefix = "username=";
constexpr std::string_view administrator_user_name = "admin";

bool holds(std::string_view line, std::string_view part) { return line.find(part) != std::string_view::npos; }

}  // namespace

std::optional<std::string_view> session_user_file_text(SteadyFiles& files) {
  return files.text(session_user_file, run_file_read_limit);
}

std::optional<std::string_view> user_id_value(SteadyFiles& files) {
  const std::optional<std::string_view> text = files.text(user_id_file, run_file_read_limit);
  if (!text) return std::nullopt;
  return config_value_of(*text, user_id_key);
}

int user_id(SteadyFiles& files) {
  const std::optional<std::string_view> value = user_id_value(files);
  return value ? leading_decimal(*value) : 0;
}

std::vector<std::string> session_user_lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    // One read: up to and with the newline, at most the limit.
    std::size_t take = std::min(text.size(), session_line_limit);
    // Searching only the first take characters splits an over-long line: with a limit of 10, 14
    // characters and a newline become lines of 10 and 4, and the tail is later tested like a line
    // of its own. The newline is consumed with its line, so a final one adds no empty line.
    const std::size_t newline = text.substr(0, take).find('\n');
    if (newline != std::string_view::npos) take = newline + 1;
    const std::string_view read = text.substr(0, take);
    text.remove_prefix(take);
    std::string line(read.substr(0, read.find('\n')));
    lines.push_back(line.substr(0, line.find('\0')));
  }
  return lines;
}

std::optional<std::vector<std::string>> read_session_user_lines(SteadyFiles& files) {
  const std::optional<std::string_view> text = session_user_file_text(files);
  if (!text) return std::nullopt;
  return session_user_lines_of(*text);
}

Role role_of_user_name(std::string_view user_name) {
  return user_name == administrator_user_name ? Role::administrator : Role::ordinary_user;
}

std::string_view user_name_in(std::string_view line) {
  const std::size_t at = line.find(user_name_prefix);
  return at == std::string_view::npos ? std::string_view() : line.substr(at + user_name_prefix.size());
}

std::optional<Role> header_role(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (std::string_view(line).starts_with(user_name_prefix)) return role_of_user_name(user_name_in(line));
  return std::nullopt;
}

std::optional<Role> inbox_header_role(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (holds(line, remote_address_prefix)) continue;
    // The first line left after the skip decides, even an empty one, whereas header_role would go
    // on to a later user line.
    if (!std::string_view(line).starts_with(user_name_prefix)) return Role::ordinary_user;
    return role_of_user_name(user_name_in(line));
  }
  return std::nullopt;
}

std::optional<std::string> access_check_line(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (!holds(line, remote_address_prefix) && holds(line, user_name_prefix)) return line;
  return std::nullopt;
}

std::optional<Role> session_role(SteadyFiles& files) {
  const auto lines = read_session_user_lines(files);
  if (!lines) return std::nullopt;
  return header_role(*lines);
}

}  // namespace pagewright
