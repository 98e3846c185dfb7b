// Faults in the middle of the work, against the simulated modem: silence,
// ERROR storms, the SIM lost and back, split and garbage replies, an
// indication without service-centre address, kill -9 of one and of several
// daemons (repeated), eight daemons on the shared lists at once, and a full
// file system for the statistics file and the job lists.
//
// After each, nothing is lost: every number of every job was sent (or, where
// the modem refused it three times, logged under faillog and counted in the
// job's result), none twice except the one in hand when a daemon was
// killed, and the daemon still serves. Each scenario prints its figures as
// one "fault figures:" line.
#include "tests/daemon/mdmrelay/scenario.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>

namespace scenario {
namespace {

std::vector<std::string> numbers(const std::string& prefix, int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(prefix + std::to_string(100 + i));
  return out;
}

// How the numbers of jobs fared: sent as often as the message has parts,
// failed for good (a faillog line), lost (neither) or sent more often.
struct Account {
  int numbers = 0;
  int sent = 0;
  int failed = 0;
  int lost = 0;
  int twice = 0;  // sent once more than its parts
  int more = 0;   // sent more often still
};

Account account(ApplianceBench& bench, int index, const std::vector<std::string>& nums, int parts = 1) {
  std::map<std::string, int> sends;
  if (auto sent = bench.sim(index).sent())
    for (const auto& s : *sent)
      if (s.outcome == "sent") ++sends[s.number];
  std::set<std::string> failed;
  for (const auto& l : info_lines(bench, index)) {
    const std::string prefix = "faillog: [FAILED TO] : ";
    if (l.rfind(prefix, 0) != 0) continue;
    failed.insert(l.substr(prefix.size(), l.find(" : [MSG]") - prefix.size()));
  }
  Account a;
  for (const auto& n : nums) {
    ++a.numbers;
    const int c = sends.count(n) ? sends.at(n) : 0;
    if (c >= parts && c < 2 * parts) ++a.sent;
    if (c < parts) ++(failed.count(n) ? a.failed : a.lost);
    if (c >= 2 * parts && c < 3 * parts) ++a.twice;
    if (c >= 3 * parts) ++a.more;
  }
  return a;
}

Account operator+(Account a, const Account& b) {
  a.numbers += b.numbers;
  a.sent += b.sent;
  a.failed += b.failed;
  a.lost += b.lost;
  a.twice += b.twice;
  a.more += b.more;
  return a;
}

void figures(const std::string& fault, int faults, const Account& a) {
  std::printf("fault figures: %s: faults %d, numbers %d, sent %d, failed and logged %d, lost %d, sent twice %d\n",
              fault.c_str(), faults, a.numbers, a.sent, a.failed, a.lost, a.twice + a.more);
  ::testing::Test::RecordProperty("faults", faults);
  ::testing::Test::RecordProperty("lost", a.lost);
}

int resets(ApplianceBench& bench, int index) {
  return static_cast<int>(count_of(command_lines(bench, index), "AT+CFUN=0"));
}

class Faults : public DaemonTest {
 protected:
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o;
    o.modems = 3;
    o.model = "GW4-MDM";
    return o;
  }
  // The daemon started as usual. The complete exchange sends a number in a
  // few milliseconds; its modem's replies take a little while (well within
  // the daemon's scaled waits), so that a fault set after the first sends
  // still lands in the middle of the job.
  void start_paced(int index = 0) {
    start_ready(index);
    if (exchange() == mdmrelay::Exchange::complete) {
      ASSERT_TRUE(bench().sim(index).fault_slow(15ms));
    }
  }
  // A direct message goes through: the daemon still serves.
  void expect_still_serving(int index, std::uint32_t id) {
    ASSERT_TRUE(bench().send_command(index, ApplianceBench::direct_message(id, "+4970", 0, "still here")));
    EXPECT_TRUE(
        bench().wait_for_ld_line("Msg_Modem:" + std::to_string(index) + ":1:" + std::to_string(id) + "\n", 1, 20s))
        << "daemon " << index << " no longer serves";
    EXPECT_TRUE(bench().daemon_running(index));
  }
  // Every one of the lines reached the load distributor within timeout.
  bool all_reported(const std::vector<std::string>& lines, std::chrono::milliseconds timeout) {
    const bool all = ApplianceBench::wait_until(
        [&] {
          const auto ld = bench().ld_texts();
          for (const auto& l : lines)
            if (std::find(ld.begin(), ld.end(), l) == ld.end()) return false;
          return true;
        },
        timeout, 50ms);
    if (!all) {
      const auto ld = bench().ld_texts();
      for (const auto& l : lines)
        if (std::find(ld.begin(), ld.end(), l) == ld.end()) ADD_FAILURE() << "never reported: " << l;
    }
    return all;
  }
  std::string api_job(int id, const std::string& text, const std::vector<std::string>& nums, int encoding = 0) {
    return "api " + bench().write_job("job-" + std::to_string(id) + "-1", encoding, text, nums);
  }
};

TEST_P(Faults, SilenceInTheMiddleOfASend) {
  start_paced(0);
  const auto nums = numbers("+4911", 8);
  ASSERT_TRUE(bench().send_command(0, api_job(21, "quiet", nums)));
  ASSERT_TRUE(wait_command(0, "AT+CMGS=*", 0, 2));
  ASSERT_TRUE(bench().sim(0).fault_silence(1, "<ctrl-z>"));  // no reply to the text
  ASSERT_TRUE(wait_command(0, "AT+CMGS=*", 0, 5, 20s));
  ASSERT_TRUE(bench().sim(0).fault_silence(1, "AT+CMGS"));  // no prompt
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:21\n", 1, 30s));
  const Account a = account(bench(), 0, nums);
  EXPECT_EQ(a.sent, 8);
  EXPECT_EQ(a.lost, 0);
  EXPECT_EQ(a.twice + a.more, 0);
  EXPECT_TRUE(bench().wait_for_sms_reports(1));
  EXPECT_EQ(bench().sms_reports().at(0).bytes, "SMSGapi 21 0");
  EXPECT_GE(resets(bench(), 0), 3) << "each silence resets the modem";
  expect_still_serving(0, 22);
  figures("silence after the text and after AT+CMGS", 2, a);
}

TEST_P(Faults, ErrorStorm) {
  start_paced(0);
  const auto nums = numbers("+4912", 8);
  ASSERT_TRUE(bench().send_command(0, api_job(31, "storm", nums)));
  ASSERT_TRUE(wait_command(0, "AT+CMGS=*", 0, 2));
  // Every line answered ERROR: sends fail, and so do the resets they ask
  // for, until the storm has passed.
  constexpr int storm = 30;
  ASSERT_TRUE(bench().sim(0).fault_error(storm, ""));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:31\n", 1, 60s));
  const Account a = account(bench(), 0, nums);
  EXPECT_EQ(a.lost, 0);
  EXPECT_EQ(a.sent + a.failed, 8);
  EXPECT_EQ(a.twice + a.more, 0);
  EXPECT_TRUE(bench().wait_for_sms_reports(1));
  EXPECT_EQ(bench().sms_reports().at(0).bytes, a.failed > 0 ? "SMSGapi 31 1" : "SMSGapi 31 0");
  expect_still_serving(0, 32);
  figures("ERROR storm of 30 lines", storm, a);
}

TEST_P(Faults, SimLostAndBackInTheMiddleOfAJob) {
  start_paced(0);
  const auto nums = numbers("+4913", 6);
  // Two parts per number, so that the SIM may go between them.
  ASSERT_TRUE(bench().send_command(0, api_job(41, std::string(200, 's'), nums)));
  ASSERT_TRUE(wait_command(0, "AT+CMGS=*", 0, 3));
  ASSERT_TRUE(bench().sim(0).remove_sim());
  ApplianceBench::wait_until([] { return false; }, 300ms);
  ASSERT_TRUE(bench().sim(0).insert_sim());
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:41\n", 1, 30s));
  const Account a = account(bench(), 0, nums, 2);
  EXPECT_EQ(a.sent, 6);
  EXPECT_EQ(a.lost, 0);
  EXPECT_EQ(a.twice + a.more, 0);
  expect_still_serving(0, 42);
  figures("SIM lost and back between parts", 1, a);
}

TEST_P(Faults, SplitAndGarbageReplies) {
  // The timed exchange reads a reply one settle after it began: the pieces
  // arrive within it at this scale.
  testsupport::DaemonLaunch slower;
  slower.time_scale = 0.03;
  ASSERT_TRUE(bench().start_daemon(0, slower));
  ASSERT_TRUE(wait_command(0, "AT+CSQ", 0, 1, 20s));
  auto& sim = bench().sim(0);
  ASSERT_TRUE(sim.fault_split(16, 1ms));
  constexpr int garbled = 6;
  ASSERT_TRUE(sim.fault_garbage("\xff\x01#*~", garbled));
  const auto nums = numbers("+4914", 6);
  ASSERT_TRUE(bench().send_command(0, bench().write_job("split", 0, "pieces", nums)));
  ASSERT_TRUE(wait_command(0, "AT+CMGS=*", 0, 2, 20s));
  modem_sim::IncomingSms sms;
  sms.sender = "+4401";
  sms.text = "arrives in pieces";
  sms.delivery = modem_sim::Delivery::direct;
  ASSERT_TRUE(sim.inject_sms(sms));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:0\n", 1, 30s));
  ASSERT_TRUE(bench().wait_for_sms_reports(1));
  EXPECT_EQ(bench().sms_reports().size(), 1u);
  EXPECT_EQ(bench().sms_reports().at(0).bytes, "SMSG^|^+4401^|^21/03/05^|^10:11:12^|^arrives in pieces^|^0^|^");
  const Account a = account(bench(), 0, nums);
  EXPECT_EQ(a.sent, 6);
  EXPECT_EQ(a.lost, 0);
  EXPECT_EQ(a.twice + a.more, 0);
  ASSERT_TRUE(sim.clear_faults());
  expect_still_serving(0, 52);
  figures("replies in 16-byte pieces, 6 with garbage before them", garbled + 1, a);
}

TEST_P(Faults, IndicationWithoutServiceCentreInTheMiddleOfAJob) {
  start_paced(0);
  const auto nums = numbers("+4915", 6);
  ASSERT_TRUE(bench().send_command(0, bench().write_job("nosca", 0, "between", nums)));
  ASSERT_TRUE(wait_command(0, "AT+CMGS=*", 0, 2));
  const std::size_t from = mark(0);
  modem_sim::IncomingSms bad;
  bad.sender = "+4402";
  bad.text = "no centre";
  bad.sca_form = modem_sim::ScaForm::absent;
  bad.delivery = modem_sim::Delivery::direct;
  ASSERT_TRUE(bench().sim(0).inject_sms(bad));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:0\n", 1, 30s));
  EXPECT_TRUE(wait_command(0, "AT+CFUN=0", from, 1, 5s)) << "the indication resets the modem";
  const Account a = account(bench(), 0, nums);
  EXPECT_EQ(a.sent, 6);
  EXPECT_EQ(a.lost, 0);
  EXPECT_EQ(a.twice + a.more, 0);
  // SMS after it are reported.
  modem_sim::IncomingSms good;
  good.sender = "+4403";
  good.text = "after";
  ASSERT_TRUE(bench().sim(0).inject_sms(good));
  EXPECT_TRUE(bench().wait_for_syslog("modem", "recvlog: [RECV FROM] : +4403 : [MSG] : after"));
  expect_still_serving(0, 62);
  figures("indication without service-centre address", 1, a);
}

TEST_P(Faults, KillNineOfOneAndOfSeveralDaemonsRepeated) {
  constexpr int daemons = 3;
  constexpr int rounds = 4;
  std::map<int, std::vector<std::string>> nums;
  std::vector<std::string> reports;
  for (int i = 0; i < daemons; ++i) {
    start_paced(i);
  }
  for (int i = 0; i < daemons; ++i) {
    for (int k = 0; k < 2; ++k) {
      const int id = 70 + 10 * i + k;
      const auto job = numbers("+49" + std::to_string(id), 20);
      nums[i].insert(nums[i].end(), job.begin(), job.end());
      ASSERT_TRUE(bench().send_command(i, api_job(id, "kill", job)));
      reports.push_back("Msg_Modem:" + std::to_string(i) + ":1:" + std::to_string(id) + "\n");
    }
  }
  std::map<int, int> kills;
  int killed = 0;
  for (int r = 1; r <= rounds; ++r) {
    // Rounds 1 and 3 kill one daemon, rounds 2 and 4 all of them.
    std::vector<int> victims;
    if (r % 2 == 1) {
      victims.push_back(r % daemons);
    } else {
      for (int i = 0; i < daemons; ++i) victims.push_back(i);
    }
    for (int v : victims) {
      const std::size_t from = mark(v);
      if (!wait_command(v, "<ctrl-z>", from, 2, 5s)) continue;  // its jobs are done
      bench().kill_daemon(v);
      ++kills[v];
      ++killed;
    }
    for (int v : victims) {
      if (!bench().daemon_running(v)) {
        ASSERT_TRUE(bench().start_daemon(v));
      }
    }
  }
  EXPECT_TRUE(all_reported(reports, 60s));
  Account total;
  for (int i = 0; i < daemons; ++i) {
    const Account a = account(bench(), i, nums[i]);
    EXPECT_EQ(a.lost, 0) << "daemon " << i;
    EXPECT_EQ(a.more, 0) << "daemon " << i;
    EXPECT_LE(a.twice, kills[i]) << "daemon " << i << ": only the number in hand at a kill may go twice";
    EXPECT_TRUE(ApplianceBench::wait_for_file_gone("/var/run/unfinished_jobs." + std::to_string(i)));
    total = total + a;
  }
  EXPECT_GE(killed, rounds);
  for (int i = 0; i < daemons; ++i) expect_still_serving(i, 90 + static_cast<std::uint32_t>(i));
  figures("kill -9 of one and of three daemons, 4 rounds", killed, total);
}

class EightDaemons : public Faults {
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o;
    o.modems = 8;
    return o;
  }
};

