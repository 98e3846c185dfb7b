#include "bench/benchmarks/peer-benchmark/run_one.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "bench/box/box.h"
#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_records.h"
#include "bench/modem-sim/charset.h"
#include "bench/modem-sim/client.h"
#include "bench/modem-sim/wire.h"

namespace peerbench {
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// A batch that stops moving (no message sent for this long, plus the
// network's delay) is given up.
constexpr double stall_seconds = 60;
// The first message of a batch goes out this long after the hand-over at
// the latest.
constexpr double pickup_seconds = 120;
// The daemon's own report of the batch's end may follow the modem's last
// reply by this much at most.
constexpr double report_seconds = 60;

RunResult failed(std::string why) {
  RunResult r;
  r.error = std::move(why);
  return r;
}

void sleep_seconds(double s) {
  if (s > 0) std::this_thread::sleep_for(std::chrono::microseconds(long(s * 1e6)));
}

std::string unquoted(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// Every message of the batch went out once, as given.
std::string check_sent(const std::vector<modem_sim::SentSms>& sent, const Batch& batch) {
  if (sent.size() != batch.numbers.size())
    return std::to_string(sent.size()) + " messages reached the modem, not " + std::to_string(batch.numbers.size());
  std::set<std::string> expected(batch.numbers.begin(), batch.numbers.end());
  for (const auto& s : sent) {
    if (s.outcome != "sent") return "a message was " + s.outcome + ": " + s.number;
    if (expected.erase(unquoted(s.number)) != 1) return "an unexpected or repeated number: " + s.number;
    if (s.text != batch.text)
      return "a text arrived changed: \"" + s.text + "\" (in " + modem_sim::charset_name(s.charset) + ")";
  }
  return "";
}

void keep_files(const std::string& dir, const std::vector<std::string>& files) {
  if (dir.empty()) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const auto& f : files)
    fs::copy_file(f, dir + "/" + fs::path(f).filename().string(), fs::copy_options::overwrite_existing, ec);
}

class Run {
 public:
  explicit Run(const RunPlan& plan) : spec_(plan), peer_(make_peer(plan.peer, plan.gammu_smsd)) {}

  RunResult go() {
    if (std::string err = box::enter(); !err.empty()) return failed(err);
    if (std::string err = box::reset(""); !err.empty()) return failed(err);
    bench::RigOptions o;
    o.modems = 1;
    o.time_scale = 0;  // the real timings
    o.simulator_args = {"--reply-delay", "0", "--answer-queries", "--network-delay", std::to_string(spec_.delay_ms)};
    const auto own = peer_->simulator_args();
    o.simulator_args.insert(o.simulator_args.end(), own.begin(), own.end());
    const bool appliance = spec_.peer != Peer::gammu;
    o.start_sms_listener = appliance;
    o.start_load_distributor = appliance;
    o.start_syslog_listener = appliance;
    bench::Rig rig(spec_.build, o);
    if (std::string err = rig.start(); !err.empty()) return failed(err);
    RunResult r = measure(rig);
    std::vector<std::string> files = peer_->log_files();
    files.push_back(rig.sim_transcript_path(0));
    peer_->stop(rig);
    keep_files(spec_.keep_dir, files);
    rig.stop_all();
    return r;
  }

 private:
  // Waits until the modem was given the batch's first message, handed
  // over at t0; "" or why not.
  std::string await_first_message(modem_sim::Client& sim, double t0) {
    while (!sim.wait_for_command("AT+CMGS=*", 2s)) {
      if (!peer_->running()) return "the daemon ended before the batch began";
      if (bench::monotonic_seconds() - t0 > pickup_seconds) return "the batch was not taken up";
    }
    return "";
  }

  // Waits until the modem was given all count messages, the first at
  // t_first; "" or why not (the daemon ended, or the modem's message
  // reference stood still too long).
  std::string await_last_message(modem_sim::Client& sim, std::size_t count, double t_first, double delay) {
    int last_reference = -1;
    double last_move = t_first;
    for (;;) {
      if (sim.wait_for_command("<ctrl-z>", 2s, 0, count)) return "";
      const double now = bench::monotonic_seconds();
      if (!peer_->running()) return "the daemon ended during the batch";
      if (const auto st = sim.status(); st && st->next_reference != last_reference) {
        last_reference = st->next_reference;
        last_move = now;
      } else if (now - last_move > stall_seconds + delay) {
        return "the batch stopped moving";
      }
    }
  }

