#include "page_counters.h"

#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/byte_order.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace sms_server {
namespace {

// The value of key in "key=value" lines (the key ends at "=" or a blank).
std::optional<std::string> value_of(std::string_view text, std::string_view key) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const std::size_t cut = line.find_first_of("= ");
    if (cut != std::string_view::npos && line.substr(0, cut) == key) return std::string(line.substr(cut + 1));
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> signal_file_text(const std::vector<std::optional<std::string>>& stats) {
  if (stats.empty() || !stats[0]) return std::nullopt;
  long long sent = 0;
  for (const auto& s : stats) {
    if (!s) continue;
    const auto count = value_of(*s, "smsCount");
    if (count) sent += std::strtoll(count->c_str(), nullptr, 10);
  }
  return value_of(*stats[0], "sigVal").value_or("0") + "\n" + std::to_string(sent) + "\n";
}

std::string count_records(const std::vector<std::size_t>& counts) {
  std::string out;
  for (const std::size_t c : counts) {
    const auto n = std::int32_t(std::min<std::size_t>(c, std::numeric_limits<std::int32_t>::max()));
    out += bench::int_bytes(n);
  }
  return out;
}

std::string hours_file_text(const std::vector<std::size_t>& at_modem, const std::vector<HourCount>& hours) {
  std::string out;
  for (std::size_t i = 0; i < at_modem.size(); ++i)
    out += "queue " + std::to_string(i + 1) + " " + std::to_string(at_modem[i]) + "\n";
  for (const auto& h : hours)
    out += "hour " + std::to_string(h.modem) + " " + std::to_string(h.hour) + " " + std::to_string(h.sent) + " " +
           std::to_string(h.received) + "\n";
  return out;
}

std::vector<unsigned> daemon_pids(std::string_view pid_file) {
  std::vector<unsigned> out;
  for (std::size_t at = 0; at + bench::pid_record_size <= pid_file.size(); at += bench::pid_record_size) {
    const unsigned pid = bench::int_at<std::uint16_t>(pid_file, at + bench::pid_record_device_size);
    if (pid != 0) out.push_back(pid);
  }
  return out;
}

}  // namespace sms_server