TEST_P(EightDaemons, AcceptAndFinishJobsAtOnceOnTheSharedLists) {
  constexpr int daemons = 8;
  for (int i = 0; i < daemons; ++i) ASSERT_TRUE(bench().start_daemon(i));
  for (int i = 0; i < daemons; ++i) ASSERT_TRUE(wait_command(i, "AT+CSQ", 0, 1, 30s)) << i;
  std::map<int, std::vector<std::string>> nums;
  std::vector<std::string> reports;
  // Every daemon accepts three jobs at once, and lists and serves them
  // while the others do the same.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < daemons; ++i) {
      const int id = 100 + 10 * i + k;
      const auto job = numbers("+49" + std::to_string(id), 3);
      nums[i].insert(nums[i].end(), job.begin(), job.end());
      ASSERT_TRUE(bench().send_command(i, api_job(id, "eight", job)));
      reports.push_back("Msg_Modem:" + std::to_string(i) + ":1:" + std::to_string(id) + "\n");
    }
  EXPECT_TRUE(all_reported(reports, 60s));
  Account total;
  for (int i = 0; i < daemons; ++i) {
    const Account a = account(bench(), i, nums[i]);
    EXPECT_EQ(a.sent, 9) << "daemon " << i;
    total = total + a;
    EXPECT_TRUE(ApplianceBench::wait_for_file_gone("/var/run/unfinished_jobs." + std::to_string(i))) << i;
  }
  EXPECT_EQ(total.lost, 0);
  EXPECT_EQ(total.twice + total.more, 0);
  EXPECT_TRUE(testsupport::file_exists("/var/run/unfinished_jobs.lock"));
  EXPECT_EQ(bench().sms_reports().size(), reports.size());
  figures("eight daemons, three jobs each at once", 0, total);
}

