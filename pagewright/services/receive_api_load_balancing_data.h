// The receive-API and load-balancing settings: the two receive-API
// key=value files and the load-balancing file of six-word lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

class SteadyFiles;

// A receive-API value counts at most 49 characters.
inline constexpr std::size_t receive_api_value_limit = 49;

struct ReceiveApiSettings {
  bool enabled = false;         // "status" is exactly "enable"
  bool http = false;            // "protocol" a non-zero number; else TCP
  std::string timeout;          // "timeout"
  std::string hostname;         // "hostname"
  std::string port;             // "port"
  std::string default_page;     // "default-page"
  bool authentication = false;  // "authentication" a non-zero number
  std::string username;         // "username"
  std::string password;         // "password"
};
ReceiveApiSettings read_receive_api_settings();

// --- Load balancing -------------------------------------------------------------

enum class SlaveItem { status, username, password, ipaddress, port };

// The words of a load-balancing line: blank-separated, the last keeping the
// line break.
std::vector<std::string_view> lb_words(std::string_view line);
// The slave setting lookup over the file's text: the first line whose first
// word is name gives word 3, 4, 5 or 6; for status "checked" when word 2 is
// "enable", else empty. Empty when no line has the name.
std::string slave_setting_of(std::string_view lb_conf, std::string_view name, SlaveItem item);
// The same over the file; nullopt when it is missing (the caller keeps what
// it had).
std::optional<std::string> slave_setting(SteadyFiles& files, std::string_view name, SlaveItem item);

// The job distribution table is shown by an enabled master: the first word
// of the first line begins with "master" and the second with "enable".
bool is_enabled_master(std::string_view first_line);

// One line of the job distribution file: slave, load, and the rest of the
// line (its line break removed) as the jobs distributed. Missing fields are
// empty.
struct JobDistribution {
  std::string slave, load, jobs;
};
JobDistribution job_distribution_of(std::string_view line);
// The file's lines are read 123 characters at a time.
inline constexpr std::size_t job_distribution_line_limit = 123;

// The second blank-separated word of the first line of the interface file's
// text; nullopt when the text is empty.
std::optional<std::string> own_address_of(std::string_view interface_text);

}  // namespace pagewright
