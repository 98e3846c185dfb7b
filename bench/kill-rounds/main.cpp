// kill-rounds: the longer run of the kill rounds (kill_rounds.h), figures
// for each run and their sum.
//
//   kill-rounds --build DIR [--runs N] [--daemons N] [--jobs N] [--numbers N]
//               [--rounds N] [--scale S] [--seed S]
//
// Each run has an appliance box's /var of its own. Exit status 0 when no
// run lost a number, a job or an API report, failed a job, or sent more
// than one number again per kill of its daemon; 1 otherwise, 2 for a bad
// command line.
#include "kill_rounds.h"

#include "bench/box/box.h"
#include "bench/common/usage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* usage_text =
    "usage: kill-rounds --build DIR [--runs N] [--daemons N] [--jobs N] [--numbers N]\n"
    "                   [--rounds N] [--scale S] [--seed S]\n"
    "  --runs N     runs, each in a fresh /var (5)\n"
    "  --daemons N  daemons and simulated modems, 1 to 8 (8)\n"
    "  --jobs N     API jobs per run, handed to any modem (48)\n"
    "  --numbers N  numbers per job (20)\n"
    "  --rounds N   random kill rounds after the first, while jobs are unfinished (16)\n"
    "  --scale S    the daemons' time scale (0.01)\n"
    "  --seed S     the first run's seed, the next runs count on (from the clock)\n";

bool positive(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 1 || v > 100000) return false;
  out = int(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help") return bench::show_help(usage_text);
  std::string build;
  int runs = 5;
  kill_rounds::Options o;
  o.jobs = 48;
  o.numbers_per_job = 20;
  o.rounds = 16;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = v != nullptr;
    if (ok && a == "--build") build = v;
    else if (ok && a == "--runs") ok = positive(v, runs);
    else if (ok && a == "--daemons") ok = positive(v, o.daemons) && o.daemons <= 8;
    else if (ok && a == "--jobs") ok = positive(v, o.jobs);
    else if (ok && a == "--numbers") ok = positive(v, o.numbers_per_job);
    else if (ok && a == "--rounds") ok = positive(v, o.rounds);
    else if (ok && a == "--scale") ok = (o.time_scale = std::strtod(v, nullptr)) > 0;
    else if (ok && a == "--seed") o.seed = std::uint32_t(std::strtoul(v, nullptr, 10));
    else ok = false;
    if (!ok) return bench::refuse_usage(usage_text);
    ++i;
  }
  if (build.empty()) return bench::refuse_usage(usage_text);
  if (const std::string e = box::enter(); !e.empty()) {
    std::fprintf(stderr, "kill-rounds: %s\n", e.c_str());
    return 1;
  }
  kill_rounds::Figures sum;
  bool sound = true;
  for (int r = 0; r < runs; ++r) {
    if (const std::string e = box::reset(""); !e.empty()) {
      std::fprintf(stderr, "kill-rounds: %s\n", e.c_str());
      return 1;
    }
    kill_rounds::Options run = o;
    if (o.seed != 0) run.seed = o.seed + std::uint32_t(r);
    const kill_rounds::Figures f = kill_rounds::run(build, run);
    if (!f.error.empty()) {
      std::fprintf(stderr, "kill-rounds: %s\n", f.error.c_str());
      return 1;
    }
    std::printf("%s\n", kill_rounds::figures_line(f).c_str());
    sound = sound && f.numbers_lost == 0 && f.extra_beyond_kills == 0 && f.jobs_lost == 0 && f.jobs_failed == 0 &&
            f.api_reports_missing == 0;
    sum.jobs += f.jobs;
    sum.numbers += f.numbers;
    sum.rounds += f.rounds;
    sum.kills += f.kills;
    sum.kills_with_job_queued += f.kills_with_job_queued;
    sum.restarts += f.restarts;
    sum.handed_again += f.handed_again;
    sum.numbers_sent += f.numbers_sent;
    sum.numbers_twice += f.numbers_twice;
    sum.numbers_more += f.numbers_more;
    sum.numbers_lost += f.numbers_lost;
    sum.extra_sends += f.extra_sends;
    sum.extra_beyond_kills += f.extra_beyond_kills;
    sum.jobs_ended += f.jobs_ended;
    sum.jobs_lost += f.jobs_lost;
    sum.jobs_failed += f.jobs_failed;
    sum.results_twice += f.results_twice;
    sum.api_reports_missing += f.api_reports_missing;
    sum.api_reports_twice += f.api_reports_twice;
    sum.seconds += f.seconds;
  }
  std::printf("%s\n", kill_rounds::figures_line(sum, "all " + std::to_string(runs) + " runs").c_str());
  return sound ? 0 : 1;
}
