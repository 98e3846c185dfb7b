/*
 * Remembers, in memory only, how long the modems' logs were when a job was handed on, and later
 * reads what one modem has added since. mark_logs() has to run before the job can reach a modem,
 * or its first lines would fall before the mark. A mark stays until forget_marks() drops it.
 */
#include "sent_logs.h"

#include "job_progress.h"

#include <sys/stat.h>
#include <array>
#include <fstream>
#include <iterator>
#include <map>

namespace sms_server {

namespace {

constexpr int most_modems = 8;

struct LogSizes {
  std::array<std::uint64_t, most_modems> sent{}, failed{};
};

std::map<std::uint32_t, LogSizes>& marks() {
  static std::map<std::uint32_t, LogSizes> m;
  return m;
}

std::string log_path(int index, LogEvent event) {
  return "/var/log/modem" + std::to_string(index) + (event == LogEvent::sent ? "_sent.log" : "_fail.log");
}

// A log that does not exist yet counts as 0 bytes, so once it appears it is read from its start.
std::uint64_t size_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
}

// The log from offset on ("" when it is gone or shorter: a log rotated
// since starts again from its beginning).
std::string tail_of(const std::string& path, std::uint64_t offset) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  in.seekg(0, std::ios::end);
  const auto size = std::uint64_t(in.tellg());
  in.seekg(std::streamoff(offset <= size ? offset : 0));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void mark_logs(std::uint32_t job) {
  LogSizes s;
  for (int i = 0; i < most_modems; ++i) {
    s.sent[std::size_t(i)] = size_of(log_path(i, LogEvent::sent));
    s.failed[std::size_t(i)] = size_of(log_path(i, LogEvent::failed));
  }
  // A second mark for the same job replaces the first.
  marks()[job] = s;
}

void forget_marks(std::uint32_t job) { marks().erase(job); }

std::optional<LoggedSince> logged_since_mark(std::uint32_t job, int modem) {
  const auto m = marks().find(job);
  if (m == marks().end() || modem < 1 || modem > most_modems) return std::nullopt;
  // Modems count from 1, logs and arrays from 0: modem 3 writes modem2_sent.log.
  const auto i = std::size_t(modem - 1);
  return LoggedSince{
      logged_numbers(tail_of(log_path(modem - 1, LogEvent::sent), m->second.sent[i]), LogEvent::sent),
      logged_numbers(tail_of(log_path(modem - 1, LogEvent::failed), m->second.failed[i]), LogEvent::failed)};
}

}  // namespace sms_server
