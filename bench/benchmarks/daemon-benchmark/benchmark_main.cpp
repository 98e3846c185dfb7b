// daemon-benchmark: how fast and how lean mdmrelay serves a job.
//
//   daemon-benchmark --build DIR [--numbers N] [--scale S]
//                    [--large N] [--large-scale S] [--complete N]
//                    [--idle SECONDS] [--idle-scale S]
//
// In an appliance box of its own, against a simulated modem that answers at
// once, it runs:
//   1. a job of N numbers (default 1000) at time scale S (default 0.01):
//      numbers per second, CPU time per number, peak resident memory, and
//      the wall time per number beyond the waits the daemon must make at
//      that scale (from the daemon's time table, mdmrelay/timing.h);
//   2. a large job (default 20000 numbers, --large 0 skips it) on a fresh
//      daemon at a smaller scale (default 0.001), sampling the resident
//      memory as the job goes, to show it stays flat;
//   3. a job of N numbers (default 200, --complete 0 skips it) on a fresh
//      daemon in the complete exchange at time scale 1 (the real timings):
//      wall time, CPU time and peak resident memory per number, then its
//      idle CPU time for SECONDS;
//   4. an idle daemon on a second modem at time scale 1 (the real timings)
//      for SECONDS (default 10, --idle 0 skips it): its CPU time.
// It prints figures and exits 0; 1 when a phase could not be run.
#include "bench/box/box.h"
#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_rig.h"
#include "bench/common/usage.h"
#include "bench/modem-sim/client.h"
#include "mdmrelay/timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Settings {
  std::string build;
  std::size_t numbers = 1000;
  double scale = 0.01;
  std::size_t large = 20000;
  double large_scale = 0.001;
  std::size_t complete = 200;
  double idle_seconds = 10;
  double idle_scale = 1;
};

constexpr const char* message_text = "Benchmark message from the appliance";
constexpr const char* number_prefix = "+49151";
constexpr std::uint64_t first_number = 10000000;

double table_seconds(mdmrelay::Delay d) {
  for (const auto& e : mdmrelay::delay_table)
    if (e.delay == d) return e.seconds;
  return 0;
}

// The waits the daemon must make for one number of an unsplit job, at time
// scale 1: the sleep after writing AT+CMGS, the sleep before reading the
// prompt, the sleep after writing the text, the sleep before reading the
// final reply (each a reply_settle), and the main loop's wait before the
// pass that serves the next number (loop_wait).
double table_waits_per_number() {
  return 4 * table_seconds(mdmrelay::Delay::reply_settle) + table_seconds(mdmrelay::Delay::loop_wait);
}

// The simulated modem announces its SIM ready this long after a restart:
// just after the daemon read the reply to ATE0 (the reset command's settle,
// the driver reset's settle and the init reply's: 7 s at scale 1), so that
// the daemon's first look for the ready indication before AT+CMEE=1 comes
// too early and the second finds it, as with a real modem.
std::string ready_delay_ms(double scale) {
  const double ms = 1000 * scale *
                    (table_seconds(mdmrelay::Delay::reply_settle) + table_seconds(mdmrelay::Delay::reset_settle) +
                     table_seconds(mdmrelay::Delay::init_reply) + 0.5);
  return std::to_string(std::max(1L, long(ms)));
}

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (v == nullptr) return false;
    ++i;
    char* end = nullptr;
    if (a == "--build") {
      s.build = v;
    } else if (a == "--numbers") {
      s.numbers = std::strtoul(v, &end, 10);
    } else if (a == "--scale") {
      s.scale = std::strtod(v, &end);
    } else if (a == "--large") {
      s.large = std::strtoul(v, &end, 10);
    } else if (a == "--large-scale") {
      s.large_scale = std::strtod(v, &end);
    } else if (a == "--complete") {
      s.complete = std::strtoul(v, &end, 10);
    } else if (a == "--idle") {
      s.idle_seconds = std::strtod(v, &end);
    } else if (a == "--idle-scale") {
      s.idle_scale = std::strtod(v, &end);
    } else {
      return false;
    }
    if (end != nullptr && *end != '\0') return false;
  }
  return !s.build.empty() && s.numbers > 0 && s.scale > 0 && s.large_scale > 0 && s.idle_scale > 0;
}

