// peer-benchmark: the same SMS through gammu-smsd and through mdmrelay in
// both exchange modes, each on a fresh simulated modem, at each network
// delay; one table of figures.
//
//   peer-benchmark --build DIR [--count N] [--timed-count N] [--delays MS,MS]
//                  [--idle SECONDS] [--peers gammu,timed,complete] [--jobs N]
//                  [--keep DIR]
//
// Every run (one daemon, one delay) is a child process of this program
// (--one PEER --delay MS ...) in an appliance box of its own; runs go on
// side by side, --jobs at a time (default: all at once). The table is
// printed when every run has ended. Exit status 0; 1 when a run failed;
// 2 for bad options.
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchmarks/peer-benchmark/peers.h"
#include "bench/benchmarks/peer-benchmark/report.h"
#include "bench/benchmarks/peer-benchmark/run_one.h"
#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_process.h"
#include "bench/common/appliance-setup/bench_records.h"

namespace {

using namespace peerbench;
using namespace std::chrono_literals;

struct Settings {
  std::string build;
  std::size_t count = 200;
  std::size_t timed_count = 20;
  std::vector<long> delays = {0, 2000};
  double idle_seconds = 30;
  std::vector<Peer> peers = {Peer::gammu, Peer::mdmrelay_timed, Peer::mdmrelay_complete};
  std::size_t jobs = 0;  // 0: every run at once
  std::string keep;
  // One run (the child's part).
  std::optional<Peer> one;
  long delay = 0;
  std::string gammu_smsd;
};

std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    out.push_back(text.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

bool whole_number(const std::string& text, unsigned long max, unsigned long* value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return false;
  *value = std::strtoul(text.c_str(), nullptr, 10);
  return *value <= max;
}

template <typename Number>
bool read_whole_number(const std::string& text, unsigned long max, Number& out) {
  unsigned long n = 0;
  if (!whole_number(text, max, &n)) return false;
  out = Number(n);
  return true;
}

bool read_delays(const std::string& text, std::vector<long>& delays) {
  delays.clear();
  for (const auto& d : split_list(text)) {
    unsigned long n = 0;
    if (!whole_number(d, 600000, &n)) return false;
    delays.push_back(long(n));
  }
  return true;
}

bool read_idle(const std::string& text, double& seconds) {
  char* end = nullptr;
  seconds = std::strtod(text.c_str(), &end);
  return *end == '\0' && seconds >= 0 && seconds <= 3600;
}

bool read_peers(const std::string& text, std::vector<Peer>& peers) {
  peers.clear();
  for (const auto& w : split_list(text)) {
    const auto p = peer_from_word(w);
    if (!p) return false;
    peers.push_back(*p);
  }
  return true;
}

// The option a with its value v into s; false when refused.
bool read_option(const std::string& a, const std::string& v, Settings& s) {
  if (a == "--count") return read_whole_number(v, 100000, s.count);
  if (a == "--timed-count") return read_whole_number(v, 100000, s.timed_count);
  if (a == "--jobs") return read_whole_number(v, 100000, s.jobs);
  if (a == "--delays") return read_delays(v, s.delays);
  if (a == "--delay") return read_whole_number(v, 600000, s.delay);
  if (a == "--idle") return read_idle(v, s.idle_seconds);
  if (a == "--peers") return read_peers(v, s.peers);
  if (a == "--one") {
    s.one = peer_from_word(v);
    return s.one.has_value();
  }
  if (a == "--build") {
    s.build = v;
  } else if (a == "--keep") {
    s.keep = v;
  } else if (a == "--gammu-smsd") {
    s.gammu_smsd = v;
  } else {
    return false;
  }
  return true;
}

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; i += 2)
    if (i + 1 >= argc || !read_option(argv[i], argv[i + 1], s)) return false;
  return !s.build.empty() && s.count > 0 && s.timed_count > 0 && !s.peers.empty() && !s.delays.empty();
}

std::string self_path() {
  std::error_code ec;
  const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? "" : p.string();
}

struct Child {
  RunPlan plan;
  std::string dir;
  bench::Process process;
  bool started = false;
  bool ended = false;
  double started_at = 0;
  RunResult result;
};

std::string run_name(const RunPlan& s) {
  return std::string(peer_word(s.peer)) + "-" + std::to_string(s.delay_ms) + "ms";
}

// The longest a run may take: its start-up, the idle watch, and a
// generous time per message.
double run_limit(const RunPlan& s) { return 300 + s.idle_seconds + double(s.count) * (double(s.delay_ms) / 1000 + 15); }

std::string start_child(Child& c, const std::string& self, const Settings& s) {
  std::error_code ec;
  std::filesystem::remove_all(c.dir, ec);  // nothing of an earlier run
  std::filesystem::create_directories(c.dir, ec);
  bench::Launch l;
  l.argv = {self,
            "--build",
            s.build,
            "--one",
            std::string(peer_word(c.plan.peer)),
            "--delay",
            std::to_string(c.plan.delay_ms),
            "--count",
            std::to_string(c.plan.count),
            "--idle",
            std::to_string(c.plan.idle_seconds),
            "--keep",
            c.dir,
            "--gammu-smsd",
            c.plan.gammu_smsd};
  l.unset_env = {"APPLIANCE_BOX"};  // a box of its own, even inside one
  l.stdout_path = c.dir + "/result";
  l.stderr_path = c.dir + "/stderr";
  c.started_at = bench::monotonic_seconds();
  c.started = true;
  return c.process.start(l);
}

