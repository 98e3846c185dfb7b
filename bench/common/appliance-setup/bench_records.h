// The forms in which the bench's stand-ins record what they receive, with
// their writers (used by the stand-ins) and readers (used by the scenario
// harness, the benchmark and the demo). Every record is appended to its
// file with one write; a reader that meets a record cut short (the
// stand-in is writing it) stops before it.
//
// Times are CLOCK_MONOTONIC seconds with six decimals ("%.6f"), the clock
// of std::chrono::steady_clock, so a reader can compare them with its own.
//
// Escaped text (load-distributor lines and system-log fields): printable
// ASCII (0x20 to 0x7E) stands for itself except the backslash; "\\" is a
// backslash, "\n", "\r", "\t" are LF, CR and TAB, "\xHH" (two lower-case
// hex digits) any other byte.
//
// /var/bench/sms-reports, one record per datagram on /var/run/UNIXSOCKET:
//     <time> <length> <bytes>\n
//   <length> is the datagram's size in decimal, <bytes> exactly that many
//   raw bytes (an "SMSG" report carries the raw modem-index byte).
//
// /var/bench/ld-lines, one record per line read from /var/run/LD_FIFO:
//     <time> <escaped line>\n
//   the line with its line feed, escaped (so "free:0\n" is recorded as the
//   characters free:0\n). A line without a line feed is one that the
//   writers left unfinished when they closed (or one longer than
//   ld_max_line bytes, recorded in pieces).
//
// /var/bench/syslog, one record per message on /dev/log:
//     <time> <facility> <priority> <ident> <pid> <text>\n
//   facility a name ("local0", "user", ...), priority a name ("info",
//   "debug", ...), ident escaped with blanks as \x20, pid decimal or "-",
//   text escaped, to the end of the line. A message not in the form
//   "<PRI>Mmm dd hh:mm:ss IDENT[PID]: TEXT" is recorded as
//     <time> ? ? - - <escaped message>\n
// /var/bench/syslog.raw, the same messages in the same order:
//     <time> <escaped message>\n
#pragma once

#include "bench/common/escapes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Lines longer than this are recorded in pieces of this size.
inline constexpr std::size_t ld_max_line = 4096;

// CLOCK_MONOTONIC now, in seconds.
double monotonic_seconds();

// --- SMS server socket ---
struct SmsReportRecord {
  double time = 0;
  std::string bytes;
};
std::string sms_report_record(double time, std::string_view datagram);
std::vector<SmsReportRecord> parse_sms_reports(std::string_view file);

// --- load distributor ---
struct LdLineRecord {
  double time = 0;
  std::string text;
};
std::string ld_line_record(double time, std::string_view line);
std::vector<LdLineRecord> parse_ld_lines(std::string_view file);

// --- system log ---
// A message as glibc's syslog() sends it on /dev/log:
//   "<PRI>Mmm dd hh:mm:ss IDENT: TEXT" or "<PRI>Mmm dd hh:mm:ss IDENT[PID]: TEXT"
// (the day is blank-padded, "Dec  1"; a stream sender ends it with a NUL,
// which is not part of the text).
struct SyslogMessage {
  bool parsed = false;
  int facility = -1;  // pri & LOG_FACMASK, as LOG_LOCAL0 and friends
  int priority = -1;  // pri & LOG_PRIMASK
  std::string timestamp;
  std::string ident;
  int pid = -1;
  std::string text;
};
SyslogMessage parse_syslog_message(std::string_view datagram);

// "local0", "info"; "?" for an unknown code.
const char* facility_name(int facility);
const char* priority_name(int priority);
// The codes for those names; -1 for an unknown name.
int facility_code(std::string_view name);
int priority_code(std::string_view name);

struct SyslogRecord {
  double time = 0;
  int facility = -1;
  int priority = -1;
  std::string ident;
  int pid = -1;
  std::string text;
  std::string raw;  // filled from syslog.raw by parse_syslog_records()
};
std::string syslog_record(double time, std::string_view datagram);
std::string syslog_raw_record(double time, std::string_view datagram);
// Reads the syslog file and, if given, the raw file (matched by order).
std::vector<SyslogRecord> parse_syslog_records(std::string_view file, std::string_view raw_file = {});

}  // namespace bench
