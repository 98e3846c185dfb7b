/*
 * Tests the load distributor's logic without processes or sockets: text goes in as the daemons and
 * the SMS server would send it, and the hand-outs and counters are compared. Daemon lines change a
 * modem's state, requests fill the queue, and hand_out then pairs waiting jobs with free modems,
 * so a test has to call it after an input to see the effect. A job stays outstanding from its
 * hand-out until a result names it, which is what the restart tests build on. The remaining tests
 * cover the text forms around that core: pid records, listed jobs, link datagrams and the slaves'
 * statistics.
 */
#include "bench/stand-ins/load-distributor/modem_state.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/byte_order.h"
#include "bench/stand-ins/load-distributor/daemon_files.h"
#include "bench/stand-ins/load-distributor/distributor.h"
#include "bench/stand-ins/load-distributor/job_link.h"

#include <gtest/gtest.h>
#include <cstring>
#include <tuple>

namespace {

using load_distributor::ModemState;

// The lines go one after another into the same modem table, so the checks below see the sum of
// them. Refused are indexes past 7, results outside -1 to 1, job ids beyond 32 bits and lines with
// missing or extra text.
TEST(ModemState, TheDaemonsLinesKeepEachModemsStateAndResults) {
  load_distributor::Modems m{};
  struct Case {
    const char* line;
    bool applied;
  } cases[] = {
      // clang-format off
      {"free:0\n", true},  {"busy:2\n", true},          {"Msg_Modem:2:1:77\n", true},
      {"Msg_Modem:0:-1:5", true}, {"free:1\n", true}, {"busy:1\n", true}, {"Msg_Modem:1:1:4294967295\n", true},
      {"free:8\n", false}, {"free:\n", false},          {"free:1x\n", false},
      {"Msg_Modem:9:1:1\n", false}, {"Msg_Modem:0:2:1\n", false}, {"Msg_Modem:0:1\n", false},
      {"Msg_Modem:0:1:4294967296\n", false}, {"hello\n", false}, {"", false},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(load_distributor::apply_line(m, c.line), c.applied) << c.line;
  EXPECT_EQ(m[0].state, ModemState::free);
  // From "Msg_Modem:0:-1:5": the middle number is the result, the last one the job.
  EXPECT_EQ(m[0].last_result, -1);
  EXPECT_EQ(m[2].state, ModemState::free);  // a result frees the modem
  EXPECT_EQ(m[2].last_job, 77u);
  // The answer to SIGUSR2 frees the modem and is no job's result.
  EXPECT_EQ(m[1].state, ModemState::free);
  // 4294967295, the largest 32-bit number, stands in the job's place here, so no result is
  // recorded although the modem is freed.
  EXPECT_FALSE(m[1].has_result);
  // Columns: index, state, number of results, last job, last result, with dashes where there was
  // none. Modems that never said anything have no line.
  EXPECT_EQ(load_distributor::state_text(m), "0 free 1 5 -1\n1 free 0 - -\n2 free 1 77 1\n");
  load_distributor::apply_line(m, "busy:1\n");
  EXPECT_EQ(load_distributor::state_text(m), "0 free 1 5 -1\n1 busy 0 - -\n2 free 1 77 1\n");
}

// A run of the distributor: each step is an SMS server datagram ("job ID
// MODEM PRIORITY COMMAND", "cancel") or a daemon's line, then a hand-out;
// the jobs that went ("ID>INDEX ...") and the job statistics' six lines
// (joined by blanks) after it.
struct Step {
  // Tried as a server's datagram first and as a daemon's line if that does not parse.
  std::string input;
  const char* handed;
  // These are the counters after the hand-out, so a job that goes at once never shows as queued.
  const char* stats;
};

// Feeds one input and then runs one hand-out, also after a cancel, which shows that a cancelled
// job does not go after all. An input that is neither a request nor a valid daemon line fails the
// test.
std::string run_step(load_distributor::Distributor& d, const std::string& input) {
  if (const auto r = load_distributor::parse_link_request(input)) {
    if (r->kind == load_distributor::RequestKind::cancel) {
      d.cancel_queued();
    } else {
      EXPECT_EQ(d.queue(r->job), load_distributor::QueueOutcome::queued) << input;
    }
  } else {
    EXPECT_TRUE(d.take_line(input)) << input;
  }
  std::string handed;
  for (const auto& h : d.hand_out()) {
    handed += (handed.empty() ? "" : " ") + std::to_string(h.id) + ">" + std::to_string(h.index);
    // The command must reach the modem exactly as it was queued. This ties the steps to job()
    // below, whose commands end in "-1".
    EXPECT_EQ(h.command, "api /var/spool/sms/job-" + std::to_string(h.id) + "-1") << input;
  }
  return handed;
}

// The statistics text ends with a line break, which becomes a blank and is cut off again, so the
// expected strings need no trailing blank.
std::string stats_line(const load_distributor::Distributor& d) {
  std::string s = load_distributor::job_stats_text(d.counts());
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s.substr(0, s.size() - 1);
}

// Jobs name modems from 1, with 0 for any modem, while daemon lines and hand-outs count from 0:
// job(1, 2, 3) goes out as "1>1". Priorities are 1 low, 2 normal and 3 high.
std::string job(int id, int modem, int priority) {
  return "job " + std::to_string(id) + " " + std::to_string(modem) + " " + std::to_string(priority) +
         " api /var/spool/sms/job-" + std::to_string(id) + "-1";
}

// Each run starts with a fresh distributor, so job ids can start at 1 again; within a run the
// steps build on each other and their order matters.
void run_steps(const char* name, const std::vector<Step>& steps) {
  load_distributor::Distributor d;
  for (const auto& step : steps) {
    EXPECT_EQ(run_step(d, step.input), step.handed) << name << ": after " << step.input;
    EXPECT_EQ(stats_line(d), step.stats) << name << ": after " << step.input;
  }
}

TEST(Distributor, HandsJobsToFreeModemsByPriorityAndInTurn) {
  // Lines: total, low, normal, high, distributed, dispatched.
  run_steps("any modem, in turn", {{"free:0\n", "", "0 0 0 0 0 0"},
                                   {"free:2\n", "", "0 0 0 0 0 0"},
                                   {job(1, 0, 2), "1>0", "1 0 0 0 0 1"},
                                   {"Msg_Modem:0:1:1\n", "", "0 0 0 0 0 1"},
                                   {job(2, 0, 2), "2>2", "1 0 0 0 0 2"},  // modem 0 is free too, but it is 2's turn
                                   {"Msg_Modem:2:1:2\n", "", "0 0 0 0 0 2"},
                                   {job(3, 0, 2), "3>0", "1 0 0 0 0 3"},  // the turn wraps past the silent modems
                                   {job(4, 0, 2), "4>2", "2 0 0 0 0 4"}});
  // A failed result frees the modem just as a good one does: "Msg_Modem:0:0:1" lets job 2 go. The
  // total counts queued and outstanding jobs together, while the last number, the jobs dispatched,
  // keeps growing.
  run_steps("a second job waits for the only modem's result",
            {{job(1, 0, 2), "", "1 0 1 0 0 0"},  // no modem said free yet
             {"free:0\n", "1>0", "1 0 0 0 0 1"},
             {job(2, 0, 2), "", "2 0 1 0 0 1"},
             {"Msg_Modem:0:0:1\n", "2>0", "1 0 0 0 0 2"},
             {"Msg_Modem:0:1:2\n", "", "0 0 0 0 0 2"}});
  // Jobs 2 and 4 are both high and go in the order they came, then normal job 3, then low job 1,
  // although job 1 was queued first.
  run_steps("high first, first in first out within a priority", {{job(1, 0, 1), "", "1 1 0 0 0 0"},
                                                                 {job(2, 0, 3), "", "2 1 0 1 0 0"},
                                                                 {job(3, 0, 2), "", "3 1 1 1 0 0"},
                                                                 {job(4, 0, 3), "", "4 1 1 2 0 0"},
                                                                 {"free:0\n", "2>0", "4 1 1 1 0 1"},
                                                                 {"Msg_Modem:0:1:2\n", "4>0", "3 1 1 0 0 2"},
                                                                 {"Msg_Modem:0:1:4\n", "3>0", "2 1 0 0 0 3"},
                                                                 {"Msg_Modem:0:1:3\n", "1>0", "1 0 0 0 0 4"}});
  // Job 2 is high but bound to the busy modem 2, index 1. Low job 3 may use any modem and goes to
  // index 0 past it, so a bound job does not hold up the queue.
  run_steps("a job for one modem waits for it; the jobs behind it go elsewhere",
            {{"free:0\n", "", "0 0 0 0 0 0"},
             {"free:1\n", "", "0 0 0 0 0 0"},
             {job(1, 2, 3), "1>1", "1 0 0 0 0 1"},
             {job(2, 2, 3), "", "2 0 0 1 0 1"},
             {job(3, 0, 1), "3>0", "3 0 0 1 0 2"},
             {job(4, 5, 3), "", "4 0 0 2 0 2"},  // modem 5 never said free
             {"Msg_Modem:1:1:1\n", "2>1", "3 0 0 1 0 3"}});
  // Freeing a modem and ending a job are separate things. After the second 4294967295 both job 1
  // and job 2 are outstanding, total 2, and a job leaves the total when a result names its own id.
  run_steps("busy, the SIGUSR2 answer and results of jobs it did not hand out",
            {{"free:0\n", "", "0 0 0 0 0 0"},
             {"busy:0\n", "", "0 0 0 0 0 0"},
             {job(1, 1, 2), "", "1 0 1 0 0 0"},
             {"Msg_Modem:0:1:4294967295\n", "1>0", "1 0 0 0 0 1"},
             {job(2, 1, 2), "", "2 0 1 0 0 1"},
             // Job 1 set aside: the modem is free, job 1 still outstanding.
             {"Msg_Modem:0:1:4294967295\n", "2>0", "2 0 0 0 0 2"},
             {job(3, 1, 2), "", "3 0 1 0 0 2"},
             {"Msg_Modem:0:1:99\n", "3>0", "3 0 0 0 0 3"},  // frees, ends nothing
             {"Msg_Modem:0:1:1\n", "", "2 0 0 0 0 3"},
             {"Msg_Modem:0:1:2\n", "", "1 0 0 0 0 3"},
             {"Msg_Modem:0:1:3\n", "", "0 0 0 0 0 3"}});
  // The first cancel takes the total from 3 to 1: jobs 2 and 3 leave the queue, and job 1 stays
  // until its modem reports. A cancel with nothing queued changes nothing.
  run_steps("cancel drops the queued jobs, not those handed out", {{"free:0\n", "", "0 0 0 0 0 0"},
                                                                   {job(1, 0, 2), "1>0", "1 0 0 0 0 1"},
                                                                   {job(2, 0, 1), "", "2 1 0 0 0 1"},
                                                                   {job(3, 1, 3), "", "3 1 0 1 0 1"},
                                                                   {"cancel", "", "1 0 0 0 0 1"},
                                                                   {"Msg_Modem:0:1:1\n", "", "0 0 0 0 0 1"},
                                                                   {"cancel", "", "0 0 0 0 0 1"}});
}

TEST(Distributor, AFailedHandOutFreesTheModemAndAFullQueueRefuses) {
  load_distributor::Distributor d;
  ASSERT_TRUE(d.take_line("free:3\n"));
  // Modem 4 in the job is index 3, the one that said free.
  ASSERT_EQ(d.queue({7, 4, load_distributor::Priority::normal, "api /x"}), load_distributor::QueueOutcome::queued);
  const auto out = d.hand_out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].index, 3);
  // Undoes the hand-out: the modem is free again and even the dispatched count goes back to 0. The
  // job is not queued again, as the empty cancel below shows.
  d.hand_out_failed(out[0]);
  EXPECT_EQ(d.modems()[3].state, ModemState::free);
  EXPECT_EQ(stats_line(d), "0 0 0 0 0 0");
  EXPECT_EQ(d.cancel_queued(), std::vector<std::uint32_t>{});

