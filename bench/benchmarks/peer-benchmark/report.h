// The peer benchmark's table: one row per run, in Markdown, so that it
// reads in a terminal and goes into the README as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bench/benchmarks/peer-benchmark/run_one.h"

namespace peerbench {

struct TableHeader {
  std::size_t count = 0;        // SMS per run
  std::size_t timed_count = 0;  // SMS per run of mdmrelay's timed mode
  double idle_seconds = 0;
  std::string gammu_version;  // e.g. "1.42.0"; "" when it was not run
};

struct Row {
  RunPlan plan;
  RunResult result;
};

void print_table(const TableHeader& header, const std::vector<Row>& rows);

// The version a program prints first ("Gammu-smsd version 1.42.0" gives
// "1.42.0"); "" when it cannot be had.
std::string program_version(const std::string& program);

}  // namespace peerbench
