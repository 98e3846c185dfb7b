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

// What the command line asks for.
struct Command {
  std::string build;
  int runs = 5;
  kill_rounds::Options options;
};

// The option a with its value v into c; false when refused.
bool read_option(const std::string& a, const char* v, Command& c) {
  kill_rounds::Options& o = c.options;
  if (a == "--build")
    c.build = v;
  else if (a == "--runs")
    return positive(v, c.runs);
  else if (a == "--daemons")
    return positive(v, o.daemons) && o.daemons <= 8;
  else if (a == "--jobs")
    return positive(v, o.jobs);
  else if (a == "--numbers")
    return positive(v, o.numbers_per_job);
  else if (a == "--rounds")
    return positive(v, o.rounds);
  else if (a == "--scale")
    return (o.time_scale = std::strtod(v, nullptr)) > 0;
  else if (a == "--seed")
    o.seed = std::uint32_t(std::strtoul(v, nullptr, 10));
  else
    return false;
  return true;
}

// The command line into c; false when it is refused.
bool read_command(int argc, char** argv, Command& c) {
  c.options.jobs = 48;
  c.options.numbers_per_job = 20;
  c.options.rounds = 16;
  for (int i = 1; i < argc; i += 2)
    if (i + 1 >= argc || !read_option(argv[i], argv[i + 1], c)) return false;
  return !c.build.empty();
}

bool sound(const kill_rounds::Figures& f) {
  return f.numbers_lost == 0 && f.extra_beyond_kills == 0 && f.jobs_lost == 0 && f.jobs_failed == 0 &&
         f.api_reports_missing == 0;
}

void add(kill_rounds::Figures& sum, const kill_rounds::Figures& f) {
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

bool failed(const std::string& error) {
  if (error.empty()) return false;
  std::fprintf(stderr, "kill-rounds: %s\n", error.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help") return bench::show_help(usage_text);
  Command c;
  if (!read_command(argc, argv, c)) return bench::refuse_usage(usage_text);
  if (failed(box::enter())) return 1;
  kill_rounds::Figures sum;
  bool all_sound = true;
  for (int r = 0; r < c.runs; ++r) {
    if (failed(box::reset(""))) return 1;
    kill_rounds::Options run = c.options;
    if (c.options.seed != 0) run.seed = c.options.seed + std::uint32_t(r);
    const kill_rounds::Figures f = kill_rounds::run(c.build, run);
    if (failed(f.error)) return 1;
    std::printf("%s\n", kill_rounds::figures_line(f).c_str());
    all_sound = all_sound && sound(f);
    add(sum, f);
  }
  std::printf("%s\n", kill_rounds::figures_line(sum, "all " + std::to_string(c.runs) + " runs").c_str());
  return all_sound ? 0 : 1;
}