  // Fills the queue to exactly its limit. No hand-out runs in between, so nothing leaves it.
  for (std::uint32_t i = 0; i < load_distributor::max_queued_jobs; ++i)
    ASSERT_EQ(d.queue({i, 1, load_distributor::Priority::low, "x"}), load_distributor::QueueOutcome::queued);
  // High priority does not get a job past a full queue.
  EXPECT_EQ(d.queue({9999, 1, load_distributor::Priority::high, "x"}), load_distributor::QueueOutcome::full);
  // Returns the ids of the dropped jobs, one for each place filled, and makes room for the next
  // job.
  const auto ids = d.cancel_queued();
  EXPECT_EQ(ids.size(), load_distributor::max_queued_jobs);
  EXPECT_EQ(d.queue({9999, 1, load_distributor::Priority::high, "x"}), load_distributor::QueueOutcome::queued);
}

// A daemon said free as process 100 and took jobs; process 200 says free.
// The distributor hands 200 again the jobs that 100 neither reported nor
// listed; a listed job (one per listed line, so a job listed once but
// handed twice goes again once) the daemon resumes itself.
TEST(Distributor, ARestartedDaemonIsHandedAgainWhatItNeitherReportedNorListed) {
  using load_distributor::Distributor;
  using load_distributor::Priority;
  // Writes hand-outs as "ID>INDEX", in the order they were returned.
  auto handed_ids = [](const std::vector<load_distributor::Handout>& hs) {
    std::string out;
    for (const auto& h : hs) out += (out.empty() ? "" : " ") + std::to_string(h.id) + ">" + std::to_string(h.index);
    return out;
  };
  Distributor d;
  ASSERT_TRUE(d.take_line("free:1\n"));
  // The free line carries no process id, so the distributor is told the id in a second call, after
  // the line. It answers true when a different process has taken over a modem with jobs
  // outstanding.
  EXPECT_FALSE(d.daemon_said_free(1, 100)) << "a first start is no restart";
  for (std::uint32_t id : {1u, 2u, 3u, 4u})
    ASSERT_EQ(d.queue({id, 2, Priority::normal, "api /var/spool/sms/job-" + std::to_string(id) + "-2"}),
              load_distributor::QueueOutcome::queued);
  // One job goes at a time, since the modem counts as busy until its next line. Job 1 ends with a
  // result; 2 and 3 are set aside and 4 is in hand, so three jobs are outstanding afterwards.
  EXPECT_EQ(handed_ids(d.hand_out()), "1>1");
  ASSERT_TRUE(d.take_line("Msg_Modem:1:1:1\n"));  // job 1 ended
  EXPECT_EQ(handed_ids(d.hand_out()), "2>1");
  ASSERT_TRUE(d.take_line("Msg_Modem:1:1:4294967295\n"));  // 2 set aside
  EXPECT_EQ(handed_ids(d.hand_out()), "3>1");
  ASSERT_TRUE(d.take_line("Msg_Modem:1:1:4294967295\n"));
  EXPECT_EQ(handed_ids(d.hand_out()), "4>1");

  // The same process saying free again (or a pid record that names none)
  // is no restart.
  ASSERT_TRUE(d.take_line("free:1\n"));
  EXPECT_FALSE(d.daemon_said_free(1, 100));
  // Process id 0 means that none is known, and it must not pass for a new process.
  EXPECT_FALSE(d.daemon_said_free(1, 0));
  ASSERT_TRUE(d.take_line("busy:1\n"));

  // Process 200: its list holds job 3; 2 and 4 went with process 100.
  ASSERT_TRUE(d.take_line("free:1\n"));
  // True, because process 100 left jobs 2, 3 and 4 without a result. From here until
  // resume_after_restart the modem gets no new work.
  ASSERT_TRUE(d.daemon_said_free(1, 200));
  EXPECT_EQ(d.modems()[1].state, ModemState::busy) << "nothing new until the restart is resolved";
  // High priority and open to any modem, so it would go at once if the free line still counted.
  ASSERT_EQ(d.queue({5, 0, Priority::high, "api /var/spool/sms/job-5-2"}), load_distributor::QueueOutcome::queued);
  EXPECT_EQ(handed_ids(d.hand_out()), "");
  // Matched by command text. Job 3 is listed and left to the daemon, the listed job 9 matches
  // nothing outstanding, and jobs 2 and 4 come back in the order they were first handed out.
  const auto again = d.resume_after_restart(1, {"api /var/spool/sms/job-3-2", "api /var/spool/sms/job-9-2"});
  EXPECT_EQ(handed_ids(again), "2>1 4>1");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].command, "api /var/spool/sms/job-4-2");
  EXPECT_EQ(d.modems()[1].state, ModemState::busy) << "three jobs are outstanding";
  // Total 4 is jobs 2, 3 and 4 outstanding plus job 5 queued as high. The dispatched count stays
  // at 4: handing a job out again does not count twice.
  EXPECT_EQ(stats_line(d), "4 0 0 1 0 4");
  // They belong to process 200 now: its free again hands nothing twice.
  EXPECT_FALSE(d.daemon_said_free(1, 200));
  // Job 3 must report too, although it was not handed again: it stayed outstanding while the
  // daemon resumed it by itself.
  for (const char* end : {"Msg_Modem:1:1:2\n", "Msg_Modem:1:1:3\n", "Msg_Modem:1:1:4\n"}) ASSERT_TRUE(d.take_line(end));
  EXPECT_EQ(handed_ids(d.hand_out()), "5>1");
  // A restart with nothing listed hands every outstanding job again; one
  // with nothing outstanding frees the modem.
  ASSERT_TRUE(d.take_line("free:1\n"));
  ASSERT_TRUE(d.daemon_said_free(1, 300));
  // With an empty list nothing is known to be resumed, so the outstanding job 5 goes again.
  EXPECT_EQ(handed_ids(d.resume_after_restart(1, {})), "5>1");
  ASSERT_TRUE(d.take_line("Msg_Modem:1:1:5\n"));
  ASSERT_TRUE(d.take_line("free:1\n"));
  // A new process, but job 5 has ended and nothing is outstanding. There is nothing to resume, so
  // the modem is free at once and resume_after_restart is not needed.
  EXPECT_FALSE(d.daemon_said_free(1, 400));
  EXPECT_EQ(d.modems()[1].state, ModemState::free);

  // A modem whose daemon is gone takes nothing until its next process says
  // free.
  ASSERT_EQ(d.queue({6, 2, Priority::normal, "api /x"}), load_distributor::QueueOutcome::queued);
  // The modem was free with job 6 waiting. Marking its daemon as gone keeps the job in the queue
  // instead of sending it to a port where nobody listens.
  d.daemon_gone(1);
  EXPECT_EQ(handed_ids(d.hand_out()), "");
  ASSERT_TRUE(d.take_line("free:1\n"));
  EXPECT_FALSE(d.daemon_said_free(1, 500));
  EXPECT_EQ(handed_ids(d.hand_out()), "6>1");
}

