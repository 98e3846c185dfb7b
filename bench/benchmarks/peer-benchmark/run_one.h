// One run of the peer benchmark: one daemon on a fresh simulated modem,
// inside an appliance box of its own, with one network delay. It waits for
// the daemon's start-up, watches it idle, hands it the batch and measures
// it; the result travels to the benchmark as one line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bench/benchmarks/peer-benchmark/peers.h"

namespace peerbench {

struct RunPlan {
  Peer peer = Peer::gammu;
  long delay_ms = 0;         // the simulated network's delay per message
  std::size_t count = 200;   // messages in the batch
  double idle_seconds = 30;  // the idle watch before the batch
  std::string build;         // the build whose programs run
  std::string keep_dir;      // where the transcript and the daemon's logs are copied
  std::string gammu_smsd;    // the peer's program (Peer::gammu)
};

struct RunResult {
  bool ok = false;
  std::string error;  // when !ok
  std::size_t count = 0;
  double wall_per_sms = 0;         // seconds: the first AT+CMGS to the modem's reply to the last message, / count
  double cpu_per_sms = 0;          // seconds of the daemon's user + system time over the batch, / count
  long peak_rss_kib = 0;           // VmHWM at the batch's end
  double idle_cpu_per_second = 0;  // seconds of CPU per second while idle
  double idle_seconds = 0;
};

// Enters a box of its own and runs; must be called while the process has
// one thread.
RunResult run_one(const RunPlan& plan);

// "result ok=1 count=... wall=... cpu=... hwm=... idle=... idle_seconds=..."
// or "result ok=0 error=<hex>".
std::string result_line(const RunResult& r);
std::optional<RunResult> parse_result_line(std::string_view line);

// The CPU time of a process, user + system, summed over its threads at
// the scheduler's nanosecond resolution; nullopt when it is gone.
std::optional<double> process_cpu_seconds(pid_t pid);

}  // namespace peerbench
