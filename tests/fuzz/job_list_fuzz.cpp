// Fuzz target of the unfinished-jobs list (fuzz_target.h): its reader, the
// line writer, and a daemon that restarts on the input as its list. Lines
// may name "SPOOL/", the daemon's job spool, where a few job files wait.
//
// Promises: every job read is written back as a line that reads as the
// same job; a restarted daemon takes at most max_queued_jobs of them,
// serves or drops them, and leaves a list it can read back whole.
#include "tests/fuzz/daemon_rig.h"

#include "mdmrelay/wire/records.h"

#include <fstream>

namespace {

using fuzzing::promise;

bool same(const mdmrelay::UnfinishedJob& a, const mdmrelay::UnfinishedJob& b) {
  return a.offset == b.offset && a.served == b.served && a.api_result == b.api_result && a.text == b.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzzing::bytes_of(data, size);
  const auto jobs = mdmrelay::parse_unfinished_list(input);
  promise(jobs.size() <= input.size() / 8 + 1, "no more jobs than lines");
  for (const auto& j : jobs) {
    promise(j.text.find('\n') == std::string::npos, "a job text is one line");
    // The daemon's own lines hold no NUL: a job text with one is refused
    // when it is opened.
    if (j.text.find('\0') != std::string::npos) continue;
    const auto back = mdmrelay::parse_unfinished_line(mdmrelay::unfinished_line(j));
    promise(back && same(*back, j), "a job reads back as written");
  }

  fake::Rig& rig = fuzzing::daemon_rig();
  fuzzing::forget_records(rig);
  for (const char* name : {"a", "b", "job-7-1"})
    if (!std::filesystem::exists(rig.spool() + "/" + name)) rig.job(name, 0, "Hi", {"+1", "+2", "+3"});
  {
    std::ofstream out(rig.path("/var/run/unfinished_jobs.0"), std::ios::binary);
    const std::string list = fuzzing::with_spool(input, rig);
    out.write(list.data(), static_cast<std::streamsize>(list.size()));
  }
  rig.restart();
  fuzzing::promise_bounds(rig);
  const std::size_t held = rig.d().jobs().jobs_held();
  rig.drain(static_cast<int>(4 * held) + 20);
  promise(rig.d().jobs().jobs_held() == 0, "every job served or dropped");
  promise(!std::filesystem::exists(rig.path("/var/run/unfinished_jobs.0")), "the list is gone with its jobs");
  return 0;
}