TEST(DaemonFiles, PidRecordsAndListedJobs) {
  // Two records in the daemons' own form: device path, 16-bit pid in the
  // programs' order, two zero bytes.
  std::string pid_file(2 * bench::pid_record_size, '\0');
  const std::uint16_t pid = 31234;
  // Skips the first record and the second one's device path. The first record keeps its zero bytes
  // and so reads as process id 0, meaning none.
  bench::put_int(pid_file, bench::pid_record_size + bench::pid_record_device_size, pid);
  EXPECT_EQ(load_distributor::pid_of_record(pid_file, 1), 31234u);
  EXPECT_EQ(load_distributor::pid_of_record(pid_file, 0), 0u);
  EXPECT_EQ(load_distributor::pid_of_record(pid_file, 2), 0u) << "no such record";
  // Cut to 37 bytes, the second record is incomplete and must not be read past its end.
  EXPECT_EQ(load_distributor::pid_of_record(pid_file.substr(0, 37), 1), 0u) << "a short record";

  // The job's text is what follows the three numbers, blanks included, and a line of another form
  // is skipped. A last line without its line break is left out, since the text may be incomplete:
  // job-9-1 could be the start of job-9-12.
  EXPECT_EQ(load_distributor::listed_job_texts("0 0 -1 api /var/spool/sms/job-7-3\n"
                                               "512 4 1 api /var/spool/sms/job-8-9\n"
                                               "0 0 -1 /var/spool/sms/plain with blanks\n"
                                               "no job\n"
                                               "0 0 -1 api /var/spool/sms/job-9-1"),  // cut short
            (std::vector<std::string>{"api /var/spool/sms/job-7-3", "api /var/spool/sms/job-8-9",
                                      "/var/spool/sms/plain with blanks"}));
  EXPECT_TRUE(load_distributor::listed_job_texts("").empty());
  EXPECT_EQ(load_distributor::unfinished_jobs_path(7), "/var/run/unfinished_jobs.7");
}

