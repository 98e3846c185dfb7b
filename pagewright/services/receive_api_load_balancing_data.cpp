#include "receive_api_load_balancing_data.h"

#include "config_reader.h"
#include "request_text.h"
#include "settings_files.h"
#include "sms_statistics_data.h"
#include "steady_files.h"

#include <string_view>

namespace pagewright {
namespace {

// The receive-API settings: the first file and the server file.
constexpr const char* receive_api_file = "/var/config/http_server_conf";
constexpr const char* receive_api_server_file = "/var/config/http_server_conf_1";
// Keys of the first file.
constexpr std::string_view receive_api_status_key = "status";
constexpr std::string_view receive_api_protocol_key = "protocol";
constexpr std::string_view receive_api_timeout_key = "timeout";
// Keys of the server file.
constexpr std::string_view receive_api_hostname_key = "hostname";
constexpr std::string_view receive_api_port_key = "port";
constexpr std::string_view receive_api_default_page_key = "default-page";
constexpr std::string_view receive_api_authentication_key = "authentication";
constexpr std::string_view receive_api_username_key = "username";
constexpr std::string_view receive_api_password_key = "password";

// The load-balancing file holds a few short lines.
constexpr std::string_view blanks = " \t\n\v\f\r";
constexpr std::string_view checked = "checked";

std::string receive_api_value(const char* path, std::string_view key) {
  std::string value;
  read_config(path, key, value);
  return value.substr(0, receive_api_value_limit);
}

// Words separated by white space, as sscanf's "%s" takes them.
std::vector<std::string_view> scanf_words(std::string_view text, std::size_t most) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (words.size() < most) {
    at = text.find_first_not_of(blanks, at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(blanks, at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string_view first_line_of(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace

ReceiveApiSettings read_receive_api_settings() {
  ReceiveApiSettings s;
  s.enabled = receive_api_value(receive_api_file, receive_api_status_key) == setting_enable;
  s.http = leading_decimal(receive_api_value(receive_api_file, receive_api_protocol_key)) != 0;
  s.timeout = receive_api_value(receive_api_file, receive_api_timeout_key);
  s.hostname = receive_api_value(receive_api_server_file, receive_api_hostname_key);
  s.port = receive_api_value(receive_api_server_file, receive_api_port_key);
  s.default_page = receive_api_value(receive_api_server_file, receive_api_default_page_key);
  s.authentication = leading_decimal(receive_api_value(receive_api_server_file, receive_api_authentication_key)) != 0;
  s.username = receive_api_value(receive_api_server_file, receive_api_username_key);
  s.password = receive_api_value(receive_api_server_file, receive_api_password_key);
  return s;
}

std::vector<std::string_view> lb_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string slave_setting_of(std::string_view lb_conf, std::string_view name, SlaveItem item) {
  std::size_t at = 0;
  while (at < lb_conf.size()) {
    std::size_t end = lb_conf.find('\n', at);
    end = end == std::string_view::npos ? lb_conf.size() : end + 1;
    const std::vector<std::string_view> words = lb_words(lb_conf.substr(at, end - at));
    at = end;
    if (words.empty() || words[0] != name) continue;
    auto word = [&](std::size_t n) { return n <= words.size() ? std::string(words[n - 1]) : std::string{}; };
    switch (item) {
      case SlaveItem::status:
        return word(2) == setting_enable ? std::string(checked) : std::string{};
      case SlaveItem::username:
        return word(3);
      case SlaveItem::password:
        return word(4);
      case SlaveItem::ipaddress:
        return word(5);
      case SlaveItem::port:
        return word(6);
    }
  }
  return {};
}

std::optional<std::string> slave_setting(SteadyFiles& files, std::string_view name, SlaveItem item) {
  const std::optional<std::string_view> text = files.text(lb_conf_file, lb_conf_read_limit);
  if (!text) return std::nullopt;
  return slave_setting_of(*text, name, item);
}

bool is_enabled_master(std::string_view first_line) {
  const auto words = scanf_words(first_line, 2);
  return words.size() == 2 && words[0].starts_with(load_balancing_master) && words[1].starts_with(setting_enable);
}

JobDistribution job_distribution_of(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  JobDistribution d;
  const auto words = scanf_words(line, 2);
  if (!words.empty()) d.slave = words[0];
  if (words.size() > 1) {
    d.load = words[1];
    const std::size_t after_load = std::size_t(words[1].data() + words[1].size() - line.data());
    const std::size_t rest = line.find_first_not_of(blanks, after_load);
    if (rest != std::string_view::npos) d.jobs = line.substr(rest);
  }
  return d;
}

std::optional<std::string> own_address_of(std::string_view interface_text) {
  if (interface_text.empty()) return std::nullopt;
  const auto words = scanf_words(first_line_of(interface_text), 2);
  return words.size() > 1 ? std::string(words[1]) : std::string{};
}

}  // namespace pagewright
