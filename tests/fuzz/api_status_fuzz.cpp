// Fuzz target of the API status readers: status records, the slave
// message-id file and the lines rebuilt from them, on any bytes.
#include "fuzz_target.h"

#include "pagewright/services/logs_api_status.h"

#include <string>

using fuzzing::promise;

// Reads the same input once as status records and once as slave entries, then joins the two into
// log lines, so that records and entries that do not belong together are also covered. A broken
// promise aborts the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzing::bytes_of(data, size);
  const auto records = pagewright::api_status_records_of(bytes);
  // Integer division drops an incomplete record at the end; input shorter than one record must
  // give none.
  promise(records.size() == size / pagewright::api_status_record_size, "whole records only");
  const auto entries = pagewright::api_slave_entries_of(bytes, 2047);
  promise(entries.size() == std::min<std::size_t>(size / pagewright::api_slave_entry_size, 2047),
          "whole entries only, at most the limit");
  const std::string slaves = pagewright::slave_list_text(entries);
  for (const auto& record : records) {
    const std::string line = pagewright::api_log_line(record, slaves);
    promise(!line.empty() && line.back() == '\n', "a line ends with its newline");
    promise(line.find('\0') == std::string::npos, "no zero bytes in a line");
    promise(pagewright::calendar_text(record.time).size() >= 24, "the calendar form's width");
  }
  // The offset is computed only for its side effects under the fuzzer; no promise is made about
  // its value.
  if (const auto base = pagewright::api_slave_base_index_of(bytes))
    for (const auto& record : records) pagewright::api_slave_entries_offset(*base, record.first_slave_entry);
  return 0;
}