// /var/run is a small file system of its own, filled in the middle of a job.
class FullFileSystem : public Faults {
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o;
    o.run_fs_kib = 256;
    return o;
  }
};

TEST_P(FullFileSystem, StatisticsAndJobListsKeepTheirOldContent) {
  start_paced(0);
  const auto first = numbers("+4916", 8);
  const auto second = numbers("+4917", 4);
  ASSERT_TRUE(bench().send_command(0, api_job(81, "full", first)));
  ASSERT_TRUE(wait_command(0, "<ctrl-z>", 0, 2));
  ASSERT_TRUE(bench().signal_daemon(0, SIGUSR1));
  ASSERT_TRUE(ApplianceBench::wait_until([&] { return !bench().stats_file(0).empty(); }, 3s));

  const std::string filler = "/var/run/filler";
  ASSERT_EQ(bench().fill_file_system(filler), "");
  ASSERT_TRUE(bench().send_command(0, api_job(82, "full", second)));
  ASSERT_TRUE(bench().signal_daemon(0, SIGUSR1));
  ASSERT_TRUE(bench().wait_for_syslog("modem",
                                      "the unfinished-jobs list /var/run/unfinished_jobs.0 cannot be "
                                      "written (No space left on device)"));
  ASSERT_TRUE(bench().wait_for_syslog("modem",
                                      "the statistics file /var/run/sms_stats_modem0 cannot be written "
                                      "(No space left on device)"));
  // What the last writes before the disk was full left.
  const std::string list_when_full = testsupport::read_file("/var/run/unfinished_jobs.0");
  const std::string stats_when_full = bench().stats_file(0);
  ASSERT_NE(list_when_full, "");
  const std::size_t from = mark(0);
  ASSERT_TRUE(wait_command(0, "<ctrl-z>", from, 3));
  ASSERT_TRUE(bench().signal_daemon(0, SIGUSR1));
  ApplianceBench::wait_until([] { return false; }, 200ms);
  // While full, the old files stay whole.
  EXPECT_EQ(testsupport::read_file("/var/run/unfinished_jobs.0"), list_when_full);
  EXPECT_EQ(bench().stats_file(0), stats_when_full);
  EXPECT_NE(stats_when_full.find("sim_status="), std::string::npos);

  ApplianceBench::free_filler(filler);
  EXPECT_TRUE(bench().wait_for_syslog("modem", "the unfinished-jobs list /var/run/unfinished_jobs.0 is written again"));
  ASSERT_TRUE(bench().signal_daemon(0, SIGUSR1));
  EXPECT_TRUE(bench().wait_for_syslog("modem", "the statistics file /var/run/sms_stats_modem0 is written again"));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:81\n", 1, 30s));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:82\n", 1, 30s));
  const Account a = account(bench(), 0, first) + account(bench(), 0, second);
  EXPECT_EQ(a.sent, 12);
  EXPECT_EQ(a.lost, 0);
  EXPECT_EQ(a.twice + a.more, 0);
  EXPECT_TRUE(ApplianceBench::wait_for_file_gone("/var/run/unfinished_jobs.0"));
  EXPECT_NE(bench().stats_file(0).find("smsCount="), std::string::npos);
  expect_still_serving(0, 83);
  figures("full /var/run for the statistics file and the job list", 2, a);
}

