#include "daemon_link.h"

#include "file_text.h"
#include "file_watch.h"
#include "steady_files.h"

#include "common-corvane/parsing/parsing.h"

#include "run_files.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pagewright {
namespace {

// One 20-byte record per modem daemon, written by the daemon.
constexpr const char* pid_file = "/var/run/mdmrelay_pid_file";
// A page signals only a process of this name ("/proc/<pid>/comm"); the
// state word of "/proc/<pid>/status" tells a zombie.
constexpr std::string_view proc_directory = "/proc/";
constexpr const char* proc_comm_leaf = "comm";
constexpr const char* proc_status_leaf = "status";
constexpr std::string_view daemon_process_name = "mdmrelay";
constexpr std::string_view state_prefix = "State:";
constexpr std::string_view zombie_state = "zombie";
// The factor of the page's waits for a daemon (tests only).
constexpr const char* time_scale_variable = "PAGEWRIGHT_TIME_SCALE";

constexpr std::size_t pid_record_device_size = 16;
constexpr std::size_t pid_record_pid_offset = 16;
// "/proc/<pid>/status" lines are read 198 characters at a time.
constexpr std::size_t status_line_limit = 198;

std::optional<std::string> read_whole(const std::string& path) { return read_file_text(path.c_str()); }

std::string proc_path(pid_t pid, const char* leaf) {
  return std::string(proc_directory) + std::to_string(pid) + "/" + leaf;
}

}  // namespace

std::vector<PidRecord> pid_records_of(std::string_view bytes) {
  std::vector<PidRecord> records;
  // The condition keeps the whole record in bounds, which the memcpy below relies on. 50 bytes
  // give two records, and the last 10 are ignored.
  for (std::size_t at = 0; at + pid_record_size <= bytes.size(); at += pid_record_size) {
    const std::string_view device = bytes.substr(at, pid_record_device_size);
    std::uint16_t pid = 0;
    std::memcpy(&pid, bytes.data() + at + pid_record_pid_offset, sizeof pid);
    // A device path that fills all 16 bytes has no zero byte; find then returns npos and the whole
    // field is kept.
    records.push_back({std::string(device.substr(0, device.find('\0'))), pid_t(pid)});
  }
  return records;
}

std::optional<std::vector<PidRecord>> read_pid_records(SteadyFiles& files) {
  const std::optional<std::string_view> bytes = files.text(pid_file, run_file_read_limit);
  if (!bytes) return std::nullopt;
  return pid_records_of(*bytes);
}

std::optional<std::string> process_state_word(std::string_view status_text) {
  std::size_t at = 0;
  while (at < status_text.size()) {
    std::size_t end = status_text.find('\n', at);
    if (end == std::string_view::npos) end = status_text.size();
    const std::string_view line = status_text.substr(at, std::min(end - at, status_line_limit));
    at = end + 1;
    if (!line.starts_with(state_prefix)) continue;
    const std::size_t open = line.find('('), close = line.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    return std::string(line.substr(open + 1, close - open - 1));
  }
  return std::nullopt;
}

bool first_daemon_is_zombie(const std::optional<std::vector<PidRecord>>& records) {
  if (!records || records->empty()) return false;
  const auto status = read_whole(proc_path(records->front().pid, proc_status_leaf));
  if (!status) return false;
  return process_state_word(*status) == zombie_state;
}

bool is_modem_daemon(pid_t pid) {
  // To kill, 0 and negative numbers mean process groups, and 1 is init, so none of them may reach
  // ask_for_statistics.
  if (pid <= 1) return false;
  const auto comm = read_whole(proc_path(pid, proc_comm_leaf));
  if (!comm || std::string_view(*comm).substr(0, comm->find('\n')) != daemon_process_name) return false;
  const auto status = read_whole(proc_path(pid, proc_status_leaf));
  return status && process_state_word(*status) != zombie_state;
}

bool ask_for_statistics(pid_t pid) { return is_modem_daemon(pid) && ::kill(pid, SIGUSR1) == 0; }

std::chrono::milliseconds scaled_daemon_wait(std::chrono::milliseconds wait) {
  double scale = 1.0;
  if (const char* value = std::getenv(time_scale_variable)) {
    char* end = nullptr;
    const double parsed = std::strtod(value, &end);
    if (end != value && *end == '\0' && parsed > 0 && parsed <= 1000) scale = parsed;
  }
  return std::chrono::ceil<std::chrono::milliseconds>(
      std::chrono::duration<double, std::milli>(double(wait.count()) * scale));
}

std::string statistics_file_of_device(std::string_view device) {
  return std::string(statistics_file_prefix) + std::to_string(corvane::get_modem_index(std::string(device).c_str()));
}

bool refresh_statistics_of(pid_t pid, std::string_view statistics_path, std::chrono::milliseconds bound) {
  if (!is_modem_daemon(pid)) return false;
  // Noted before the signal: an answer that comes at once is not missed.
  FileReplacementWatch replaced(statistics_path);
  if (::kill(pid, SIGUSR1) != 0) return false;
  replaced.wait(scaled_daemon_wait(bound));
  return true;
}

}  // namespace pagewright
