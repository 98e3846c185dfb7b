// Names of the appliance that the daemon's bench provides or watches, and
// the files in which the bench's stand-ins record what they receive.
#pragma once

#include <sys/types.h>
#include <cstddef>

namespace bench {

// What the appliance's start-up and outside services provide.
inline constexpr const char* model_file = "/var/run/model-no";
inline constexpr const char* pid_file = "/var/run/mdmrelay_pid_file";
inline constexpr const char* sms_server_socket = "/var/run/UNIXSOCKET";
inline constexpr const char* ld_fifo = "/var/run/LD_FIFO";
// The load distributor's jobs socket (Unix datagrams from the SMS server)
// and the job statistics it writes.
inline constexpr const char* ld_jobs_socket = "/var/run/LD_JOBS";
inline constexpr const char* job_stats_file = "/var/run/job_stats_file";
inline constexpr const char* lb_conf_file = "/var/config/lb_conf";
inline constexpr const char* slave_stats_file = "/var/tmp/ld_n_job_stats";
inline constexpr const char* syslog_socket = "/dev/log";
// Each daemon's unfinished-jobs list, the modem index appended.
inline constexpr const char* unfinished_jobs_prefix = "/var/run/unfinished_jobs.";
inline constexpr const char* config_dir = "/var/config";
inline constexpr const char* run_dir = "/var/run";

// Pid file: one record per modem: 16 bytes of device path (NUL-padded),
// the process id as unsigned 16-bit in host order, 2 zero bytes.
inline constexpr std::size_t pid_record_size = 20;
inline constexpr std::size_t pid_record_device_size = 16;

// System V segments: modem status bytes (one per modem, "0" or "1") and the
// encoding hint (a 32-bit host-order integer at its start).
inline constexpr key_t status_segment_key = 99;
inline constexpr key_t hint_segment_key = 9;
inline constexpr std::size_t hint_segment_size = 5;

// Command ports: 40403 + index for indices 0 to 6, 40411 for index 7.
inline constexpr int command_port_base = 40403;
inline constexpr int command_port_last = 40411;

inline constexpr int max_modems = 8;

// The bench's own files (inside the box).
inline constexpr const char* bench_dir = "/var/bench";
inline constexpr const char* sms_reports_file = "/var/bench/sms-reports";
inline constexpr const char* ld_lines_file = "/var/bench/ld-lines";
inline constexpr const char* syslog_file = "/var/bench/syslog";
inline constexpr const char* syslog_raw_file = "/var/bench/syslog.raw";

}  // namespace bench
