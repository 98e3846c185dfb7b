/*
 * Decodes status records and slave entries from raw bytes and turns them into log lines. For a
 * record that wants_slave_list accepts, the base index from the slave file's header and the
 * record's first entry go into api_slave_entries_offset, which tells where to read. The bytes
 * found there pass through api_slave_entries_of and slave_list_text, and the resulting text is
 * handed to api_log_line. The functions share no state, so the order of calls is set only by what
 * each one needs as input.
 */
#include "logs_api_status.h"

#include "formatted.h"

#include <cstdio>
#include <cstring>

namespace pagewright {
namespace {

// The shifts drop the low bits of each packed field. A status word of 384 gives 384 >> 6 = 6,
// "Distributed to Slave".
constexpr int status_code_shift = 6;   // upper 10 of 16 bits
constexpr int slave_number_shift = 5;  // upper 3 of 8 bits
constexpr int slave_count_shift = 5;   // upper 11 of 16 bits

struct StatusText {
  int code;
  std::string_view text;
};

constexpr StatusText status_texts[] = {
    // clang-format off
    {0, "Done"},
    {1, "Done with error"},
    {2, "In Progress"},
    {3, "Request Received"},
    {4, "Error"},
    {5, "Message ID Not Found"},
    {6, "Distributed to Slave"},
    {7, "Distribution resulted in error"},
    {8, "Distributed to Slaves"},
    {9, "Request Canceled"},
    {601, "Authentication Failed"},
    {602, "Parse Error"},
    {603, "Invalid Category"},
    {604, "SMS message size is greater than 160 chars"},
    {605, "Recipient Overflow"},
    {606, "Invalid Recipient"},
    {607, "No Recipient"},
    {608, "System Busy"},
    {609, "Receive Timeout"},
    {610, "Invalid Action Trigger"},
    {611, "Broadcast Error"},
    {612, "System Error"},
    {613, "Invalid modem index"},
    {614, "Invalid device model number"},
    {615, "Invalid encoding type"},
    // clang-format on
};
constexpr std::string_view unknown_status_text = "Unknown";

constexpr std::string_view day_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view out_of_range_name = "???";

// Looks up a name by an index taken from file data. The sign is tested before the cast, since a
// negative index would otherwise become a huge unsigned one. The views cover whole string
// literals, so calendar_text can pass their data() to a %s format.
template <std::size_t N>
std::string_view name_at(const std::string_view (&names)[N], std::int32_t index) {
  return index >= 0 && std::size_t(index) < N ? names[index] : out_of_range_name;
}

}  // namespace

std::optional<ApiStatusRecord> api_status_record_of(std::string_view bytes) {
  if (bytes.size() < api_status_record_size) return std::nullopt;
  ApiStatusLayout raw;
  // Copying into a local struct avoids reading through a pointer that may not be aligned for
  // 32-bit integers. The integers keep the machine's byte order, with no swapping.
  std::memcpy(&raw, bytes.data(), sizeof raw);
  ApiStatusRecord r;
  r.message_id = raw.message_id;
  r.status_code = raw.status_word >> status_code_shift;
  r.time = {raw.time[0], raw.time[1], raw.time[2], raw.time[3], raw.time[4],
            raw.time[5], raw.time[6], raw.time[7], raw.time[8]};
  // The address is copied byte by byte and stays in network order, so element 0 is the first
  // number that dotted() prints.
  std::memcpy(r.slave_address.data(), raw.slave_address, r.slave_address.size());
  r.slave_number = raw.slave_byte >> slave_number_shift;
  r.slave_reference = raw.slave_reference;
  r.first_slave_entry = raw.first_slave_entry;
  r.slave_entry_count = raw.slave_count_word >> slave_count_shift;
  return r;
}

std::vector<ApiStatusRecord> api_status_records_of(std::string_view bytes) {
  std::vector<ApiStatusRecord> records;
  // The condition leaves a full record for each step, so the dereferenced optional has a value.
  // With 150 bytes, records start at 0 and 72, and the last 6 bytes are dropped.
  for (std::size_t at = 0; at + api_status_record_size <= bytes.size(); at += api_status_record_size)
    records.push_back(*api_status_record_of(bytes.substr(at, api_status_record_size)));
  return records;
}

std::optional<std::int32_t> api_slave_base_index_of(std::string_view header) {
  if (header.size() < api_slave_header_size) return std::nullopt;
  std::int32_t base = 0;
  std::memcpy(&base, header.data(), sizeof base);
  return base;
}

std::vector<ApiSlaveEntry> api_slave_entries_of(std::string_view bytes, std::size_t max_entries) {
  std::vector<ApiSlaveEntry> entries;
  // Stops at whichever comes first, max_entries or the last whole entry, so the result can be
  // shorter than asked for when the bytes run out.
  for (std::size_t at = 0; entries.size() < max_entries && at + api_slave_entry_size <= bytes.size();
       at += api_slave_entry_size) {
    ApiSlaveEntryLayout raw;
    std::memcpy(&raw, bytes.data() + at, sizeof raw);
    ApiSlaveEntry e;
    std::memcpy(e.address.data(), raw.slave_address, e.address.size());
    e.message_id = raw.message_id;
    entries.push_back(e);
  }
  return entries;
}

std::optional<std::uint64_t> api_slave_entries_offset(std::int32_t base_index, std::int32_t first_entry) {
  // Subtracted in 64 bits, because two 32-bit indexes far apart could overflow. With base 100 and
  // first entry 103, skip is 3 and the offset is 8 + 3 * 12 = 44.
  const std::int64_t skip = std::int64_t(first_entry) - std::int64_t(base_index);
  if (skip < 0) return std::nullopt;
  return api_slave_header_size + std::uint64_t(skip) * api_slave_entry_size;
}

ApiLog api_log_of(int status_code) {
  // Codes 5, 7 and 9 count as sent even though their texts tell of a failure or a cancel. So does
  // a code without a text between 10 and 600.
  return status_code == int(ApiStatusCode::error) || status_code >= int(ApiStatusCode::first_request_error)
             ? ApiLog::failure
             : ApiLog::sent;
}

std::string_view api_status_text(int status_code) {
  for (const StatusText& s : status_texts)
    if (s.code == status_code) return s.text;
  return unknown_status_text;
}

bool wants_slave_list(const ApiStatusRecord& record) {
  // Both conditions matter: a count left in a record of another status is ignored, and a
  // distributed record with no entries has nothing to list.
  return record.slave_entry_count > 0 && (record.status_code == int(ApiStatusCode::distributed_to_slave) ||
                                          record.status_code == int(ApiStatusCode::distributed_to_slaves));
}

std::string dotted(const Ipv4Address& a) {
  return formatted("%u.%u.%u.%u", unsigned(a[0]), unsigned(a[1]), unsigned(a[2]), unsigned(a[3]));
}

std::string calendar_text(const CalendarTime& t) {
  const std::string_view day = name_at(day_names, t.day_of_week);
  const std::string_view month = name_at(month_names, t.month);
  // The year is widened before 1900 is added, so an extreme value from the file can't overflow; 93
  // prints as 1993. The day of month is padded to three places, which gives two blanks before a
  // one-digit day.
  return formatted("%.3s %.3s%3d %.2d:%.2d:%.2d %lld", day.data(), month.data(), int(t.day_of_month), int(t.hours),
                   int(t.minutes), int(t.seconds), static_cast<long long>(t.years_since_1900) + 1900);
}

std::string slave_list_text(std::span<const ApiSlaveEntry> entries) {
  if (entries.empty()) return {};
  // Starting with the first entry's address sends that entry into the matching branch, so the
  // bracket opened here gets its id.
  Ipv4Address current = entries.front().address;
  std::string list = " " + dotted(current) + "[";
  bool first = true;
  for (const ApiSlaveEntry& e : entries) {
    if (e.address == current) {
      if (!first) list += ',';
      list += std::to_string(e.message_id);
    } else {
      // A change of address closes the bracket and opens another. Entries are not sorted or
      // merged: ids 5, 7, 6 on slaves A, B, A give three groups, with A shown twice.
      current = e.address;
      list += "] " + dotted(current) + "[" + std::to_string(e.message_id);
    }
    first = false;
  }
  list += ']';
  return list;
}

std::string api_log_line(const ApiStatusRecord& r, const std::optional<std::string>& slave_list) {
  const std::string when = calendar_text(r.time);
  const std::string status(api_status_text(r.status_code));
  if (r.status_code == int(ApiStatusCode::distributed_to_slave)) {
    if (r.slave_entry_count == 0)
      return formatted("[%s] : [MSG ID] : %5d [STATUS] : %s%d [%s(%d)]\n", when.c_str(), int(r.message_id),
                       status.c_str(), r.slave_number, dotted(r.slave_address).c_str(), int(r.slave_reference));
    if (slave_list)
      return formatted("[%s] : [MSG ID] : %5d [STATUS] : %s%d%s\n", when.c_str(), int(r.message_id), status.c_str(),
                       r.slave_number, slave_list->c_str());
    // The record counts entries but no list could be built, so the line ends after the slave
    // number.
    return formatted("[%s] : [MSG ID] : %5d [STATUS] : %s%d\n", when.c_str(), int(r.message_id), status.c_str(),
                     r.slave_number);
  }
  if (r.status_code == int(ApiStatusCode::distributed_to_slaves) && slave_list)
    return formatted("[%s] : [MSG ID] : %5d [STATUS] : %s%s\n", when.c_str(), int(r.message_id), status.c_str(),
                     slave_list->c_str());
  // Also reached by a distributed_to_slaves record without a list, which then shows its status
  // text alone.
  return formatted("[%s] : [MSG ID] : %5d [STATUS] : %s\n", when.c_str(), int(r.message_id), status.c_str());
}

std::uint64_t sent_log_first_record(std::uint64_t file_size, std::optional<std::int64_t> last_done,
                                    std::optional<std::int32_t> first_message_id) {
  if (file_size < api_status_long_file || !last_done || !first_message_id) return 0;
  // The distance between ids is used as a record index, which relies on ids rising by one per
  // record. With last-done 1200 and first id 1000, the distance is 200 and reading starts at
  // record 150.
  const std::int64_t d = *last_done - *first_message_id;
  // Returning 0 for distances under 50 also keeps a negative number out of the unsigned cast.
  if (d < api_records_before_last_done) return 0;
  return std::uint64_t(d - api_records_before_last_done);
}

}  // namespace pagewright
