// The counters behind the statistics pages: a modem's statistics file, the
// binary count files, the job file and the international-dialing setting.
// Readers of bytes and text are pure; the *_file forms open the file.
#pragma once

#include "pagewright/services/sms_contract.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

class SteadyFiles;

// --- Files ----------------------------------------------------------------------

// The statistics file of a modem (statistics_file_prefix and its index);
// the other files are in the contract headers.
std::string statistics_file_of(int modem_number);

// Settings and statistics files are small; more than this is never read.
inline constexpr std::size_t settings_file_limit = std::size_t{64} * 1024;

// --- A modem's statistics file ----------------------------------------------------

inline constexpr std::size_t signal_value_limit = 99;
inline constexpr std::size_t sim_status_limit = 49;
inline constexpr std::size_t counter_text_limit = 127;
inline constexpr std::string_view default_signal_value = "0";
inline constexpr std::string_view default_sim_status = "Disabled - SIM Inactive";
// A signal value of 0 to 7 is weak.
inline constexpr int weakest_signal = 0;
inline constexpr int last_weak_signal = 7;

struct ModemStatistics {
  std::string signal{default_signal_value};    // "sigVal"
  std::string sim_status{default_sim_status};  // "sim_status"
  int sms_count = 0;                           // "smsCount"
  int send_rate = 0;                           // "send_rate"
  int recv_rate = 0;                           // "recv_rate"
};

// The key-value reader's rule over text: lines read 1023 characters at a
// time and cut at their newline; the key (leading blanks and "=" skipped)
// ends at the first blank or "="; the value is the rest after that one
// character; a line without a value does not count; the first line wins.
// At most limit characters of the value are given.
std::optional<std::string> key_value_of(std::string_view text, std::string_view key, std::size_t limit);
// The statistics of a file's text; missing keys keep their defaults.
ModemStatistics modem_statistics_of(std::string_view text);
// ... of the file; all defaults when it is missing.
ModemStatistics read_modem_statistics(int modem_number);
bool is_weak_signal(std::string_view signal);

// --- Binary count files -------------------------------------------------------------

// The index-th 4-byte signed number (machine byte order) of bytes; nullopt
// when the bytes do not hold it whole.
std::optional<std::int32_t> int32_at(std::string_view bytes, std::size_t index);
// Every whole 4-byte number of bytes, in order.
std::vector<std::int32_t> int32s_of(std::string_view bytes);
// The file's bytes, at most limit of them; nullopt when it cannot be read.
std::optional<std::string> read_file_bytes(const char* path, std::size_t limit);
// The index-th number of a count file; 0 when the file is missing or shorter.
int count_in_file(const char* path, std::size_t index);

// --- Job counters ---------------------------------------------------------------------

// The lines of the job file and of the load-balancing file's first line are
// read 63 characters at a time.
inline constexpr std::size_t job_line_limit = 63;

struct JobCounters {
  int total = 0;        // line 1 (not shown)
  int low = 0;          // line 2
  int normal = 0;       // line 3
  int high = 0;         // line 4
  int distributed = 0;  // line 5, on the load-balancing master only
  int dispatched = 0;   // line 6
};
// The master holds both "enable" and "master" in its first line.
bool is_load_balancing_master(std::string_view first_line);
// lb_conf: the load-balancing file's text (nullopt: missing; then all
// counters are 0); jobs: the job file's text (nullopt: missing).
JobCounters job_counters_of(const std::optional<std::string_view>& lb_conf, const std::optional<std::string>& jobs);
// ... of the files (the load-balancing file as the page read it).
JobCounters read_job_counters(SteadyFiles& files);

// --- International dialing ----------------------------------------------------------

// Lines are read 29 characters at a time.
inline constexpr std::size_t international_line_limit = 29;
struct InternationalDialing {
  bool disabled = false;  // "int-dialing=enable": international numbers refused
  int max_digits = 0;     // "max-digits=%d"; 0 (no limit) without such a line
};
InternationalDialing international_dialing_of(std::string_view text);

}  // namespace pagewright
