// Fuzz target of the small readers of the page layer's input files: the
// CSV preview line, the session user file, the pid file and a process
// status file.
#include "fuzz_target.h"

#include "pagewright/pages/csv_import.h"
#include "pagewright/services/daemon_link.h"
#include "pagewright/services/user_context.h"

using fuzzing::promise;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzzing::bytes_of(data, size);

  std::size_t field_bytes = 0;
  for (const std::string& field : pagewright::csv_line_fields(input)) field_bytes += field.size();
  promise(field_bytes <= input.size(), "fields hold no more than the line");

  const auto lines = pagewright::session_user_lines_of(input);
  for (const std::string& line : lines)
    promise(line.size() <= 49 && line.find('\n') == std::string::npos, "session lines of at most 49 characters");
  pagewright::header_role(lines);
  pagewright::inbox_header_role(lines);
  if (const auto line = pagewright::access_check_line(lines))
    promise(line->find("username=") != std::string::npos, "the access line names a user");

  const auto records = pagewright::pid_records_of(input);
  promise(records.size() == input.size() / pagewright::pid_record_size, "whole records only");
  for (const auto& record : records) promise(record.device.size() <= 16, "device paths within 16 bytes");

  if (const auto state = pagewright::process_state_word(input))
    promise(state->size() < input.size(), "the state word lies inside the file");
  return 0;
}