// Fields are separated by exactly one blank, and a request must match from start to end: a doubled
// blank, a sign before the id or words after "cancel" make it invalid.
TEST(JobLink, RequestsAndReportsAreReadStrictly) {
  struct Case {
    const char* datagram;
    bool valid;
  } requests[] = {
      // clang-format off
      {"job 12 0 2 api /var/spool/sms/job-12-3", true},
      {"job 1 8 3 message 1^|^+491^|^0^|^5^|^a b c", true},
      {"cancel", true},
      {"job 1 9 2 api /x", false},           // no modem 9
      {"job 1 1 0 api /x", false},           // priority 1 to 3
      {"job 1 1 4 api /x", false},
      {"job 1 1 2 ", false},                 // no command
      {"job 1 1 2", false},
      {"job 4294967295 1 2 api /x", false},  // the daemons' SIGUSR2 answer's id
      {"job 4294967296 1 2 api /x", false},
      {"job -1 1 2 api /x", false},
      {"job  1 1 2 api /x", false},
      {"cancel all", false},
      {"", false},
      // clang-format on
  };
  for (const auto& c : requests)
    EXPECT_EQ(load_distributor::parse_link_request(c.datagram).has_value(), c.valid) << c.datagram;
  const auto j = load_distributor::parse_link_request("job 12 0 2 api /var/spool/sms/job-12-3");
  ASSERT_TRUE(j);
  // job_datagram is the reverse of the parser, so the two must change together.
  EXPECT_EQ(load_distributor::job_datagram(j->job), "job 12 0 2 api /var/spool/sms/job-12-3");
  // The command is the rest of the datagram after the priority, so its own blanks survive.
  EXPECT_EQ(load_distributor::parse_link_request("job 1 8 1 message x y")->job.command, "message x y");
  EXPECT_EQ(load_distributor::parse_link_request("job 1 8 1 message x y")->job.priority,
            load_distributor::Priority::low);

  // Written and read back by the pair of functions the two ends of the link use. Modem 8 is the
  // highest number accepted; 9 is refused below.
  const auto taken = load_distributor::parse_link_report(load_distributor::taken_report(5, 8));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->kind, load_distributor::ReportKind::taken);
  EXPECT_EQ(taken->id, 5u);
  EXPECT_EQ(taken->modem, 8);
  const auto failed = load_distributor::parse_link_report(load_distributor::failed_report(6));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->kind, load_distributor::ReportKind::failed);
  // A direct message's result, as the daemon gave it.
  using load_distributor::DirectOutcome;
  // A daemon's result 1 means sent, 0 failed and -1 waiting. The same text is checked in both
  // directions, as written and as read.
  for (const auto& [result, text, outcome] : {std::tuple{1, "LDdone 7 3 sent", DirectOutcome::sent},
                                              std::tuple{0, "LDdone 7 3 failed", DirectOutcome::failed},
                                              std::tuple{-1, "LDdone 7 3 waiting", DirectOutcome::waiting}}) {
    EXPECT_EQ(load_distributor::done_report(7, 3, result), text);
    const auto done = load_distributor::parse_link_report(text);
    ASSERT_TRUE(done) << text;
    EXPECT_EQ(done->kind, load_distributor::ReportKind::done);
    EXPECT_EQ(done->id, 7u);
    EXPECT_EQ(done->modem, 3);
    EXPECT_EQ(done->outcome, outcome);
  }
  // The command's first word decides: "message" carries a single text itself, "api" names a job
  // file.
  EXPECT_TRUE(load_distributor::is_direct_message("message 1^|^+491^|^0^|^1^|^A"));
  EXPECT_FALSE(load_distributor::is_direct_message("api /var/spool/sms/job-1-2"));
  // Reports need a real modem from 1 to 8. Unlike in a request, 0 for any modem is refused, as are
  // trailing blanks, unknown outcomes and reports of another kind such as SMSGapi.
  for (const char* bad : {"LDtaken 5 0", "LDtaken 5 9", "LDtaken 5", "LDtaken 5 1 ", "LDfailed", "LDfailed 6x",
                          "SMSGapi 5 0", "LDdone 5 9 sent", "LDdone 5 2 maybe", "LDdone 5 2", "LDdone 5 2 sent "})
    EXPECT_FALSE(load_distributor::parse_link_report(bad)) << bad;
}

// A slave is listed whether enabled or disabled, and the master is not. In the second case slave3
// appears twice but gets one line, slave4 counts with nothing but its name, and slave5 and slave10
// are left out.
TEST(JobStats, TheSlavesOfTheLoadBalancingSettings) {
  struct Case {
    const char* lb_conf;
    const char* stats;
  } cases[] = {
      // clang-format off
      {"master enable admin - 192.168.1.1 9000\nslave1 disable - - 0.0.0.0 9000\n"
       "slave2 enable u p 10.0.0.2 9000\n",
       "slave1 0 0\nslave2 0 0\n"},
      {"slave3 enable u p 10.0.0.3 9000\nslave3 disable - - 0.0.0.0 9000\nslave5 enable u p 1.1.1.1 1\n"
       "slave10 enable u p 1.1.1.1 1\nslave4\n",
       "slave3 0 0\nslave4 0 0\n"},
      {"", ""},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(load_distributor::slave_stats_text(c.lb_conf), c.stats) << c.lb_conf;
}

}  // namespace