// Waits until the daemon of index has finished its start-up: the modem was
// reset and initialised and the signal strength queried (the last modem
// command of the start-up). from: the simulator's command log position at
// the daemon's start.
bool wait_started(modem_sim::Client& sim, std::size_t from, std::chrono::milliseconds timeout) {
  return sim.wait_for_command("AT+CSQ", timeout, from).has_value();
}

std::size_t command_log_size(modem_sim::Client& sim) {
  const auto c = sim.commands();
  return c ? c->size() : 0;
}

struct JobResult {
  bool done = false;
  double wall = 0;
  double cpu = 0;
  long peak_rss_kib = 0;
  int resets = 0;                                    // modem resets during the job (reply time-outs)
  std::vector<std::pair<double, long>> rss_samples;  // (fraction of wall time, VmRSS)
};

// The time of the daemon of index 0's end report among the load
// distributor's lines from reports_before on.
std::optional<double> end_report_time(bench::Rig& rig, std::size_t reports_before) {
  const auto lines = rig.ld_lines();
  for (std::size_t i = reports_before; i < lines.size(); ++i)
    if (lines[i].text.rfind("Msg_Modem:0:", 0) == 0) return lines[i].time;
  return std::nullopt;
}

// A job that stops moving (the modem no longer takes messages: its +CMGS
// reference stands still) is given up at once.
class StallWatch {
 public:
  explicit StallWatch(double t0) : last_move_(t0), next_look_(t0) {}

  // True once the reference has stood still for too long; looks at most
  // once a second.
  bool stalled(modem_sim::Client& sim, double now) {
    if (now < next_look_) return false;
    next_look_ = now + 1;
    const auto st = sim.status();
    if (st && st->next_reference != last_reference_) {
      last_reference_ = st->next_reference;
      last_move_ = now;
      return false;
    }
    return now - last_move_ > 15;
  }

 private:
  int last_reference_ = -1;
  double last_move_;
  double next_look_;
};

// Waits for the end report of the job of count numbers queued at t0,
// sampling the daemon's resident memory (seconds since t0, VmRSS) as it
// goes: the report's time, or nullopt when the job ran over limit, its
// daemon ended or it stopped moving.
std::optional<double> wait_for_job_end(bench::Rig& rig, modem_sim::Client& sim, std::size_t reports_before, double t0,
                                       double limit, std::size_t count, std::vector<std::pair<double, long>>& samples) {
  double next_sample = t0;
  StallWatch stall(t0);
  for (;;) {
    if (const auto end_time = end_report_time(rig, reports_before)) return end_time;
    const double now = bench::monotonic_seconds();
    if (now - t0 > limit || !rig.daemon_running(0)) {
      std::fprintf(stderr, "daemon-benchmark: the job of %zu numbers did not end in %.0f s\n", count, limit);
      return std::nullopt;
    }
    if (stall.stalled(sim, now)) {
      std::fprintf(stderr, "daemon-benchmark: the job of %zu numbers stopped moving\n", count);
      return std::nullopt;
    }
    if (now >= next_sample) {
      if (const auto u = rig.daemon_usage(0)) samples.emplace_back(now - t0, u->rss_kib);
      next_sample = now + std::max(0.2, limit / 400);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(count > 5000 ? 50 : 5));
  }
}

// The modem resets of the daemon of index 0 between from and to.
int resets_between(bench::Rig& rig, double from, double to) {
  int resets = 0;
  for (const auto& l : rig.syslog_records())
    if (l.ident == bench::identity_of(0) && l.time >= from && l.time <= to &&
        l.text.find("livelog: [SEND] : Modem Reset") == 0)
      ++resets;
  return resets;
}

