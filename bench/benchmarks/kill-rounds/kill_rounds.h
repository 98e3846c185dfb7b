// Kill rounds: every job exactly once while daemons die. Eight daemons (or
// fewer) in the appliance box take API jobs from the load distributor; the
// rounds kill them (SIGKILL) at random, the rig's supervisor starts them
// again as the appliance would, and at the end every number of every job is
// counted from the simulated modems' lists and every job's reports from the
// load distributor's and the SMS server's records.
//
// The first round kills every daemon while the job just handed to it still
// waits in its command port's queue (the daemons are stopped, the jobs are
// handed out, then they are killed); the random rounds that follow kill a
// random choice of the daemons at random moments in the middle of their
// jobs. Runs inside the appliance box (the caller enters it).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kill_rounds {

using namespace std::chrono_literals;

struct Options {
  int daemons = 8;
  int jobs = 24;  // API jobs, handed to any modem
  int numbers_per_job = 8;
  int rounds = 6;                                              // random kill rounds after the first
  std::chrono::milliseconds gap_min = 200ms, gap_max = 700ms;  // between rounds
  double time_scale = 0.01;                                    // the daemons' MDMRELAY_TIME_SCALE
  std::uint32_t seed = 0;                                      // 0: from the clock
  std::chrono::milliseconds deadline = 45s;                    // for the jobs to end after the last round
};

struct Figures {
  std::string error;  // why the run could not be made; the rest then means little
  std::uint32_t seed = 0;
  int jobs = 0;
  int numbers = 0;
  int rounds = 0;  // random rounds made (they end with the last job)
  int kills = 0;
  int kills_with_job_queued = 0;  // of them, in the first round
  int restarts = 0;               // by the supervisor
  int handed_again = 0;           // jobs the load distributor handed again after a restart
  int numbers_sent = 0;           // exactly once
  int numbers_twice = 0;          // once more (the number in hand at a kill)
  int numbers_more = 0;           // more often still (in hand at two kills)
  int numbers_lost = 0;           // never
  int extra_sends = 0;            // sends beyond the first, of every number
  // Of them, beyond one per kill of the daemon that sent them: the number in
  // hand at a kill may go again, nothing else.
  int extra_beyond_kills = 0;
  int jobs_ended = 0;           // with a result at the load distributor
  int jobs_lost = 0;            // without
  int jobs_failed = 0;          // whose first result was not 1 (all sent)
  int results_twice = 0;        // jobs the load distributor heard of more than once
  int api_reports_missing = 0;  // jobs without "SMSGapi <id> 0" at the SMS server
  int api_reports_twice = 0;
  double seconds = 0;
};

Figures run(const std::string& build_dir, const Options& options);

// One line: "<label>: jobs J, numbers N, rounds R, kills K (Q with a job
// queued), restarts R, handed again H, sent once S1, twice S2, more S3,
// lost L, extra sends X (beyond one per kill B), jobs ended E, lost JL, failed F, reported twice T, API reports
// missing M, twice A, D s"; without a label "kill rounds (seed S)".
std::string figures_line(const Figures& f, const std::string& label);
std::string figures_line(const Figures& f);

}  // namespace kill_rounds
