// Every job exactly once while the daemons die: eight daemons take API jobs
// from the load distributor; the first round kills each with a job still in
// its command port's queue, the random rounds kill a random choice of them in
// the middle of their jobs, and the rig's supervisor starts each again.
// Every number of every job is sent, none again beyond the one in hand at
// each kill, every job ends once at the load distributor, all sent, and the SMS
// server hears its API result.
#include "bench/benchmarks/kill-rounds/kill_rounds.h"

#include "tests/support/box_test.h"

#include <gtest/gtest.h>
#include <cstdio>

namespace {

class KillRounds : public testsupport::BoxTest {};

TEST_F(KillRounds, EveryJobOnceWhileEightDaemonsAreKilledAtRandom) {
  kill_rounds::Options o;
  o.daemons = 8;
  o.jobs = 32;
  o.numbers_per_job = 8;
  o.rounds = 8;
  const kill_rounds::Figures f = kill_rounds::run(GW_BINARY_DIR, o);
  ASSERT_EQ(f.error, "");
  std::printf("%s\n", kill_rounds::figures_line(f).c_str());
  ::testing::Test::RecordProperty("seed", std::to_string(f.seed));
  EXPECT_EQ(f.kills_with_job_queued, 8);
  EXPECT_GE(f.handed_again, 8) << "the jobs queued at the first round's kills are handed again";
  EXPECT_EQ(f.numbers_lost, 0);
  // A number in hand at two kills in a row goes three times: each kill may
  // repeat one number, nothing else is sent again.
  EXPECT_EQ(f.extra_beyond_kills, 0) << "only the number in hand at a kill may go again";
  EXPECT_EQ(f.numbers_sent + f.numbers_twice + f.numbers_more, f.numbers);
  EXPECT_EQ(f.jobs_lost, 0);
  EXPECT_EQ(f.jobs_ended, f.jobs);
  EXPECT_EQ(f.jobs_failed, 0);
  EXPECT_EQ(f.api_reports_missing, 0);
  // A kill between a job's report and the daemon's list update makes the
  // restarted daemon report the job again; that is all a kill may repeat.
  EXPECT_LE(f.results_twice, f.kills);
  EXPECT_LE(f.api_reports_twice, f.kills);
}

}  // namespace
