// What the load distributor reads of a daemon's own files to learn whether
// it restarted and which jobs it resumes by itself. Pure.
//
// Pid file /var/run/mdmrelay_pid_file: record <index> of 20 bytes, 16 bytes
// of device path, the process id as unsigned 16-bit in host order, 2 zero
// bytes. Unfinished-jobs list /var/run/unfinished_jobs.<index>, one line per
// job the daemon accepted and has not finished:
//   "<offset> <served> <api result> <job text>\n"
// the job text being the command datagram as the daemon took it.
#pragma once

#include "distributor.h"

#include <string>
#include <string_view>
#include <vector>

namespace load_distributor {

// The process id of record index; 0 when the record is missing or short.
DaemonPid pid_of_record(std::string_view pid_file, int index);

// The job texts of a list, in its order; a line without three blanks, or
// the unfinished last line of a list being written, is no job.
std::vector<std::string> listed_job_texts(std::string_view list);

// "/var/run/unfinished_jobs.<index>".
std::string unfinished_jobs_path(int index);

}  // namespace load_distributor
