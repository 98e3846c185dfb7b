/*
 * Prints finished runs as a Markdown table on standard output, and finds a program's version by
 * running it. Each row takes its name from title_of and the unit of its wall time from wall_text;
 * a failed run keeps its row, with the error in place of the figures. The version reaches the
 * table only through the header the caller fills in.
 */
#include "bench/benchmarks/peer-benchmark/report.h"

#include <cstdio>

#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_process.h"

namespace peerbench {

namespace {

std::string title_of(const Row& r, const TableHeader& h) {
  std::string t(peer_title(r.plan.peer));
  if (r.plan.peer == Peer::gammu && !h.gammu_version.empty()) t = "gammu-smsd " + h.gammu_version + " (files)";
  return t;
}

// Seconds for a second and more, milliseconds below.
std::string wall_text(double seconds) {
  // 4.98732 gives "4.987 s", 0.25 gives "250.0 ms" and 0.0042 gives "4.200 ms".
  char buf[512];
  if (seconds >= 1)
    std::snprintf(buf, sizeof buf, "%.3f s", seconds);
  else if (seconds >= 0.01)
    std::snprintf(buf, sizeof buf, "%.1f ms", 1000 * seconds);
  else
    std::snprintf(buf, sizeof buf, "%.3f ms", 1000 * seconds);
  return buf;
}

}  // namespace

void print_table(const TableHeader& h, const std::vector<Row>& rows) {
  std::printf(
      "The same SMS through each daemon, each run on a fresh simulated modem, at the real timings:\n"
      "%zu SMS per run (mdmrelay timed mode: %zu, at its ~5 s per SMS). Wall time: from the first\n"
      "SMS's AT+CMGS to the modem's reply to the last SMS, per SMS. CPU time: the daemon's user +\n"
      "system time from the hand-over of the batch until it reported the batch done, per SMS.\n"
      "Peak resident memory: VmHWM. Idle CPU: CPU time per second over %.0f s of idling before\n"
      "the batch.\n\n",
      h.count, h.timed_count, h.idle_seconds);
  std::printf(
      "| Daemon | Network delay | SMS | Wall time per SMS | CPU time per SMS | Peak resident memory "
      "| Idle CPU per second |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
  for (const Row& r : rows) {
    const std::string title = title_of(r, h);
    if (!r.result.ok) {
      // The SMS count comes from the plan, as a failed result carries only its error. The empty
      // cells keep the row at seven columns.
      std::printf("| %s | %ld ms | %zu | failed: %s | | | |\n", title.c_str(), r.plan.delay_ms, r.plan.count,
                  r.result.error.c_str());
      continue;
    }
    // Times arrive in seconds and memory in KiB: 0.0005 prints as 0.500 ms, 5120 as 5.00 MiB.
    std::printf("| %s | %ld ms | %zu | %s | %.3f ms | %.2f MiB | %.3f ms |\n", title.c_str(), r.plan.delay_ms,
                r.result.count, wall_text(r.result.wall_per_sms).c_str(), 1000 * r.result.cpu_per_sms,
                double(r.result.peak_rss_kib) / 1024, 1000 * r.result.idle_cpu_per_second);
  }
}

std::string program_version(const std::string& program) {
  // A writable array, because mkstemp puts the real name in place of the X's.
  char tmpl[] = "/tmp/peer-benchmark-version.XXXXXX";
  const int fd = ::mkstemp(tmpl);
  if (fd < 0) return "";
  ::close(fd);
  std::string out;
  {
    bench::Process p;
    bench::Launch l;
    l.argv = {program, "--version"};
    l.stdout_path = tmpl;
    l.stderr_path = "/dev/null";
    if (p.start(l).empty() && p.wait(std::chrono::seconds(10)) >= 0) out = bench::read_whole_file(tmpl).value_or("");
    p.stop();
  }
  ::unlink(tmpl);
  // The version is what follows the first line's last blank; empty output or a single word gives
  // "".
  const std::string first = out.substr(0, out.find('\n'));
  const std::size_t blank = first.rfind(' ');
  return blank == std::string::npos ? "" : first.substr(blank + 1);
}

}  // namespace peerbench
