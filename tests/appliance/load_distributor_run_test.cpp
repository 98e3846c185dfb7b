// The load distributor and the SMS server as real processes in the
// appliance box, the test standing in for the daemons: their lines on the
// FIFO, their command ports. Sends wait by priority for a free modem, the
// outbox shows where each went, cancel empties the queue, and the job
// statistics follow every step.
#include "sms_server_client.h"

#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_rig.h"
#include "tests/support/box_test.h"
#include "tests/support/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>
#include <string_view>
#include <tuple>

namespace {

using namespace std::chrono_literals;
using testsupport::read_file;
using namespace sms_server_client;

// The modem fields of the administrator's outbox, newest first, joined
// by "|" ("Modem2 (direct)|any modem (queued)").
std::string outbox_modems() {
  const std::string answer = display("/var/run/SQL_HTML_CM", "display admin 0");
  const auto blank = answer.find(' ');
  if (blank == std::string::npos) return "(no answer)";
  std::string out;
  for (const auto& record : display_records(read_file(answer.substr(blank + 1)))) {
    // Fields: id, user, number, text, date, modem and status, encoding.
    std::string_view rec(record);
    for (int i = 0; i < 5; ++i) rec.remove_prefix(rec.find("^|^") + 3);
    out += (out.empty() ? "" : "|") + std::string(rec.substr(0, rec.find("^|^")));
  }
  return out;
}

class LoadDistributorRun : public testsupport::BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    if (IsSkipped()) return;
    for (const char* d : {"/var/spool/sms", "/var/AddressBook", "/var/bench"}) std::filesystem::create_directories(d);
    testsupport::write_file(bench::lb_conf_file,
                            "master enable admin - 192.168.1.1 9000\nslave1 disable - - 0.0.0.0 9000\n"
                            "slave2 enable u p 10.0.0.2 9000\n");
    ASSERT_TRUE(ld_.start({testsupport::binary("bench/stand-ins/load-distributor/load-distributor"), "--distribute",
                           "--state", "/var/run/ld_modem_state"}));
    ASSERT_TRUE(ld_.wait_for_line("ready", 10s));
    ASSERT_TRUE(server_.start({testsupport::binary("bench/stand-ins/sms-server/sms-server"), "--modems", "2"}));
    ASSERT_TRUE(server_.wait_for_line("ready", 10s));
    fifo_ = ::open(bench::ld_fifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo_, 0);
    for (int i = 0; i < 2; ++i) ports_[i] = udp_socket(bench::command_port(i));
  }
  void TearDown() override {
    for (int p : ports_)
      if (p >= 0) ::close(p);
    if (fifo_ >= 0) ::close(fifo_);
  }
  void daemon_says(const std::string& line) {
    ASSERT_EQ(::write(fifo_, line.data(), line.size()), ssize_t(line.size()));
  }
  // The job statistics' six lines, joined by blanks, once they are as
  // expected (or what they are after 5 s).
  std::string stats(const std::string& expected) {
    std::string now;
    bench::Rig::wait_until(
        [&] {
          now = read_file(bench::job_stats_file);
          for (char& c : now)
            if (c == '\n') c = ' ';
          if (!now.empty()) now.pop_back();
          return now == expected;
        },
        5s);
    return now;
  }
  std::string outbox(const std::string& expected) {
    std::string now;
    bench::Rig::wait_until([&] { return (now = outbox_modems()) == expected; }, 5s, 50ms);
    return now;
  }
  // A command port that stays quiet for a moment.
  bool quiet(int index) {
    timeval tv{0, 300 * 1000};
    ::setsockopt(ports_[index], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const bool nothing = receive(ports_[index]) == "(nothing)";
    tv = {5, 0};
    ::setsockopt(ports_[index], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return nothing;
  }

  testsupport::Child ld_, server_;
  int fifo_ = -1;
  int ports_[2] = {-1, -1};
};

TEST_F(LoadDistributorRun, JobsWaitForAFreeModemByPriorityAndCancelEmptiesTheQueue) {
  // Lines: total, low, normal and high queued, distributed, dispatched.
  EXPECT_EQ(stats("0 0 0 0 0 0"), "0 0 0 0 0 0");
  EXPECT_EQ(read_file(bench::slave_stats_file), "slave1 0 0\nslave2 0 0\n");

  // No modem said free: the message waits, queued.
  EXPECT_EQ(request("send-sms 0^|^0^|^+491]|[^|^First^|^"), "OK message 1 queued for any modem (outbox 1)");
  EXPECT_EQ(stats("1 0 1 0 0 0"), "1 0 1 0 0 0");
  EXPECT_EQ(outbox("any modem (queued)"), "any modem (queued)");
  EXPECT_TRUE(quiet(0));
  // The second modem says free: it takes the message.
  daemon_says("free:1\n");
  EXPECT_EQ(receive(ports_[1]), "message 1^|^+491^|^0^|^5^|^First");
  EXPECT_EQ(stats("1 0 0 0 0 1"), "1 0 0 0 0 1");
  EXPECT_EQ(outbox("Modem2 (direct)"), "Modem2 (direct)");

  // The only free modem is busy: the next jobs wait, whatever their priority.
  EXPECT_EQ(request("send-sms 0^|^0^|^+492]|[+493]|[^|^Second^|^admin^|^2^|^"),
            "OK job 2 queued for any modem (outbox 2 to 3)");
  EXPECT_EQ(request("send-sms 0^|^0^|^+494]|[^|^Third^|^admin^|^1^|^"), "OK message 3 queued for any modem (outbox 4)");
  EXPECT_EQ(request("send-sms 2^|^0^|^+495]|[^|^Fourth^|^admin^|^3^|^"), "OK message 4 queued for modem 2 (outbox 5)");
  EXPECT_EQ(stats("4 1 1 1 0 1"), "4 1 1 1 0 1");
  EXPECT_TRUE(quiet(1));
  EXPECT_EQ(outbox("Modem2 (queued)|any modem (queued)|any modem (queued)|any modem (queued)|Modem2 (direct)"),
            "Modem2 (queued)|any modem (queued)|any modem (queued)|any modem (queued)|Modem2 (direct)");

  // Each result frees the modem for the next: high, then normal.
  daemon_says("Msg_Modem:1:1:1\n");
  EXPECT_EQ(receive(ports_[1]), "message 4^|^+495^|^0^|^6^|^Fourth");
  EXPECT_EQ(stats("3 1 1 0 0 2"), "3 1 1 0 0 2");
  daemon_says("Msg_Modem:1:1:4\n");
  EXPECT_EQ(receive(ports_[1]), "api /var/spool/sms/job-2-2");
  EXPECT_EQ(stats("2 1 0 0 0 3"), "2 1 0 0 0 3");
  // The direct messages' results came through the load distributor.
  EXPECT_EQ(outbox("Modem2 (sent)|any modem (queued)|Modem2 (sending)|Modem2 (sending)|Modem2 (sent)"),
            "Modem2 (sent)|any modem (queued)|Modem2 (sending)|Modem2 (sending)|Modem2 (sent)");

  // Cancel: the low-priority message leaves the queue; the job at the modem
  // loses its file and stays counted until its result.
  EXPECT_EQ(request("sms-jobs-cancel"), "OK 2 cancelled");
  EXPECT_EQ(stats("1 0 0 0 0 3"), "1 0 0 0 0 3");
  EXPECT_FALSE(testsupport::file_exists("/var/spool/sms/job-2-2"));
  daemon_says("Msg_Modem:1:0:2\n");
  EXPECT_EQ(stats("0 0 0 0 0 3"), "0 0 0 0 0 3");
  EXPECT_TRUE(quiet(1));
  EXPECT_TRUE(quiet(0));
  // The pages keep 19 characters of the field: a job no modem took says
  // "cancelled" alone.
  EXPECT_EQ(outbox("Modem2 (sent)|cancelled|Modem2 (cancelled)|Modem2 (cancelled)|Modem2 (sent)"),
            "Modem2 (sent)|cancelled|Modem2 (cancelled)|Modem2 (cancelled)|Modem2 (sent)");
  EXPECT_EQ(read_file("/var/run/ld_modem_state"), "1 free 3 2 0\n");
}

// A line of a modem's sent or failure log as the system logger writes it.
void log_line(int index, bool sent, const std::string& number) {
  const std::string path = "/var/log/modem" + std::to_string(index) + (sent ? "_sent.log" : "_fail.log");
  const std::string ident = index == 0 ? "modem" : "mdmrelay" + std::to_string(index) + "-modem";
  testsupport::write_file(path, read_file(path) + "Jan  1 05:00:00 " + ident + ": " +
                                    (sent ? "sentlog: [SENT TO] : " : "faillog: [FAILED TO] : ") + number +
                                    " : [MSG] : Bulk\n");
}

TEST_F(LoadDistributorRun, AModemThatStopsPartwayLeavesTheNumbersItDidNotSendToAnotherOnce) {
  std::filesystem::create_directories("/var/log");
  // A line of an earlier send to a number of this one counts for nothing.
  log_line(0, true, "+493");
  daemon_says("free:0\n");
  daemon_says("free:1\n");
  ASSERT_TRUE(bench::Rig::wait_until(
      [] { return read_file("/var/run/ld_modem_state") == "0 free 0 - -\n1 free 0 - -\n"; }, 5s, 20ms));
  EXPECT_EQ(request("send-sms 0^|^0^|^+491]|[+492]|[+493]|[+494]|[+495]|[^|^Bulk^|^"),
            "OK jobs 1 to 2 queued for any modem (outbox 1 to 5)");
  EXPECT_EQ(receive(ports_[0]), "api /var/spool/sms/job-1-3");
  EXPECT_EQ(receive(ports_[1]), "api /var/spool/sms/job-2-2");
  // Modem 1 sends +491, then fails the rest: they go to modem 2 (busy, but
  // the only other) as one job once it is free, their rows with them.
  log_line(0, true, "+491");
  log_line(0, false, "+492");
  log_line(0, false, "+493");
  report("SMSGapi 1 1");
  daemon_says("Msg_Modem:0:1:1\n");
  EXPECT_EQ(outbox("Modem2 (sending)|Modem2 (sending)|Modem2 (queued)|Modem2 (queued)|Modem1 (sent)"),
            "Modem2 (sending)|Modem2 (sending)|Modem2 (queued)|Modem2 (queued)|Modem1 (sent)");
  EXPECT_TRUE(quiet(0));
  report("SMSGapi 2 0");
  daemon_says("Msg_Modem:1:1:2\n");
  EXPECT_EQ(receive(ports_[1]), "api /var/spool/sms/job-3-2");
  const std::string retry = read_file("/var/spool/sms/job-3-2");
  EXPECT_NE(retry.find("+492"), std::string::npos);
  EXPECT_NE(retry.find("+493"), std::string::npos);
  EXPECT_EQ(retry.find("+491"), std::string::npos);
  // The retry, sent in part itself, moves no further: its rows say which
  // number went, also when the logs never tell of the other one.
  log_line(1, true, "+492");
  report("SMSGapi 3 1");
  daemon_says("Msg_Modem:1:1:3\n");
  std::string rows;
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] {
        return (rows = outbox_modems()) == "Modem2 (sent)|Modem2 (sent)|Modem2 (failed)|Modem2 (sent)|Modem1 (sent)";
      },
      10s, 50ms))
      << rows;
  EXPECT_TRUE(quiet(0));
  EXPECT_TRUE(quiet(1));
  EXPECT_EQ(request("get-sms send-status 1^|^5^|^admin^|^"), "OK sent=4 failed=1 modems=1,2");
}