void finish_child(Child& c, bool timed_out) {
  c.ended = true;
  const std::string out = bench::read_whole_file(c.dir + "/result").value_or("");
  const auto r = parse_result_line(out.substr(0, out.find('\n')));
  if (timed_out)
    c.result.error = "did not end in time";
  else if (r)
    c.result = *r;
  else
    c.result.error = "ended without a result (see " + c.dir + "/stderr)";
  std::printf("  %-20s %6ld ms: %s (%.0f s)\n", std::string(peer_title(c.plan.peer)).c_str(), c.plan.delay_ms,
              c.result.ok ? "done" : ("failed: " + c.result.error).c_str(), bench::monotonic_seconds() - c.started_at);
}

int one_run(const Settings& s) {
  RunPlan plan;
  plan.peer = *s.one;
  plan.delay_ms = s.delay;
  plan.count = s.count;
  plan.idle_seconds = s.idle_seconds;
  plan.build = s.build;
  plan.keep_dir = s.keep;
  plan.gammu_smsd = s.gammu_smsd;
  const RunResult r = run_one(plan);
  std::printf("%s\n", result_line(r).c_str());
  if (!r.ok) std::fprintf(stderr, "peer-benchmark: %s\n", r.error.c_str());
  return r.ok ? 0 : 1;
}

// The peers asked for that can run here.
std::vector<Peer> available_peers(const Settings& s, const std::string& gammu) {
  std::vector<Peer> peers;
  for (Peer p : s.peers) {
    if (p == Peer::gammu && gammu.empty()) {
      std::printf("gammu-smsd is not installed (Debian package gammu-smsd): the peer is skipped\n");
      continue;
    }
    peers.push_back(p);
  }
  return peers;
}

// One run per delay and peer, each in a folder of its own under s.keep.
std::vector<std::unique_ptr<Child>> plan_runs(const Settings& s, const std::vector<Peer>& peers,
                                              const std::string& gammu) {
  std::vector<std::unique_ptr<Child>> children;
  children.reserve(s.delays.size() * peers.size());
  for (long delay : s.delays) {
    for (Peer p : peers) {
      auto c = std::make_unique<Child>();
      c->plan.peer = p;
      c->plan.delay_ms = delay;
      c->plan.count = p == Peer::mdmrelay_timed ? s.timed_count : s.count;
      c->plan.idle_seconds = s.idle_seconds;
      c->plan.build = s.build;
      c->plan.gammu_smsd = gammu;
      c->dir = s.keep + "/" + run_name(c->plan);
      children.push_back(std::move(c));
    }
  }
  return children;
}

// Finishes the started runs that ended or ran over their limit (stopping
// those); the number of runs still going.
std::size_t reap_runs(std::vector<std::unique_ptr<Child>>& children) {
  std::size_t active = 0;
  for (auto& c : children) {
    if (!c->started || c->ended) continue;
    const bool over = bench::monotonic_seconds() - c->started_at > run_limit(c->plan);
    if (c->process.running() && !over) {
      ++active;
      continue;
    }
    if (over) c->process.stop(5s);
    finish_child(*c, over);
  }
  return active;
}

// Starts waiting runs while fewer than jobs are going.
void start_runs(std::vector<std::unique_ptr<Child>>& children, const std::string& self, const Settings& s,
                std::size_t jobs, std::size_t active) {
  for (auto& c : children) {
    if (active >= jobs) break;
    if (c->started) continue;
    if (std::string err = start_child(*c, self, s); !err.empty()) {
      c->ended = true;
      c->result.error = err;
      continue;
    }
    ++active;
  }
}

// Every run, at most jobs at a time, until all have ended.
void run_all(std::vector<std::unique_ptr<Child>>& children, const std::string& self, const Settings& s,
             std::size_t jobs) {
  for (;;) {
    const std::size_t active = reap_runs(children);
    const bool waiting = std::any_of(children.begin(), children.end(), [](const auto& c) { return !c->started; });
    if (active == 0 && !waiting) break;
    start_runs(children, self, s, jobs, active);
    std::this_thread::sleep_for(200ms);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Settings s;
  if (!parse(argc, argv, s)) {
    std::fprintf(stderr,
                 "usage: peer-benchmark --build DIR [--count N] [--timed-count N] [--delays MS,MS]\n"
                 "         [--idle SECONDS] [--peers gammu,timed,complete] [--jobs N] [--keep DIR]\n");
    return 2;
  }
  if (s.one) return one_run(s);

  const std::string self = self_path();
  if (s.keep.empty()) s.keep = s.build + "/peer-bench";
  const std::string gammu = find_gammu_smsd();
  const std::vector<Peer> peers = available_peers(s, gammu);
  const std::string gammu_version = gammu.empty() ? std::string() : program_version(gammu);

  std::vector<std::unique_ptr<Child>> children = plan_runs(s, peers, gammu);
  const std::size_t jobs = s.jobs == 0 ? children.size() : s.jobs;
  std::printf("peer benchmark: runs %zu, at a time %zu; files kept in %s\n", children.size(), jobs, s.keep.c_str());
  run_all(children, self, s, jobs);

  std::vector<Row> rows;
  rows.reserve(children.size());
  bool all_ok = true;
  for (auto& c : children) {
    rows.push_back(Row{c->plan, c->result});
    all_ok = all_ok && c->result.ok;
  }
  std::printf("\n");
  print_table(TableHeader{s.count, s.timed_count, s.idle_seconds, gammu_version}, rows);
  return all_ok ? 0 : 1;
}
