// Jobs over the life of the daemon: SIGUSR2 sets a job aside and takes it
// up again, a killed daemon resumes its own jobs exactly once, bad job
// files and paths outside the spool are refused.
#include "tests/daemon/mdmrelay/scenario.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <csignal>
#include <map>

namespace scenario {
namespace {

class Jobs : public DaemonTest {
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o;
    o.modems = 2;
    o.model = "GW4-MDM";
    return o;
  }
};

std::vector<std::string> numbers(const std::string& prefix, int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(prefix + std::to_string(100 + i));
  return out;
}

// How often each number was sent to, from the simulator's list.
std::map<std::string, int> sends(ApplianceBench& bench, int index) {
  std::map<std::string, int> out;
  if (auto sent = bench.sim(index).sent())
    for (const auto& s : *sent) ++out[s.number];
  return out;
}

TEST_P(Jobs, TwoSigusr2InTheMiddleOfAJob) {
  start_ready(0);
  const auto long_job = numbers("+491", 12);
  ASSERT_TRUE(bench().send_command(0, bench().write_job("long", 0, "long", long_job)));
  ASSERT_TRUE(wait_command(0, "AT+CMGS=*", 0, 3));
  ASSERT_TRUE(bench().signal_daemon(0, SIGUSR2));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:4294967295\n", 1, 3s));
  // While it is set aside, the next job goes through.
  ASSERT_TRUE(bench().send_command(0, bench().write_job("short", 0, "short", {"+4999"})));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:0\n", 1, 5s));
  const std::size_t sent_while_aside = bench().sim(0).sent()->size();
  ApplianceBench::wait_until([] { return false; }, 200ms);
  EXPECT_EQ(bench().sim(0).sent()->size(), sent_while_aside);
  ASSERT_TRUE(bench().signal_daemon(0, SIGUSR2));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:0\n", 2, 10s));
  // Every number of the long job once, the short job's between them.
  const auto counts = sends(bench(), 0);
  for (const auto& n : long_job) EXPECT_EQ(counts.count(n) ? counts.at(n) : 0, 1) << n;
  EXPECT_EQ(counts.at("+4999"), 1);
  EXPECT_TRUE(ApplianceBench::wait_for_file_gone("/var/run/unfinished_jobs.0"));
}

TEST_P(Jobs, KilledDaemonResumesItsOwnJobsExactlyOnce) {
  start_ready(0);
  start_ready(1);
  const auto job_a = numbers("+4910", 10);
  const auto job_b = numbers("+4920", 3);
  ASSERT_TRUE(bench().send_command(0, "api " + bench().write_job("job-41-1", 0, "A", job_a)));
  ASSERT_TRUE(bench().send_command(1, bench().write_job("b", 0, "B", job_b)));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:1:1:0\n"));
  ASSERT_TRUE(wait_command(0, "AT+CMGS=*", 0, 4));
  bench().kill_daemon(0);
  const auto before = sends(bench(), 0);
  // A restart of the other daemon takes nothing of modem 0's.
  ASSERT_TRUE(bench().restart_daemon(1));
  ASSERT_TRUE(wait_command(1, "AT+CSQ", mark(1), 1, 15s));
  ASSERT_TRUE(bench().start_daemon(0));
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:41\n", 1, 20s));
  ASSERT_TRUE(bench().wait_for_sms_reports(1));
  EXPECT_EQ(bench().sms_reports()[0].bytes, "SMSGapi 41 0");
  const auto after = sends(bench(), 0);
  // Numbers served before the kill are not sent again; the one in hand at
  // the kill may be.
  int twice = 0;
  for (const auto& n : job_a) {
    const int c = after.count(n) ? after.at(n) : 0;
    EXPECT_GE(c, 1) << n;
    EXPECT_LE(c, 2) << n;
    twice += c == 2;
  }
  EXPECT_LE(twice, 1);
  EXPECT_GE(before.size(), 3u);
  EXPECT_EQ(sends(bench(), 1).size(), job_b.size());
  for (const auto& [n, c] : sends(bench(), 1)) EXPECT_EQ(c, 1) << n;
}

TEST_P(Jobs, BadJobFilesAndPathsAreRefusedAndReported) {
  start_ready(0);
  // The job id is the number between the first two "-" of the path.
  testsupport::write_file("/var/run/job-5-secret", ApplianceBench::job_file_bytes(0, "leak", {"+491"}));
  ::symlink("/var/run/job-5-secret", (bench().job_dir() + "/job-5-link").c_str());
  struct Case {
    std::string datagram;
    std::string bytes;  // written at the path in the spool when not empty
  } cases[] = {
      // clang-format off
      {"api /var/run/job-5-secret", ""},
      {"api " + bench().job_dir() + "/../run/job-5-secret", ""},
      {"api " + bench().job_dir() + "/job-5-link", ""},
      {"api " + bench().job_dir() + "/job-5-missing", ""},
      {"api " + bench().job_dir() + "/job-5-short", std::string(9, '\0')},
      {"api " + bench().job_dir() + "/job-5-beyond", ApplianceBench::job_file_bytes(0, "x", {"+491"}, 4000)},
      {"api " + bench().job_dir() + "/job-5-encoding", ApplianceBench::job_file_bytes(12, "x", {"+491"})},
      // clang-format on
  };
  for (const auto& c : cases) {
    if (!c.bytes.empty()) testsupport::write_file(c.datagram.substr(4), c.bytes);
    ASSERT_TRUE(bench().send_command(0, c.datagram));
  }
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:0:5\n", std::size(cases), 5s));
  ASSERT_TRUE(bench().wait_for_sms_reports(std::size(cases)));
  for (const auto& r : bench().sms_reports()) EXPECT_EQ(r.bytes, "SMSGapi 5 4");
  EXPECT_EQ(bench().sim(0).sent()->size(), 0u);
  EXPECT_TRUE(testsupport::file_exists("/var/run/job-5-secret"));
  for (const char* name : {"/job-5-short", "/job-5-beyond", "/job-5-encoding"})
    EXPECT_FALSE(testsupport::file_exists(bench().job_dir() + name)) << name;
  EXPECT_FALSE(testsupport::file_exists("/var/run/unfinished_jobs.0"));
  const auto lines = info_lines(bench(), 0);
  int faillog = 0;
  for (const auto& l : lines) faillog += l.rfind("faillog: [FAILED TO] : api ", 0) == 0;
  EXPECT_EQ(faillog, static_cast<int>(std::size(cases)));
  EXPECT_TRUE(bench().daemon_running(0));
}

DAEMON_SCENARIOS_IN_BOTH_EXCHANGES(Jobs);

}  // namespace
}  // namespace scenario