TEST_F(LoadDistributorRun, AnyModemMeansTheNextFreeOneAndABusyModemGetsNothing) {
  daemon_says("free:0\n");
  daemon_says("free:1\n");
  EXPECT_EQ(stats("0 0 0 0 0 0"), "0 0 0 0 0 0");
  EXPECT_EQ(request("send-sms 0^|^0^|^+491]|[^|^A^|^"), "OK message 1 queued for any modem (outbox 1)");
  EXPECT_EQ(receive(ports_[0]), "message 1^|^+491^|^0^|^1^|^A");
  EXPECT_EQ(request("send-sms 0^|^0^|^+492]|[^|^B^|^"), "OK message 2 queued for any modem (outbox 2)");
  EXPECT_EQ(receive(ports_[1]), "message 2^|^+492^|^0^|^1^|^B");
  EXPECT_EQ(stats("2 0 0 0 0 2"), "2 0 0 0 0 2");
  EXPECT_EQ(outbox("Modem2 (direct)|Modem1 (direct)"), "Modem2 (direct)|Modem1 (direct)");
  // The SIGUSR2 answer frees modem 1 without ending its job.
  daemon_says("Msg_Modem:0:1:4294967295\n");
  EXPECT_EQ(request("send-sms 1^|^0^|^+493]|[^|^C^|^"), "OK message 3 queued for modem 1 (outbox 3)");
  EXPECT_EQ(receive(ports_[0]), "message 3^|^+493^|^0^|^1^|^C");
  EXPECT_EQ(stats("3 0 0 0 0 3"), "3 0 0 0 0 3");
  // A modem busy by its daemon's word takes nothing.
  daemon_says("busy:1\n");
  daemon_says("Msg_Modem:0:1:1\n");
  EXPECT_EQ(request("send-sms 2^|^0^|^+494]|[^|^D^|^"), "OK message 4 queued for modem 2 (outbox 4)");
  EXPECT_EQ(stats("3 0 1 0 0 3"), "3 0 1 0 0 3");
  EXPECT_TRUE(quiet(1));
  EXPECT_TRUE(quiet(0));
}

