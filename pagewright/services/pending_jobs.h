// The pending-jobs check: the address book may only be re-sorted while no
// send jobs are pending.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pagewright {

// 1 when sorting may start, 0 when send jobs are pending, by the first line
// of the pending-jobs file (nullopt: no file). Only the first 9 characters
// of the line count; a line whose number is above 0 means jobs are pending.
int sorting_allowed(std::optional<std::string_view> first_line);

// The check on "/var/run/job_stats_file" (or the file at path).
int pending_jobs_check();
int pending_jobs_check_at(const std::string& path);

}  // namespace pagewright