// Queues a job of count numbers on the daemon of index 0 and waits for its
// end report.
JobResult run_job(bench::Rig& rig, modem_sim::Client& sim, const std::string& name, std::size_t count, double scale) {
  JobResult r;
  const std::string path = rig.job_dir() + "/" + name;
  if (const std::string err = bench::write_numbered_job(path, 0, message_text, number_prefix, first_number, count);
      !err.empty()) {
    std::fprintf(stderr, "daemon-benchmark: %s\n", err.c_str());
    return r;
  }
  const std::size_t reports_before = rig.ld_lines().size();
  const auto before = rig.daemon_usage(0);
  if (!before) return r;
  const double t0 = bench::monotonic_seconds();
  if (const std::string err = bench::send_command(0, path); !err.empty()) {
    std::fprintf(stderr, "daemon-benchmark: %s\n", err.c_str());
    return r;
  }
  // Generous: three times the daemon's waits plus 20 ms per number.
  const double limit = double(count) * (3 * table_waits_per_number() * scale + 0.02) + 60;
  std::vector<std::pair<double, long>> samples;
  const auto end_time = wait_for_job_end(rig, sim, reports_before, t0, limit, count, samples);
  if (!end_time) return r;
  const auto after = rig.daemon_usage(0);
  if (!after) return r;
  r.done = true;
  r.wall = *end_time - t0;
  r.cpu = after->cpu_seconds - before->cpu_seconds;
  r.peak_rss_kib = after->peak_rss_kib;
  r.resets = resets_between(rig, t0, *end_time);
  r.rss_samples.reserve(samples.size());
  for (auto& [t, rss] : samples) r.rss_samples.emplace_back(r.wall > 0 ? t / r.wall : 0, rss);
  return r;
}

// The daemon's settings file: the exchange of the next daemon started.
bool set_exchange(const char* exchange) {
  std::FILE* f = std::fopen("/var/config/mdmrelay.conf", "w");
  if (f == nullptr) return false;
  const bool ok = std::fprintf(f, "exchange=%s\n", exchange) > 0;
  return std::fclose(f) == 0 && ok;
}

// Restarts the daemon of index 0 at scale and waits for its start-up.
bool start_daemon(bench::Rig& rig, modem_sim::Client& sim, double scale) {
  rig.stop_daemon(0, 10s);
  const std::size_t from = command_log_size(sim);
  bench::DaemonStart start;
  start.time_scale = scale;
  if (const std::string err = rig.start_daemon(0, start); !err.empty()) {
    std::fprintf(stderr, "daemon-benchmark: %s\n", err.c_str());
    return false;
  }
  const auto timeout = std::chrono::milliseconds(long(1000 * (400 * scale + 30)));
  if (!wait_started(sim, from, timeout)) {
    std::fprintf(stderr, "daemon-benchmark: mdmrelay did not finish its start-up\n%s", rig.diagnostics().c_str());
    return false;
  }
  // Let the loop settle after the start-up exchange.
  std::this_thread::sleep_for(std::chrono::milliseconds(long(1000 * 3 * scale) + 20));
  return true;
}

void print_job(const char* title, std::size_t count, double scale, const JobResult& r, bool goal) {
  const double per = r.wall / double(count);
  const double table_waits = table_waits_per_number() * scale;
  std::printf("%s: %zu numbers at time scale %g\n", title, count, scale);
  std::printf("  wall time                 %10.2f s\n", r.wall);
  std::printf("  numbers per second        %10.1f\n", double(count) / r.wall);
  std::printf("  CPU time per number       %10.3f ms  (mdmrelay, user + system)\n", 1000 * r.cpu / double(count));
  std::printf("  peak resident memory      %10ld KiB (VmHWM)\n", r.peak_rss_kib);
  std::printf("  wall time per number      %10.3f ms\n", 1000 * per);
  std::printf("  time table waits          %10.3f ms per number\n", 1000 * table_waits);
  std::printf("  beyond the waits          %10.3f ms per number%s\n", 1000 * (per - table_waits),
              goal ? " (goal: below 5 ms)" : "");
  if (r.resets > 0)
    std::printf(
        "  modem resets              %10d  (replies that came too late for the time-outs at\n"
        "                                        this scale: the figures include the resets)\n",
        r.resets);
  if (!goal)
    std::printf(
        "  (at this scale the waits come close to the millisecond in which the daemon's\n"
        "  waits count, so this is not the goal's measure: see the job above)\n");
}

bool failed(const std::string& err) {
  if (err.empty()) return false;
  std::fprintf(stderr, "daemon-benchmark: %s\n", err.c_str());
  return true;
}

// An appliance box of its own, reset to an empty appliance.
bool enter_box() {
  box::Options box_options;
  if (failed(box::enter(box_options))) return false;
  return !failed(box::reset(""));
}

