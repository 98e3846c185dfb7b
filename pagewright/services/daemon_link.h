// What the pages know of the modem daemons: their pid records, whether a
// daemon is alive, and the SIGUSR1 that makes one rewrite its statistics.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

class SteadyFiles;

// One 20-byte record of "/var/run/mdmrelay_pid_file": the device path
// (zero-padded, 16 bytes) and the process id (16 bits, machine byte order,
// bytes 16 and 17).
struct PidRecord {
  std::string device;  // up to its first zero byte
  pid_t pid = 0;
};
inline constexpr std::size_t pid_record_size = 20;

// The records of the pid file's bytes, whole records only (a record cut
// short at the end is not given).
std::vector<PidRecord> pid_records_of(std::string_view bytes);
// The pid file's records as the page read them (once, whichever of its
// generators asks: the daemons' start-up writes it); nullopt when it cannot
// be opened.
std::optional<std::vector<PidRecord>> read_pid_records(SteadyFiles& files);

// The state letter's word of "/proc/<pid>/status": the text between the
// first "(" and the first ")" of its "State:" line ("zombie", "sleeping",
// ...); nullopt without such a line or parentheses.
std::optional<std::string> process_state_word(std::string_view status_text);

// The liveness check over the pid file's records: true when the first
// record's process exists as a zombie; false in every other case (no pid
// file, no record, no such process, any other state).
bool first_daemon_is_zombie(const std::optional<std::vector<PidRecord>>& records);

// True when pid names a running process (not a zombie) whose name
// ("/proc/<pid>/comm") is "mdmrelay". Never true for 0 or 1.
bool is_modem_daemon(pid_t pid);

// Sends SIGUSR1 to pid only when is_modem_daemon(pid): a stale record may
// name another program, which the signal would end. True when sent.
bool ask_for_statistics(pid_t pid);

// The page's wait for a daemon as it holds in this run: wait times the
// factor of PAGEWRIGHT_TIME_SCALE (a positive decimal, tests only; 1 when
// unset or invalid).
std::chrono::milliseconds scaled_daemon_wait(std::chrono::milliseconds wait);

// The statistics file of the daemon of a serial device
// ("/var/run/sms_stats_modem<modem index>").
std::string statistics_file_of_device(std::string_view device);

// Asks pid for its statistics (ask_for_statistics) and waits until the
// daemon has replaced statistics_path, at most the scaled bound: a daemon
// that does not answer costs the whole bound. Nothing is waited for when
// no signal was sent. True when the signal was sent.
bool refresh_statistics_of(pid_t pid, std::string_view statistics_path, std::chrono::milliseconds bound);

}  // namespace pagewright
