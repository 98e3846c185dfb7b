#include "pending_jobs.h"

#include "request_text.h"
#include "sms_contract.h"

#include <cstdio>
#include <memory>

namespace pagewright {

int sorting_allowed(std::optional<std::string_view> first_line) {
  if (!first_line) return 1;
  const std::string_view line = first_line->substr(0, job_stats_line_limit);
  return !line.empty() && leading_decimal(line) > 0 ? 0 : 1;
}

int pending_jobs_check_at(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
  if (!file) return sorting_allowed(std::nullopt);
  // The first line: at most job_stats_line_limit (9) characters, its
  // newline included when it fits.
  std::string line;
  for (int c; line.size() < job_stats_line_limit && (c = std::fgetc(file.get())) != EOF;) {
    line.push_back(char(c));
    if (c == '\n') break;
  }
  return sorting_allowed(std::string_view(line));
}

int pending_jobs_check() { return pending_jobs_check_at(job_stats_file); }

}  // namespace pagewright