bench::RigOptions rig_options(const Settings& s) {
  bench::RigOptions o;
  o.modems = s.idle_seconds > 0 ? 2 : 1;
  o.time_scale = s.scale;
  o.simulator_args = {"--reply-delay", "0"};
  o.simulator_args_of[0] = {"--ready-delay", ready_delay_ms(s.scale)};
  o.simulator_args_of[1] = {"--ready-delay", ready_delay_ms(s.idle_scale)};
  return o;
}

void print_introduction(bench::Rig& rig) {
  std::printf("mdmrelay benchmark: %s\n", rig.program("mdmrelay/mdmrelay").c_str());
  std::printf(
      "A simulated modem that answers at once; each job is one unsplit text of %zu\n"
      "characters in the default alphabet. The waits per number of the time table are\n"
      "4 x reply_settle (%g s: the sleeps after AT+CMGS, before reading the prompt,\n"
      "after the text and before reading the final reply) + loop_wait (%g s: the\n"
      "main loop's wait before the pass that serves the next number), from the\n"
      "daemon's time table, times the time scale; \"beyond the waits\" is the wall\n"
      "time per number less that: the daemon's own time plus the modem's.\n\n",
      std::strlen(message_text), table_seconds(mdmrelay::Delay::reply_settle),
      table_seconds(mdmrelay::Delay::loop_wait));
}

// A job on the daemon of index 0; the rig's diagnostics when it did not
// end.
std::optional<JobResult> finished_job(bench::Rig& rig, modem_sim::Client& sim, const std::string& name,
                                      std::size_t count, double scale) {
  JobResult r = run_job(rig, sim, name, count, scale);
  if (!r.done) {
    std::fprintf(stderr, "%s", rig.diagnostics().c_str());
    return std::nullopt;
  }
  return r;
}

// The resident memory samples at every tenth of the job, and their range.
void print_rss_samples(const JobResult& large, long& lowest, long& highest) {
  double next = 0;
  for (const auto& [fraction, rss] : large.rss_samples) {
    if (lowest == 0 || rss < lowest) lowest = rss;
    highest = std::max(highest, rss);
    if (fraction + 1e-9 >= next) {
      std::printf("    %3.0f %% of the job: %ld KiB\n", 100 * fraction, rss);
      next += 0.1;
    }
  }
}

bool run_large_job(const Settings& s, bench::Rig& rig, modem_sim::Client& sim0, const JobResult& job) {
  std::printf("\n");
  sim0.reset();
  rig.clear_records();
  if (!start_daemon(rig, sim0, s.large_scale)) return false;
  const auto at_start = rig.daemon_usage(0);
  const auto large = finished_job(rig, sim0, "bench-large-job", s.large, s.large_scale);
  if (!large) return false;
  print_job("Large job (fresh daemon)", s.large, s.large_scale, *large, false);
  std::printf("  resident memory as the job went (VmRSS):\n");
  std::printf("    before the job %ld KiB\n", at_start ? at_start->rss_kib : 0L);
  long lowest = 0, highest = 0;
  print_rss_samples(*large, lowest, highest);
  std::printf(
      "  resident memory during the job: %ld to %ld KiB; peak %ld KiB for %zu numbers,\n"
      "  %ld KiB for %zu numbers\n",
      lowest, highest, large->peak_rss_kib, s.large, job.peak_rss_kib, s.numbers);
  // The timer queues a signal-strength query behind the job at every
  // tick; they wait for the job's end, so the queue grows with the job's
  // duration.
  const double interval = table_seconds(mdmrelay::Delay::timer_interval) * s.large_scale;
  const double ticks = large->wall / interval;
  std::printf(
      "  timer ticks during the job ~%.0f (one per %.3f s at this scale), each queuing a\n"
      "  signal-strength query behind the job: %.0f bytes of growth per tick\n",
      ticks, interval, ticks > 0 ? 1024.0 * double(highest - lowest) / ticks : 0.0);
  return true;
}

// The same daemon, its queue empty: the loop waits its second again.
void print_idle_after_job(const Settings& s, bench::Rig& rig) {
  std::this_thread::sleep_for(3s);
  const auto a = rig.daemon_usage(0);
  const double t0 = bench::monotonic_seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(long(1000 * s.idle_seconds)));
  const auto b = rig.daemon_usage(0);
  const double t = bench::monotonic_seconds() - t0;
  if (a && b)
    std::printf("  idle CPU time afterwards  %10.3f ms per second\n", 1000 * (b->cpu_seconds - a->cpu_seconds) / t);
}