  RunResult measure(bench::Rig& rig) {
    modem_sim::Client sim(rig.sim_control_path(0));
    if (std::string err = peer_->start(rig); !err.empty()) return failed(err);
    if (!sim.wait_for_command(peer_->start_up_done_pattern(), peer_->start_up_timeout()))
      return failed("the daemon did not finish its start-up: " + sim.last_error());
    std::this_thread::sleep_for(peer_->start_up_settle());

    // Idle.
    const auto idle_from = process_cpu_seconds(peer_->pid());
    const double idle_t0 = bench::monotonic_seconds();
    sleep_seconds(spec_.idle_seconds);
    const auto idle_to = process_cpu_seconds(peer_->pid());
    const double idle_time = bench::monotonic_seconds() - idle_t0;
    if (!idle_from || !idle_to) return failed("the daemon ended while idle");

    // The batch.
    const Batch batch = make_batch(spec_.count);
    const auto cpu_from = process_cpu_seconds(peer_->pid());
    const double t0 = bench::monotonic_seconds();
    if (std::string err = peer_->hand_over(rig, batch); !err.empty()) return failed(err);
    const double delay = double(spec_.delay_ms) / 1000;
    // The first message starts the clock: how soon a daemon looks at its
    // work is a setting (gammu-smsd scans an outbox it found empty again
    // 30 s later), not the exchange.
    if (std::string err = await_first_message(sim, t0); !err.empty()) return failed(err);
    const double t_first = bench::monotonic_seconds();
    if (std::string err = await_last_message(sim, batch.numbers.size(), t_first, delay); !err.empty())
      return failed(err);
    // The reply to the last message leaves the modem after the network's delay.
    const double t_end = bench::monotonic_seconds() + delay;
    sleep_seconds(delay);
    while (!peer_->reported_done(rig, batch.numbers.size())) {
      if (bench::monotonic_seconds() - t_end > report_seconds || !peer_->running())
        return failed("the daemon did not report the batch done");
      std::this_thread::sleep_for(10ms);
    }
    const auto cpu_to = process_cpu_seconds(peer_->pid());
    const auto usage = bench::process_usage(peer_->pid());
    if (!cpu_from || !cpu_to || !usage) return failed("the daemon ended after the batch");
    const auto sent = sim.sent();
    if (!sent) return failed("the simulator's sent list: " + sim.last_error());
    if (std::string err = check_sent(*sent, batch); !err.empty()) return failed(err);

    RunResult r;
    r.ok = true;
    r.count = batch.numbers.size();
    r.wall_per_sms = (t_end - t_first) / double(r.count);
    r.cpu_per_sms = (*cpu_to - *cpu_from) / double(r.count);
    r.peak_rss_kib = usage->peak_rss_kib;
    r.idle_seconds = idle_time;
    r.idle_cpu_per_second = idle_time > 0 ? (*idle_to - *idle_from) / idle_time : 0;
    return r;
  }

  RunPlan spec_;
  std::unique_ptr<PeerDaemon> peer_;
};

}  // namespace

RunResult run_one(const RunPlan& plan) { return Run(plan).go(); }

std::optional<double> process_cpu_seconds(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  double total = 0;
  bool any = false;
  for (auto it = fs::directory_iterator(tasks, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // schedstat: run time in nanoseconds, wait time, time slices.
    const auto sched = bench::read_whole_file(it->path().string() + "/schedstat");
    if (!sched) continue;
    total += std::strtod(sched->c_str(), nullptr) / 1e9;
    any = true;
  }
  if (any) return total;
  // Without schedstat: user + system time in clock ticks.
  const auto u = bench::process_usage(pid);
  if (!u) return std::nullopt;
  return u->user_seconds + u->system_seconds;
}

std::string result_line(const RunResult& r) {
  if (!r.ok) return "result ok=0 error=" + modem_sim::hex_encode(r.error);
  char buf[2048];
  std::snprintf(buf, sizeof buf, "result ok=1 count=%zu wall=%.6f cpu=%.9f hwm=%ld idle=%.9f idle_seconds=%.3f",
                r.count, r.wall_per_sms, r.cpu_per_sms, r.peak_rss_kib, r.idle_cpu_per_second, r.idle_seconds);
  return buf;
}

std::optional<RunResult> parse_result_line(std::string_view line) {
  const modem_sim::Words w = modem_sim::parse_words(line);
  if (w.bare.empty() || w.bare[0] != "result") return std::nullopt;
  RunResult r;
  if (w.get("ok") != "1") {
    r.error = modem_sim::hex_decode(w.get("error")).value_or("unreadable result");
    return r;
  }
  r.ok = true;
  r.count = std::strtoul(w.get("count").c_str(), nullptr, 10);
  r.wall_per_sms = std::strtod(w.get("wall").c_str(), nullptr);
  r.cpu_per_sms = std::strtod(w.get("cpu").c_str(), nullptr);
  r.peak_rss_kib = std::strtol(w.get("hwm").c_str(), nullptr, 10);
  r.idle_cpu_per_second = std::strtod(w.get("idle").c_str(), nullptr);
  r.idle_seconds = std::strtod(w.get("idle_seconds").c_str(), nullptr);
  return r;
}

}  // namespace peerbench
