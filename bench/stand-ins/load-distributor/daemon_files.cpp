/*
 * Parses the contents of a daemon's pid file and unfinished-jobs list, both passed in as text, and
 * builds the list's path.
 */
#include "daemon_files.h"

#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/byte_order.h"

#include <cstdint>
#include <cstring>

namespace load_distributor {

DaemonPid pid_of_record(std::string_view pid_file, int index) {
  const std::size_t at = std::size_t(index) * bench::pid_record_size + bench::pid_record_device_size;
  // With 20-byte records, index 2 reads at 2 * 20 + 16 = 56 and needs 58 bytes.
  if (index < 0 || pid_file.size() < at + sizeof(std::uint16_t)) return 0;
  return bench::int_at<std::uint16_t>(pid_file, at);
}

std::vector<std::string> listed_job_texts(std::string_view list) {
  std::vector<std::string> texts;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t nl = list.find('\n', at);
    if (nl == std::string_view::npos) break;
    std::string_view line = list.substr(at, nl - at);
    at = nl + 1;
    std::size_t blank = 0;
    // Cuts three fields: "0 5 1 api /x" leaves "api /x", and blanks inside the job text stay.
    for (int field = 0; field < 3 && blank != std::string_view::npos; ++field) {
      blank = line.find(' ');
      if (blank != std::string_view::npos) line.remove_prefix(blank + 1);
    }
    if (blank != std::string_view::npos && !line.empty()) texts.emplace_back(line);
  }
  return texts;
}

std::string unfinished_jobs_path(int index) {
  return std::string(bench::unfinished_jobs_prefix) + std::to_string(index);
}

}  // namespace load_distributor