// The load distributor keeps its FIFO open but stops reading: the pipe
// fills (shrunk to one page here).
class LoadDistributorStopsReading : public Faults {
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o;
    o.start_load_distributor = false;
    return o;
  }
};

TEST_P(LoadDistributorStopsReading, TheDaemonServesOn) {
  ASSERT_EQ(::mkfifo("/var/run/LD_FIFO", 0600), 0);
  const int reader = ::open("/var/run/LD_FIFO", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETPIPE_SZ, 4096);
  start_ready(0);
  // Each refused job path is one line for the load distributor: more than
  // the pipe holds.
  constexpr int refused = 400;
  // In batches, so that the command socket's queue does not drop them.
  for (int i = 0; i < refused; ++i) {
    const std::string path = "/nowhere/" + std::to_string(i);
    ASSERT_TRUE(bench().send_command(0, path));
    if (i % 50 == 49) {
      ASSERT_TRUE(bench().wait_for_syslog("modem", "faillog: [FAILED TO] : " + path + " : [MSG] : Job refused", 20s))
          << "the daemon is held in a write to the FIFO after " << i << " lines";
    }
  }
  ASSERT_TRUE(bench().send_command(0, ApplianceBench::direct_message(5, "+4971", 0, "not held")));
  auto sent = bench().sim(0).wait_for_sent(1, 30s);
  EXPECT_TRUE(sent && sent->size() == 1u) << "the daemon is held in a write to the FIFO";
  EXPECT_TRUE(bench().wait_for_syslog("modem", "sentlog: [SENT TO] : +4971 : [MSG] : not held"));
  EXPECT_TRUE(bench().daemon_running(0));
  ::close(reader);
  figures("load distributor not reading, 400 lines for it", 1, Account{});
}

DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(Faults);
DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(LoadDistributorStopsReading);
DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(EightDaemons);
DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(FullFileSystem);

}  // namespace
}  // namespace scenario
