// Bounded resources: a flood of job paths cannot grow the queue or the
// unfinished-jobs list beyond max_queued_jobs, a list that cannot be
// written keeps its old content, and a list grown beyond what the daemon
// reads back is taken up to its last whole line.
#include "tests/unit/mdmrelay/daemon_cases.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace {

using namespace daemon_cases;
using mdmrelay::max_queued_jobs;

int lines_of(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

int count_prefix(const Lines& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

// A daemon whose SIM went away: every accepted job waits in the queue.
class SimAwayHoldsTheQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    rig_.start();
    rig_.d().setup().handle_wind_indication("\r\n+WIND: 0\r\n");
    job_ = rig_.job("a", 0, "Hi", {"+1"});
  }
  void fill() {
    for (std::size_t i = 0; i < max_queued_jobs; ++i) rig_.command(job_);
  }
  Rig rig_;
  std::string job_;
};

TEST_F(SimAwayHoldsTheQueue, JobsBeyondTheLimitAreRefusedAndReported) {
  fill();
  ASSERT_EQ(rig_.d().jobs().jobs_held(), max_queued_jobs);
  const std::string api = "api " + rig_.job("job-77-1", 0, "Ho", {"+2"});
  rig_.host.ld.clear();
  for (int i = 0; i < 20; ++i) rig_.command(job_);
  rig_.command(api);
  // Neither the queue nor the list grew; each refusal is said and reported.
  EXPECT_EQ(rig_.d().jobs().jobs_held(), max_queued_jobs);
  EXPECT_EQ(lines_of(rig_.read("/var/run/unfinished_jobs.0")), static_cast<int>(max_queued_jobs));
  EXPECT_EQ(std::count(rig_.host.ld.begin(), rig_.host.ld.end(), "Msg_Modem:0:0:0\n"), 20);
  EXPECT_EQ(rig_.host.ld.back(), "Msg_Modem:0:0:77\n");
  EXPECT_EQ(rig_.host.reports, Lines{"SMSGapi 77 4"});
  EXPECT_TRUE(has(rig_.host.info, "faillog: [FAILED TO] : " + api +
                                      " : [MSG] : Job refused: the daemon holds 512 "
                                      "jobs already."));
  EXPECT_EQ(count_prefix(rig_.host.info, "faillog: [FAILED TO] : " + job_ + " : [MSG] : Job refused"), 20);
  EXPECT_TRUE(std::filesystem::exists(rig_.path("/var/spool/sms/job-77-1")));

  // A job that ends makes room for the next one.
  rig_.d().setup().handle_wind_indication("\r\n+WIND: 4\r\n");
  rig_.pass();  // the number
  rig_.pass();  // the end
  rig_.d().setup().handle_wind_indication("\r\n+WIND: 0\r\n");
  EXPECT_EQ(rig_.d().jobs().jobs_held(), max_queued_jobs - 1);
  rig_.command(api);
  EXPECT_EQ(rig_.d().jobs().jobs_held(), max_queued_jobs);
  rig_.command(api);
  EXPECT_EQ(rig_.host.reports, (Lines{"SMSGapi 77 4", "SMSGapi 77 4"}));
}

TEST_F(SimAwayHoldsTheQueue, ReloadTakesNoMoreThanTheLimit) {
  std::string list;
  for (std::size_t i = 0; i < max_queued_jobs + 8; ++i) list += "0 0 -1 " + job_ + "\n";
  rig_.write("/var/run/unfinished_jobs.0", list);
  rig_.modem.sim_ready_after_restart = false;
  rig_.host.ld.clear();
  rig_.restart();
  EXPECT_EQ(rig_.d().jobs().jobs_held(), max_queued_jobs);
  EXPECT_EQ(results(rig_), Lines(8, "Msg_Modem:0:0:0\n"));
  EXPECT_EQ(lines_of(rig_.read("/var/run/unfinished_jobs.0")), static_cast<int>(max_queued_jobs));
}

TEST_F(SimAwayHoldsTheQueue, ListBeyondWhatIsReadBackEndsWithItsLastWholeLine) {
  // Longer than settings_file_max: lines cut there would name other files.
  std::string list;
  while (list.size() <= mdmrelay::settings_file_max + 100) list += "0 0 -1 " + job_ + "\n";
  rig_.write("/var/run/unfinished_jobs.0", list);
  rig_.modem.sim_ready_after_restart = false;
  rig_.host.ld.clear();
  rig_.restart();
  EXPECT_EQ(rig_.d().jobs().jobs_held(), max_queued_jobs);
  EXPECT_TRUE(has(rig_.host.warnings, "the unfinished-jobs list " + rig_.path("/var/run/unfinished_jobs.0") +
                                          " is longer than 65536 bytes; read up to there"));
  const std::size_t whole = mdmrelay::settings_file_max / (job_.size() + 8);
  EXPECT_EQ(results(rig_).size(), whole - max_queued_jobs);
  for (const auto& l : rig_.host.info)
    if (l.rfind("faillog: ", 0) == 0) {
      EXPECT_NE(l.find(job_ + " : [MSG] : Job refused: the daemon holds"), std::string::npos) << l;
    }
}

// The list's temporary file cannot be made: as on a full file system, the
// list cannot be replaced.
class ListCannotBeWritten : public ::testing::Test {
 protected:
  void block() { std::filesystem::create_directories(rig_.path("/var/run/.unfinished_jobs.0.tmp")); }
  void unblock() { std::filesystem::remove(rig_.path("/var/run/.unfinished_jobs.0.tmp")); }
  Rig rig_;
};

TEST_F(ListCannotBeWritten, OldListStaysJobsAreServedAndTheLogSaysSoOnce) {
  rig_.start();
  rig_.d().setup().handle_wind_indication("\r\n+WIND: 0\r\n");
  const std::string a = rig_.job("a", 0, "Hi", {"+1", "+2", "+3"});
  const std::string b = rig_.job("b", 0, "Ho", {"+4"});
  rig_.command(a);
  const std::string before = rig_.read("/var/run/unfinished_jobs.0");
  block();
  rig_.command(b);
  rig_.d().setup().handle_wind_indication("\r\n+WIND: 4\r\n");
  rig_.pass();
  rig_.pass();
  EXPECT_EQ(rig_.read("/var/run/unfinished_jobs.0"), before);
  int said = 0;
  for (const auto& w : rig_.host.warnings) said += w.find("cannot be written") != std::string::npos;
  EXPECT_EQ(said, 1);
  unblock();
  rig_.pass();
  EXPECT_TRUE(has(rig_.host.warnings,
                  "the unfinished-jobs list " + rig_.path("/var/run/unfinished_jobs.0") + " is written again"));
  EXPECT_EQ(rig_.read("/var/run/unfinished_jobs.0"),
            std::to_string(12 + 2 + 3 * 50) + " 3 -1 " + a + "\n0 0 -1 " + b + "\n");
  rig_.drain();
  for (const char* n : {"AT+CMGS=+1", "AT+CMGS=+2", "AT+CMGS=+3", "AT+CMGS=+4"}) EXPECT_EQ(rig_.modem.count(n), 1) << n;
  EXPECT_EQ(results(rig_), (Lines{"Msg_Modem:0:1:0\n", "Msg_Modem:0:1:0\n"}));
  EXPECT_FALSE(std::filesystem::exists(rig_.path("/var/run/unfinished_jobs.0")));
}

}  // namespace
