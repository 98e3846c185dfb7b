#include "sms_statistics_data.h"

#include "file_text.h"
#include "line_reader.h"

#include "request_text.h"
#include "run_files.h"
#include "settings_files.h"
#include "steady_files.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace pagewright {
namespace {

// The keys of a modem's statistics file.
constexpr std::string_view signal_key = "sigVal";
constexpr std::string_view sms_count_key = "smsCount";
constexpr std::string_view send_rate_key = "send_rate";
constexpr std::string_view recv_rate_key = "recv_rate";
constexpr std::string_view sim_status_key = "sim_status";

// The lines of the international-dialing setting.
constexpr std::string_view int_dialing_marker = "int-dialing";
constexpr std::string_view int_dialing_prefix = "int-dialing=";
constexpr std::string_view max_digits_marker = "max-digits";
constexpr std::string_view max_digits_prefix = "max-digits=";

// The key-value reader reads 1023 characters at a time.
constexpr std::size_t key_value_line_limit = 1023;
constexpr std::string_view key_separators = " =";
constexpr std::size_t count_size = sizeof(std::int32_t);
// Count files hold a few numbers; more than this is never read.
constexpr std::size_t count_file_limit = 4096;

constexpr std::size_t job_lines_read = 6;

std::string_view without_newline(std::string_view read) {
  if (!read.empty() && read.back() == '\n') read.remove_suffix(1);
  return read;
}

// The word sscanf's "%s" takes after prefix at the start of line; nullopt
// when the line does not begin with prefix or no word follows.
std::optional<std::string_view> word_after(std::string_view line, std::string_view prefix) {
  if (!line.starts_with(prefix)) return std::nullopt;
  std::string_view rest = line.substr(prefix.size());
  const std::size_t begin = rest.find_first_not_of(" \t\n\v\f\r");
  if (begin == std::string_view::npos) return std::nullopt;
  rest = rest.substr(begin);
  return rest.substr(0, rest.find_first_of(" \t\n\v\f\r"));
}

bool starts_with_digit_after_sign(std::string_view word) {
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
  return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

}  // namespace

std::string statistics_file_of(int modem_number) {
  return std::string(statistics_file_prefix) + std::to_string(static_cast<long long>(modem_number) - 1);
}

std::optional<std::string> key_value_of(std::string_view text, std::string_view key, std::size_t limit) {
  for (std::string_view line : line_reads(text, key_value_line_limit)) {
    line = line.substr(0, line.find('\0'));
    const std::size_t newline = line.rfind('\n');
    if (newline != std::string_view::npos) line = line.substr(0, newline);
    const std::size_t begin = line.find_first_not_of(key_separators);
    if (begin == std::string_view::npos) continue;
    line = line.substr(begin);
    const std::size_t end = line.find_first_of(key_separators);
    if (end == std::string_view::npos) continue;
    const std::string_view value = line.substr(end + 1);
    if (line.substr(0, end) != key || value.empty()) continue;
    return std::string(value.substr(0, limit));
  }
  return std::nullopt;
}

ModemStatistics modem_statistics_of(std::string_view text) {
  ModemStatistics s;
  if (auto v = key_value_of(text, signal_key, signal_value_limit)) s.signal = *v;
  if (auto v = key_value_of(text, sim_status_key, sim_status_limit)) s.sim_status = *v;
  if (auto v = key_value_of(text, sms_count_key, counter_text_limit)) s.sms_count = leading_decimal(*v);
  if (auto v = key_value_of(text, send_rate_key, counter_text_limit)) s.send_rate = leading_decimal(*v);
  if (auto v = key_value_of(text, recv_rate_key, counter_text_limit)) s.recv_rate = leading_decimal(*v);
  return s;
}

ModemStatistics read_modem_statistics(int modem_number) {
  const std::string path = statistics_file_of(modem_number);
  const std::optional<std::string> text = read_file_bytes(path.c_str(), settings_file_limit);
  return text ? modem_statistics_of(*text) : ModemStatistics{};
}

bool is_weak_signal(std::string_view signal) {
  const int value = leading_decimal(signal);
  return value >= weakest_signal && value <= last_weak_signal;
}

std::optional<std::int32_t> int32_at(std::string_view bytes, std::size_t index) {
  if (index > bytes.size() / count_size || bytes.size() - index * count_size < count_size) return std::nullopt;
  std::int32_t value = 0;
  std::memcpy(&value, bytes.data() + index * count_size, count_size);
  return value;
}

std::vector<std::int32_t> int32s_of(std::string_view bytes) {
  std::vector<std::int32_t> values;
  for (std::size_t i = 0; i < bytes.size() / count_size; ++i) values.push_back(*int32_at(bytes, i));
  return values;
}

std::optional<std::string> read_file_bytes(const char* path, std::size_t limit) { return read_file_text(path, limit); }

int count_in_file(const char* path, std::size_t index) {
  if (index >= count_file_limit / count_size) return 0;
  const std::optional<std::string> bytes = read_file_bytes(path, count_file_limit);
  if (!bytes) return 0;
  return int32_at(*bytes, index).value_or(0);
}

bool is_load_balancing_master(std::string_view first_line) {
  return first_line.find(setting_enable) != std::string_view::npos &&
         first_line.find(load_balancing_master) != std::string_view::npos;
}

JobCounters job_counters_of(const std::optional<std::string_view>& lb_conf, const std::optional<std::string>& jobs) {
  JobCounters c;
  if (!lb_conf || !jobs) return c;
  const auto lb_reads = line_reads(*lb_conf, job_line_limit);
  const bool master = !lb_reads.empty() && is_load_balancing_master(lb_reads.front());
  const auto lines = line_reads(*jobs, job_line_limit);
  int* const targets[] = {&c.total, &c.low, &c.normal, &c.high, &c.distributed, &c.dispatched};
  for (std::size_t i = 0; i < lines.size() && i < std::size(targets); ++i) *targets[i] = leading_decimal(lines[i]);
  if (!master) c.distributed = 0;
  return c;
}

JobCounters read_job_counters(SteadyFiles& files) {
  // Only its first read counts.
  const std::optional<std::string_view> lb_conf = files.text(lb_conf_file, lb_conf_read_limit);
  if (!lb_conf) return {};
  return job_counters_of(lb_conf, read_file_bytes(job_stats_file, job_lines_read * job_line_limit));
}

InternationalDialing international_dialing_of(std::string_view text) {
  InternationalDialing d;
  for (std::string_view line : line_reads(text, international_line_limit)) {
    line = without_newline(line);
    if (line.find(int_dialing_marker) != std::string_view::npos) {
      if (const auto word = word_after(line, int_dialing_prefix)) d.disabled = *word == setting_enable;
    }
    if (line.find(max_digits_marker) != std::string_view::npos) {
      if (const auto word = word_after(line, max_digits_prefix); word && starts_with_digit_after_sign(*word))
        d.max_digits = leading_decimal(*word);
    }
  }
  return d;
}

}  // namespace pagewright
