// The appliance's start-up pieces that mdmrelay relies on but never
// creates: the model file, the pid file, the shared-memory segments 99
// (modem status bytes) and 9 (encoding hint), the settings files it reads;
// and the forms other processes use to give it work: job files and command
// datagrams.
//
// Everything here acts on the fixed appliance paths and keys, so it is
// meant to run inside the appliance box. Functions return "" on success or
// one line saying what failed.
#pragma once

#include "bench/common/files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct SetupOptions {
  std::string model = "GW1-MDM";  // first line of /var/run/model-no
  bool model_file = true;
  bool pid_file = true;        // zeroed records, one per modem of the model
  bool status_segment = true;  // key 99: one "0" byte per modem of the model
  bool hint_segment = true;    // key 9: 5 bytes, the hint at the start
  int encoding_hint = -1;      // -1: no hint (direct messages restore the default set)
  bool fifo = false;           // also make /var/run/LD_FIFO (else the load distributor does)
};

// 8 for a model starting "GW8-MDM", 4 for "GW4-MDM", else 1.
int modem_count_of(std::string_view model);
// The model for a number of modems: "GW1-MDM", "GW4-MDM" (2 to 4) or
// "GW8-MDM" (5 to 8).
std::string model_for(int modems);

// Lays out what the options ask for (replacing what is there).
std::string setup_appliance(const SetupOptions& options);

// Segment 99: creates (or re-creates) it with size bytes of "0".
std::string create_status_segment(std::size_t size);
// Its bytes; nullopt when it does not exist.
std::optional<std::string> read_status_segment();
// Segment 9: creates (or re-creates) it holding value.
std::string create_hint_segment(int value);
std::string write_encoding_hint(int value);  // into the existing segment
std::optional<int> read_encoding_hint();
std::string remove_segment(int key);

// Pid file of modems zeroed records.
std::string create_pid_file(int modems);
struct PidRecordFields {
  std::string device;  // up to the first NUL of the 16-byte field
  unsigned pid = 0;    // unsigned 16-bit, the programs' byte order
  bool tail_zero = true;
  std::string raw;  // the 20 bytes
};
// The whole records of the file's bytes (a short tail is ignored).
std::vector<PidRecordFields> parse_pid_records(std::string_view bytes);

// /var/config/<name>, replaced whole (temporary file and rename).
std::string write_config_file(const std::string& name, std::string_view content);

// --- job files ---
// Header of a job file: 4 unused bytes, the encoding, the text length N
// (32-bit integers in host order), then N bytes of text; then one 50-byte
// NUL-padded record per destination number until the end of the file.
inline constexpr std::size_t job_header_size = 12;
inline constexpr std::size_t job_number_record_size = 50;
std::string job_file_header(int encoding, std::string_view text, std::optional<std::uint32_t> declared_length = {});
// A number record (numbers longer than 50 bytes are cut).
std::string job_number_record(std::string_view number);
std::string job_file_bytes(int encoding, std::string_view text, const std::vector<std::string>& numbers,
                           std::optional<std::uint32_t> declared_length = {});
// Writes a job file of count numbers first, first+1, ... (decimal, with
// prefix before them) without holding it in memory; for large jobs.
std::string write_numbered_job(const std::string& path, int encoding, std::string_view text, std::string_view prefix,
                               std::uint64_t first, std::size_t count);

// --- command datagrams ---
// 40403 + index for 0 to 6, 40411 for 7; -1 outside 0 to 7.
int command_port(int index);
// "message <id>^|^<number>^|^<encoding>^|^<N>^|^<text>".
std::string direct_message(std::uint32_t job_id, std::string_view number, int encoding, std::string_view text,
                           std::optional<std::uint32_t> declared_length = {});
// One UDP datagram to 127.0.0.1:command_port(index).
std::string send_command(int index, std::string_view datagram);

// The system-log identity of an index: "modem", "mdmrelay1-modem", ...
std::string identity_of(int index);
// "/dev/ttyMU1a" .. "/dev/ttyMU1h".
std::string device_of(int index);

}  // namespace bench