TEST_F(LoadDistributorRun, ABulkSendIsSharedAmongTheModemsAFailedShareMovesAndEverySendEndsTruthfully) {
  daemon_says("free:0\n");
  daemon_says("free:1\n");
  ASSERT_TRUE(bench::Rig::wait_until(
      [] { return read_file("/var/run/ld_modem_state") == "0 free 0 - -\n1 free 0 - -\n"; }, 5s, 20ms))
      << read_file("/var/run/ld_modem_state");
  // Both free: five numbers for any modem become one job a modem, the
  // larger share first; each goes to its own modem at once.
  EXPECT_EQ(request("send-sms 0^|^0^|^+491]|[+492]|[+493]|[+494]|[+495]|[^|^Bulk^|^"),
            "OK jobs 1 to 2 queued for any modem (outbox 1 to 5)");
  EXPECT_EQ(receive(ports_[0]), "api /var/spool/sms/job-1-3");
  EXPECT_EQ(receive(ports_[1]), "api /var/spool/sms/job-2-2");
  EXPECT_EQ(outbox("Modem2 (sending)|Modem2 (sending)|Modem1 (sending)|Modem1 (sending)|Modem1 (sending)"),
            "Modem2 (sending)|Modem2 (sending)|Modem1 (sending)|Modem1 (sending)|Modem1 (sending)");
  EXPECT_EQ(request("get-sms send-status 1^|^5^|^admin^|^"), "OK sending=5 modems=1,2");
  // Modem 1 sends its share; modem 2 sends none of its own, which goes to
  // modem 1 once, its outbox rows with it; a retry that fails stays failed.
  report("SMSGapi 1 0");
  daemon_says("Msg_Modem:0:1:1\n");
  ASSERT_TRUE(
      bench::Rig::wait_until([] { return read_file("/var/run/ld_modem_state").rfind("0 free", 0) == 0; }, 5s, 20ms));
  report("SMSGapi 2 4");
  daemon_says("Msg_Modem:1:1:2\n");
  EXPECT_EQ(receive(ports_[0]), "api /var/spool/sms/job-3-2");
  EXPECT_EQ(outbox("Modem1 (sending)|Modem1 (sending)|Modem1 (sent)|Modem1 (sent)|Modem1 (sent)"),
            "Modem1 (sending)|Modem1 (sending)|Modem1 (sent)|Modem1 (sent)|Modem1 (sent)");
  EXPECT_EQ(request("get-sms send-status 1^|^5^|^admin^|^"), "OK sending=2 sent=3 modems=1");
  report("SMSGapi 3 4");
  daemon_says("Msg_Modem:0:1:3\n");
  EXPECT_EQ(outbox("Modem1 (failed)|Modem1 (failed)|Modem1 (sent)|Modem1 (sent)|Modem1 (sent)"),
            "Modem1 (failed)|Modem1 (failed)|Modem1 (sent)|Modem1 (sent)|Modem1 (sent)");
  EXPECT_TRUE(quiet(0));
  EXPECT_TRUE(quiet(1));
  EXPECT_EQ(request("get-sms send-status 1^|^5^|^admin^|^"), "OK sent=3 failed=2 modems=1");
  EXPECT_EQ(request("get-sms send-status 1^|^5^|^user^|^"), "OK");

  // A direct message the modem refused ends failed, one it sent sent, and
  // one whose SIM is not ready waits.
  for (const auto& [number, result, status] :
       {std::tuple{"+496", 0, "failed"}, std::tuple{"+497", 1, "sent"}, std::tuple{"+498", -1, "waiting"}}) {
    const std::string answer = request("send-sms 1^|^0^|^" + std::string(number) + "]|[^|^One^|^");
    ASSERT_EQ(answer.rfind("OK message ", 0), 0u) << answer;
    const std::string id = answer.substr(11, answer.find(' ', 11) - 11);
    EXPECT_EQ(receive(ports_[0]).rfind("message " + id + "^|^" + number, 0), 0u);
    daemon_says("Msg_Modem:0:" + std::to_string(result) + ":" + id + "\n");
    const std::string row = "Modem1 (" + std::string(status) + ")";
    std::string newest;
    EXPECT_TRUE(bench::Rig::wait_until(
        [&] {
          newest = outbox_modems();
          return newest.substr(0, newest.find('|')) == row;
        },
        5s, 20ms))
        << number << ": " << newest;
  }

  // One modem busy: it gets half the share of the free one.
  daemon_says("busy:1\n");
  ASSERT_TRUE(bench::Rig::wait_until(
      [] { return read_file("/var/run/ld_modem_state").find("1 busy") != std::string::npos; }, 5s, 20ms));
  EXPECT_EQ(request("send-sms 0^|^0^|^+491]|[+492]|[+493]|[+494]|[+495]|[+496]|[^|^Six^|^").rfind("OK jobs 7 to 8", 0),
            0u);
  EXPECT_EQ(receive(ports_[0]), "api /var/spool/sms/job-7-4");
  EXPECT_TRUE(quiet(1));
}

}  // namespace