bool run_complete_job(const Settings& s, bench::Rig& rig, modem_sim::Client& sim0) {
  std::printf("\n");
  sim0.reset();
  rig.clear_records();
  if (!set_exchange("complete") || !start_daemon(rig, sim0, 1)) return false;
  const JobResult r = run_job(rig, sim0, "bench-complete-job", s.complete, 1);
  set_exchange("timed");
  if (!r.done) {
    std::fprintf(stderr, "%s", rig.diagnostics().c_str());
    return false;
  }
  std::printf("Complete exchange (fresh daemon, exchange=complete): %zu numbers at the real timings\n", s.complete);
  std::printf("  wall time                 %10.2f s\n", r.wall);
  std::printf("  wall time per number      %10.3f ms  (the timed exchange waits %.0f ms)\n",
              1000 * r.wall / double(s.complete), 1000 * table_waits_per_number());
  std::printf("  CPU time per number       %10.3f ms  (mdmrelay, user + system)\n", 1000 * r.cpu / double(s.complete));
  std::printf("  peak resident memory      %10ld KiB (VmHWM)\n", r.peak_rss_kib);
  if (r.resets > 0) std::printf("  modem resets              %10d\n", r.resets);
  if (s.idle_seconds > 0) print_idle_after_job(s, rig);
  return true;
}

bool measure_idle_daemon(const Settings& s, bench::Rig& rig, modem_sim::Client& sim1) {
  std::printf("\nIdle daemon at time scale %g:\n", s.idle_scale);
  if (!wait_started(sim1, 0, std::chrono::milliseconds(long(1000 * (400 * s.idle_scale + 30))))) {
    std::fprintf(stderr, "daemon-benchmark: the idle daemon did not finish its start-up\n");
    return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(long(1000 * 3 * s.idle_scale)));
  const auto a = rig.daemon_usage(1);
  const double t0 = bench::monotonic_seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(long(1000 * s.idle_seconds)));
  const auto b = rig.daemon_usage(1);
  const double t = bench::monotonic_seconds() - t0;
  if (!a || !b) {
    std::fprintf(stderr, "daemon-benchmark: the idle daemon is gone\n");
    return false;
  }
  const double cpu = b->cpu_seconds - a->cpu_seconds;
  std::printf("  CPU time over %.1f s idle  %10.3f ms (%.4f %% of one core)\n", t, 1000 * cpu, 100 * cpu / t);
  std::printf("  resident memory           %10ld KiB\n", b->rss_kib);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Figures appear as each phase ends, also when written to a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Settings s;
  constexpr const char* usage_text =
      "usage: daemon-benchmark --build DIR [--numbers N] [--scale S] [--large N]\n"
      "         [--large-scale S] [--complete N] [--idle SECONDS] [--idle-scale S]\n";
  if (bench::asks_for_help(argc, argv)) return bench::show_help(usage_text);
  if (!parse(argc, argv, s)) return bench::refuse_usage(usage_text);
  if (!enter_box()) return 1;
  bench::Rig rig(s.build, rig_options(s));
  if (failed(rig.start())) return 1;
  modem_sim::Client sim0(rig.sim_control_path(0));
  modem_sim::Client sim1(rig.sim_control_path(1));
  print_introduction(rig);

  // The idle daemon starts now: its start-up at the real timings takes a
  // while, and runs alongside the jobs.
  if (s.idle_seconds > 0) {
    bench::DaemonStart idle;
    idle.time_scale = s.idle_scale;
    if (failed(rig.start_daemon(1, idle))) return 1;
  }

  if (!start_daemon(rig, sim0, s.scale)) return 1;
  const auto job = finished_job(rig, sim0, "bench-job", s.numbers, s.scale);
  if (!job) return 1;
  print_job("Job", s.numbers, s.scale, *job, true);
  if (s.large > 0 && !run_large_job(s, rig, sim0, *job)) return 1;
  if (s.complete > 0 && !run_complete_job(s, rig, sim0)) return 1;
  if (s.idle_seconds > 0 && !measure_idle_daemon(s, rig, sim1)) return 1;
  rig.stop_all();
  return 0;
}
