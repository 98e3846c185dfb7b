// Fuzz target of the job files (fuzz_target.h): the header and number
// readers, and a daemon that is handed the input as a job file of its
// spool.
//
// Promises: a number read from a record holds at most 50 bytes and no NUL;
// every job file is served or dropped, reported to the load distributor
// exactly once, deleted, and gone from the unfinished-jobs list; the daemon
// keeps its bounds.
#include "tests/fuzz/daemon_rig.h"

#include "mdmrelay/wire/builders.h"
#include "mdmrelay/wire/records.h"

#include <filesystem>
#include <fstream>
#include <span>

namespace {

using fuzzing::promise;

int job_results(const fake::Rig& rig) {
  int n = 0;
  for (const auto& l : rig.host.ld) n += l.rfind("Msg_Modem:", 0) == 0;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzzing::bytes_of(data, size);
  const auto header = mdmrelay::read_job_header(std::span<const char>(input.data(), input.size()));
  std::size_t sends = 1;
  if (header && header->length >= 0 && static_cast<std::size_t>(header->length) <= input.size()) {
    const std::size_t first = mdmrelay::job_header_size + static_cast<std::size_t>(header->length);
    std::size_t records = 0;
    for (std::size_t at = first; at < input.size(); at += mdmrelay::number_record_size, ++records) {
      const std::string number = mdmrelay::number_from_record(
          std::span<const char>(input.data() + at, std::min(mdmrelay::number_record_size, input.size() - at)));
      promise(number.size() <= mdmrelay::number_max && number.find('\0') == std::string::npos, "a number record");
    }
    if (mdmrelay::valid_encoding(header->encoding)) {
      const auto plan = mdmrelay::plan_split(header->encoding, static_cast<std::size_t>(header->length),
                                             input.size() - mdmrelay::job_header_size);
      sends = records * static_cast<std::size_t>(plan.parts);
    }
  }
  // Jobs of many thousand sends take the scripted modem long; their reading
  // is fuzzed above.
  if (sends > 2000) return 0;

  fake::Rig& rig = fuzzing::daemon_rig();
  fuzzing::forget_records(rig);
  rig.d().setup().handle_wind_indication("\r\n+WIND: 4\r\n");
  const std::string path = rig.spool() + "/f";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  rig.command(path);
  rig.drain(static_cast<int>(input.size() / mdmrelay::number_record_size) + 20);
  promise(job_results(rig) == 1, "one job result");
  promise(!std::filesystem::exists(path), "the job file is deleted");
  promise(!std::filesystem::exists(rig.path("/var/run/unfinished_jobs.0")), "no job left in the list");
  fuzzing::promise_bounds(rig);
  return 0;
}
