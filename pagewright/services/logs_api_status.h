// The binary status files of the HTTP send interface (written by the send
// interface, outside pagewright) and the text lines the log viewer rebuilds
// from them. Pure: bytes in, values and text out.
//
// "/var/config/api_stat.st": a 4-byte header, then 72-byte records.
// "/var/config/api_slavemsgid_stat.st": an 8-byte header whose first 4 bytes
// are the index of the file's first entry, then 12-byte entries.
// Integers are in the machine's byte order (big-endian on the appliance),
// IPv4 addresses in network byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

inline constexpr std::size_t api_status_header_size = 4;
inline constexpr std::size_t api_slave_header_size = 8;

// One status record as it lies in the file.
struct ApiStatusLayout {
  std::int32_t message_id;
  std::uint16_t status_word;  // the status code in the upper 10 bits
  std::uint16_t unused_6;
  // Broken-down calendar time: seconds, minutes, hours, day of month,
  // month (0-11), years since 1900, day of week, day of year, daylight flag.
  std::int32_t time[9];
  std::uint8_t time_unused[8];
  std::uint8_t slave_address[4];  // network byte order
  std::uint8_t slave_byte;        // the slave number in the upper 3 bits
  std::uint8_t unused_57[3];
  std::int32_t slave_reference;
  std::int32_t first_slave_entry;  // index in the slave message-id file
  std::uint16_t slave_count_word;  // the number of entries in the upper 11 bits
  std::uint16_t unused_70;
};
static_assert(sizeof(ApiStatusLayout) == 72);
static_assert(offsetof(ApiStatusLayout, status_word) == 4);
static_assert(offsetof(ApiStatusLayout, time) == 8);
static_assert(offsetof(ApiStatusLayout, slave_address) == 52);
static_assert(offsetof(ApiStatusLayout, slave_byte) == 56);
static_assert(offsetof(ApiStatusLayout, slave_reference) == 60);
static_assert(offsetof(ApiStatusLayout, first_slave_entry) == 64);
static_assert(offsetof(ApiStatusLayout, slave_count_word) == 68);
inline constexpr std::size_t api_status_record_size = sizeof(ApiStatusLayout);

// One entry of the slave message-id file as it lies in the file.
struct ApiSlaveEntryLayout {
  std::uint8_t unused_0[4];
  std::uint8_t slave_address[4];  // network byte order
  std::int32_t message_id;        // the message's id on that slave
};
static_assert(sizeof(ApiSlaveEntryLayout) == 12);
static_assert(offsetof(ApiSlaveEntryLayout, slave_address) == 4);
inline constexpr std::size_t api_slave_entry_size = sizeof(ApiSlaveEntryLayout);

using Ipv4Address = std::array<std::uint8_t, 4>;

struct CalendarTime {
  std::int32_t seconds = 0, minutes = 0, hours = 0, day_of_month = 0, month = 0, years_since_1900 = 0, day_of_week = 0,
               day_of_year = 0, daylight = 0;
};

struct ApiStatusRecord {
  std::int32_t message_id = 0;
  int status_code = 0;  // 0 to 1023
  CalendarTime time;
  Ipv4Address slave_address{};
  int slave_number = 0;  // 0 to 7
  std::int32_t slave_reference = 0;
  std::int32_t first_slave_entry = 0;
  int slave_entry_count = 0;  // 0 to 2047
};

struct ApiSlaveEntry {
  Ipv4Address address{};
  std::int32_t message_id = 0;
};

// Status codes with a meaning of their own here.
enum class ApiStatusCode : int {
  error = 4,
  distributed_to_slave = 6,
  distributed_to_slaves = 8,
  first_request_error = 601,  // 601 and above: the request was refused
};

// The two logs rebuilt from the status file.
enum class ApiLog {
  sent,     // done, pending and distributed requests
  failure,  // code 4 and codes from 601
};

// The record at the start of bytes; nullopt when fewer than 72 bytes.
std::optional<ApiStatusRecord> api_status_record_of(std::string_view bytes);
// The whole records of bytes (the records of the status file after its
// header); a record cut short at the end is not given.
std::vector<ApiStatusRecord> api_status_records_of(std::string_view bytes);

// The base index of the slave message-id file's header; nullopt when the
// header is shorter than its 8 bytes.
std::optional<std::int32_t> api_slave_base_index_of(std::string_view header);
// The whole entries of bytes, at most max_entries of them.
std::vector<ApiSlaveEntry> api_slave_entries_of(std::string_view bytes, std::size_t max_entries);
// Where the entries of a record begin in the slave message-id file: the
// header, then (first_entry - base_index) entries. nullopt when first_entry
// lies before the file's first entry (those entries are gone).
std::optional<std::uint64_t> api_slave_entries_offset(std::int32_t base_index, std::int32_t first_entry);

// The log a status code belongs to.
ApiLog api_log_of(int status_code);
// The status text of a code; "Unknown" for a code without one.
std::string_view api_status_text(int status_code);
// True when the sent log's line of this record carries a slave list.
bool wants_slave_list(const ApiStatusRecord& record);

// The address in dotted form ("10.0.0.1").
std::string dotted(const Ipv4Address& address);
// The standard 24-character calendar form without a line break:
// "Wed Jun 30 21:49:08 1993". A day or month outside its range gives "???".
std::string calendar_text(const CalendarTime& time);
// " 10.0.0.1[5,6] 10.0.0.2[7]": a blank, then per run of entries of one
// slave its address and its message ids in brackets. "" for no entries.
std::string slave_list_text(std::span<const ApiSlaveEntry> entries);

// One line of a rebuilt log, newline included. slave_list is the built list
// (wants_slave_list records only), nullopt when none could be built.
std::string api_log_line(const ApiStatusRecord& record, const std::optional<std::string>& slave_list);

// Status files of this size or more start the sent log 50 records before
// the last-done message.
inline constexpr std::uint64_t api_status_long_file = 512000;
inline constexpr std::int64_t api_records_before_last_done = 50;

// The index of the first record the sent log reads. file_size is the status
// file's size; last_done the "last-done" setting when present;
// first_message_id the message id of the file's first record when it has
// one. Negative distances (last-done before the first record) start at the
// first record.
std::uint64_t sent_log_first_record(std::uint64_t file_size, std::optional<std::int64_t> last_done,
                                    std::optional<std::int32_t> first_message_id);

}  // namespace pagewright
