// The scenario harness itself: what it sends reaches the daemon's port,
// what it reads is what the appliance holds, and a bench that cannot start
// says why instead of hanging.
#include "tests/support/appliance_bench.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

namespace {

using testsupport::ApplianceBench;
using namespace std::chrono_literals;

// A UDP socket bound where a daemon's command port would be.
class PortListener {
 public:
  // A failed bind is only remembered, so that the test can assert it and name the index.
  explicit PortListener(int port) : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~PortListener() { ::close(fd_); }
  bool bound() const { return bound_; }
  // Takes one datagram, waiting at most five seconds. Failures come back as marker texts, which
  // then show up in the comparison instead of hanging the test.
  std::string receive() {
    pollfd p = {fd_, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return "(nothing)";
    char buf[4096];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    return n < 0 ? "(error)" : std::string(buf, std::size_t(n));
  }

 private:
  int fd_;
  bool bound_ = false;
};

// Eight modems without simulators: the tests on this fixture start no daemon and play the daemon's
// part themselves, on the command ports and the FIFO.
class Harness : public testsupport::ApplianceBenchTest {
 protected:
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o;
    o.modems = 8;
    o.encoding_hint = 2;
    o.start_simulators = false;
    return o;
  }
};

TEST_F(Harness, CommandsReachThePortOfTheIndex) {
  // Indexes 6 and 7 lie on either side of a gap in the port numbers, 40409 and 40411, which plain
  // counting from index 0 would miss.
  for (int index : {0, 6, 7}) {
    PortListener port(ApplianceBench::command_port(index));
    ASSERT_TRUE(port.bound()) << index;
    const std::string message = ApplianceBench::direct_message(9, "+4912345", 0, "Hi there");
    ASSERT_TRUE(bench().send_command(index, message));
    // The fourth field is the length of the text: "Hi there" has 8 bytes.
    EXPECT_EQ(port.receive(), "message 9^|^+4912345^|^0^|^8^|^Hi there");
  }
  // With eight modems the last index is 7, so 8 has no port and the send must be refused.
  EXPECT_FALSE(bench().send_command(8, "x"));
}

TEST_F(Harness, ReadsTheStartUpPiecesAndWritesJobsWhereTheDaemonTakesThem) {
  EXPECT_EQ(testsupport::read_file("/var/run/model-no"), "GW8-MDM\n");
  const auto records = bench().pid_records();
  ASSERT_EQ(records.size(), 8u);
  // No daemon has registered, so even the last record has an empty device, and the status segment
  // holds one '0' for each of the eight modems.
  EXPECT_EQ(records[7].device, "");
  EXPECT_EQ(bench().status_bytes(), "00000000");
  EXPECT_EQ(bench().encoding_hint(), 2);
  ASSERT_TRUE(bench().set_encoding_hint(-1));
  EXPECT_EQ(bench().encoding_hint(), -1);

  // A bare name lands in the default job directory, while the absolute path further down is used
  // as it stands.
  const std::string path = bench().write_job("job-1", 0, "Hello", {"+4912345"});
  EXPECT_EQ(path, std::string(testsupport::bench_default_job_dir) + "/job-1");
  EXPECT_EQ(testsupport::read_file(path), ApplianceBench::job_file_bytes(0, "Hello", {"+4912345"}));
  EXPECT_EQ(bench().write_job("/var/run/elsewhere", 1, "x", {}), "/var/run/elsewhere");

  bench().write_initstrings(2, "initstring1=AT\n");
  EXPECT_EQ(testsupport::read_file("/var/config/mdm2_initstrings"), "initstring1=AT\n");
}

TEST_F(Harness, ClearRecordsForgetsWhatWasReceivedAndKeepsRecording) {
  // A non-blocking open for writing fails with ENXIO unless a reader has the FIFO open, so a valid
  // descriptor also shows that the load distributor is listening.
  const int w = ::open("/var/run/LD_FIFO", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(w, 0);
  ASSERT_EQ(::write(w, "free:0\n", 7), 7);
  ASSERT_TRUE(bench().wait_for_ld_line("free:0\n"));
  // The wait before this matters: a line still on its way would be recorded after the clearing and
  // spoil the empty check.
  bench().clear_records();
  EXPECT_TRUE(bench().ld_lines().empty());
  ASSERT_EQ(::write(w, "busy:0\n", 7), 7);
  ::close(w);
  ASSERT_TRUE(bench().wait_for_ld_line("busy:0\n"));
  EXPECT_EQ(bench().ld_texts(), std::vector<std::string>{"busy:0\n"});
  // The "free:0" from before the clearing must not be found again. The wait is expected to fail,
  // so it is kept to 50 ms.
  EXPECT_FALSE(bench().wait_for_ld_line("free:0\n", 1, std::chrono::milliseconds(50)));
}

class HarnessWithModems : public testsupport::ApplianceBenchTest {
 protected:
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o;
    o.modems = 2;
    return o;
  }
};

TEST_F(HarnessWithModems, OneSimulatorPerModemAtItsDevice) {
  for (int index : {0, 1}) {
    struct stat st {};
    ASSERT_EQ(::stat(ApplianceBench::device(index).c_str(), &st), 0) << index;
    // stat follows symbolic links, so the device may be a link as long as it leads to a character
    // device, as a pseudo-terminal is.
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << index;
    EXPECT_TRUE(bench().sim(index).ping()) << bench().sim(index).last_error();
    EXPECT_TRUE(bench().sim_running(index));
  }
  // Two modems use indexes 0 and 1; nothing may appear at the next one.
  EXPECT_FALSE(testsupport::file_exists(ApplianceBench::device(2)));
  const std::string d = bench().diagnostics();
  EXPECT_NE(d.find("modem 1 transcript"), std::string::npos) << d;
}

// The harness drives a real daemon: started at its device with the time
// scale, its pid record and standard error read back, restarted, killed.
TEST_F(HarnessWithModems, StartsStopsRestartsAndKillsARealDaemon) {
  ASSERT_TRUE(bench().start_daemon(1));
  EXPECT_FALSE(bench().start_daemon(1));  // one per index
  ASSERT_TRUE(bench().wait_for_ld_line("free:1\n", 1, 15s));
  const pid_t first = bench().daemon_pid(1);
  ASSERT_GT(first, 0);
  // The record count follows the model, not the modems in use: two modems give the four-modem
  // model and so four records.
  ASSERT_TRUE(ApplianceBench::wait_until([&] { return bench().pid_records().size() == 4; }));
  EXPECT_EQ(bench().pid_records()[1].device, "/dev/ttyMU1b");
  // The record holds just the low 16 bits of the process id: 70000 would read back as 4464.
  EXPECT_EQ(bench().pid_records()[1].pid, unsigned(first) & 0xffffu);
  EXPECT_EQ(bench().status_bytes().size(), 4u);  // two modems make a GW4-MDM
  EXPECT_TRUE(bench().wait_for_syslog(ApplianceBench::identity(1), "livelog: [SEND] : ATE0", 5s));
  EXPECT_GE(bench().daemon_usage(1).peak_rss_kib, 1);

  ASSERT_TRUE(bench().restart_daemon(1));
  EXPECT_NE(bench().daemon_pid(1), first);
  // The count of 2 includes the line of the first process, which is still recorded. Waiting for 1
  // would succeed at once and prove nothing about the restart.
  EXPECT_TRUE(bench().wait_for_ld_line("free:1\n", 2, 15s));  // a new process reports again

  bench().kill_daemon(1);
  EXPECT_FALSE(bench().daemon_running(1));
  // -1 stands for an end by signal; which signal it was is asked for separately.
  EXPECT_EQ(bench().wait_daemon_exit(1, 1s), -1);
  EXPECT_EQ(bench().daemon_exit_signal(1), SIGKILL);
  EXPECT_EQ(bench().stop_daemon(0), -3);  // none ran there
  EXPECT_TRUE(testsupport::file_exists(bench().daemon_stderr_path(1)));
}

// Built on the plain box fixture because the obstacle must be in place before the bench starts,
// and the test needs the error text of that failed start.
class HarnessStart : public testsupport::BoxTest {};

TEST_F(HarnessStart, ABenchThatCannotStartSaysWhy) {
  // A regular file where the load distributor's FIFO belongs.
  testsupport::write_file("/var/run/LD_FIFO", "not a fifo");
  testsupport::BenchOptions o;
  o.start_simulators = false;
  ApplianceBench b(o);
  const std::string err = b.start();
  EXPECT_NE(err.find("load-distributor"), std::string::npos) << err;
  EXPECT_NE(err.find("no FIFO"), std::string::npos) << err;
}

}  // namespace
