// The stand-ins, run as real programs in the box, record exactly what a
// daemon sends them, and the start-up pieces are what the daemon attaches.
#include "bench/common/appliance-setup/bench_process.h"
#include "bench/common/appliance-setup/bench_records.h"
#include "tests/support/appliance_bench.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;
using testsupport::ApplianceBench;

// A datagram to a Unix socket path from an unbound socket, as the daemon
// sends its reports.
bool send_unix(const std::string& path, const std::string& bytes) {
  const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  std::strncpy(to.sun_path, path.c_str(), sizeof to.sun_path - 1);
  const ssize_t n = ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  ::close(s);
  return n == ssize_t(bytes.size());
}

bool write_all(int fd, const std::string& text) {
  return ::write(fd, text.data(), text.size()) == ssize_t(text.size());
}

class StandIns : public testsupport::ApplianceBenchTest {
 protected:
  testsupport::BenchOptions bench_options() const override {
    testsupport::BenchOptions o;
    o.start_simulators = false;  // the stand-ins alone
    return o;
  }
};

TEST_F(StandIns, SmsReportListenerRecordsEveryDatagramByteForByte) {
  const std::string sent[] = {
      // clang-format off
      "SMSG\x03^|^+123^|^21/03/05^|^10:11:12^|^Hi^|^0^|^",  // raw index byte, no terminator
      "SMSG^|^+123^|^21/03/05^|^10:11:12^|^two\nlines\r\n^|^0^|^",
      "SMSGapi 77 0",
      "with\0nul"s,
      "",
      // clang-format on
  };
  for (const auto& d : sent) ASSERT_TRUE(send_unix("/var/run/UNIXSOCKET", d));
  ASSERT_TRUE(bench().wait_for_sms_reports(5, 5s));
  const auto reports = bench().sms_reports();
  ASSERT_EQ(reports.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(reports[i].bytes, sent[i]) << i;
  EXPECT_LE(reports[0].time, reports[4].time);
}

TEST_F(StandIns, SmsReportListenerReplacesAStaleSocket) {
  const std::string path = "/var/bench/stale.sock";
  const int old = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(old, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(old);  // the socket file stays behind, nobody listens

  bench::Process listener;
  bench::Launch launch;
  launch.argv = {testsupport::binary("bench/doubles/sms-report-listener/sms-report-listener"), "--socket", path,
                 "--record", "/var/bench/stale-reports"};
  ASSERT_EQ(listener.start(launch), "");
  ASSERT_TRUE(listener.wait_for_line("ready"));
  ASSERT_TRUE(send_unix(path, "SMSG\x01^|^x^|^"));
  EXPECT_TRUE(ApplianceBench::wait_until(
      [] { return testsupport::read_file("/var/bench/stale-reports").find("SMSG\x01") != std::string::npos; }, 5s));
  EXPECT_EQ(listener.stop(), 0);
}

TEST_F(StandIns, LoadDistributorRecordsLinesOfEveryWriterAcrossReopens) {
  // Non-blocking open for writing fails unless a reader has the FIFO open.
  int w = ::open("/var/run/LD_FIFO", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(w, 0) << std::strerror(errno);
  ASSERT_TRUE(write_all(w, "free:0\nbusy:0\n"));
  ASSERT_TRUE(write_all(w, "Msg_Modem:0:1:4294967295\n"));
  ::close(w);  // every writer gone: the reader must open again
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:0:1:4294967295\n", 1, 5s));

  ASSERT_TRUE(ApplianceBench::wait_until(
      [&] { return (w = ::open("/var/run/LD_FIFO", O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 5s));
  ASSERT_TRUE(write_all(w, "free:7\n"));
  ASSERT_TRUE(write_all(w, "half a li"));  // the writer dies in the middle of a line
  ::close(w);
  ASSERT_TRUE(bench().wait_for_ld_line("half a li", 1, 5s));

  const std::vector<std::string> expected = {"free:0\n", "busy:0\n", "Msg_Modem:0:1:4294967295\n", "free:7\n",
                                             "half a li"};
  EXPECT_EQ(bench().ld_texts(), expected);
  const auto lines = bench().ld_lines();
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i - 1].time, lines[i].time);
}

TEST_F(StandIns, LoadDistributorThatWentAwayMakesWritesFailUntilItIsBack) {
  const int w = ::open("/var/run/LD_FIFO", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(w, 0);
  ASSERT_TRUE(write_all(w, "free:1\n"));
  ASSERT_TRUE(bench().ld_go_away());
  // What was written before it left is kept.
  EXPECT_EQ(bench().ld_texts(), std::vector<std::string>{"free:1\n"});

  auto* old_handler = std::signal(SIGPIPE, SIG_IGN);
  errno = 0;
  EXPECT_EQ(::write(w, "busy:1\n", 7), -1);
  EXPECT_EQ(errno, EPIPE);
  std::signal(SIGPIPE, old_handler);
  ::close(w);
  EXPECT_LT(::open("/var/run/LD_FIFO", O_WRONLY | O_NONBLOCK | O_CLOEXEC), 0);
  EXPECT_EQ(errno, ENXIO);  // nobody reads

  ASSERT_TRUE(bench().ld_come_back());
  const int again = ::open("/var/run/LD_FIFO", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(again, 0);
  ASSERT_TRUE(write_all(again, "Msg_Modem:1:0:5\n"));
  ::close(again);
  ASSERT_TRUE(bench().wait_for_ld_line("Msg_Modem:1:0:5\n", 1, 5s));
  EXPECT_EQ(bench().ld_texts(), (std::vector<std::string>{"free:1\n", "Msg_Modem:1:0:5\n"}));
}

TEST_F(StandIns, SyslogListenerRecordsWhatSyslogSends) {
  const std::string probe = testsupport::binary("tests/unit/daemon-bench/syslog-probe");
  // A text with CR LF, a percent sign and an ISO-8859-1 byte, as a
  // received SMS may put into the daemon's log line.
  const std::string text = "recvlog: [RECV FROM] : +123 : [MSG] : 100% s\xfc\xdf\r\nOK";
  auto r = testsupport::run(
      {probe, "mdmrelay3-modem", std::to_string(LOG_LOCAL0), std::to_string(LOG_INFO), "nopid", bench::escape(text)});
  ASSERT_EQ(r.status, 0) << r.err;
  r = testsupport::run(
      {probe, "modem", std::to_string(LOG_LOCAL0), std::to_string(LOG_DEBUG), "pid", "debug mdmrelay main: starting"});
  ASSERT_EQ(r.status, 0) << r.err;
  // No waiting: what was logged before the call is recorded when it returns,
  // and the marker that saw to it is not among the entries.
  const auto entries = bench().syslog_entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].facility, LOG_LOCAL0);
  EXPECT_EQ(entries[0].priority, LOG_INFO);
  EXPECT_EQ(entries[0].ident, "mdmrelay3-modem");
  EXPECT_EQ(entries[0].pid, -1);
  EXPECT_EQ(entries[0].text, text);
  EXPECT_EQ(entries[0].raw.rfind("<134>", 0), 0u) << entries[0].raw;
  EXPECT_EQ(entries[1].ident, "modem");
  EXPECT_EQ(entries[1].priority, LOG_DEBUG);
  EXPECT_GT(entries[1].pid, 0);

  // Filters by identity and priority.
  EXPECT_EQ(bench().syslog_texts("mdmrelay3-modem", LOG_INFO), std::vector<std::string>{text});
  EXPECT_TRUE(bench().syslog_texts("modem", LOG_INFO).empty());
  EXPECT_EQ(bench().syslog_entries("", LOG_DEBUG).size(), 1u);
}

// The program appliance-setup on a fresh /var, for each kind of model.
class ApplianceSetup : public testsupport::BoxTest {};

TEST_F(ApplianceSetup, LaysOutWhatTheDaemonAttachesForEachModel) {
  const std::string setup = testsupport::binary("bench/common/appliance-setup/appliance-setup");
  const struct {
    const char* model;
    std::size_t modems;
  } cases[] = {{"GW8-MDM", 8}, {"GW4-MDM", 4}, {"GW1-MDM", 1}, {"OTHER", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    auto r = testsupport::run({setup, "--model", c.model, "--initstrings", "3", "initstring1=AT+CSCS=\"HEX\"\\n",
                               "--mung", "mung_incoming_sms_plus=0x2a\\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testsupport::read_file("/var/run/model-no"), std::string(c.model) + "\n");
    EXPECT_EQ(testsupport::read_file("/var/run/mdmrelay_pid_file"), std::string(20 * c.modems, '\0'));
    EXPECT_EQ(testsupport::read_file("/var/config/mdm3_initstrings"), "initstring1=AT+CSCS=\"HEX\"\n");
    EXPECT_EQ(testsupport::read_file("/var/config/mung.conf"), "mung_incoming_sms_plus=0x2a\n");

    // Attached as the daemon attaches them: 99 read-write with the modem
    // count, 9 read-only with 5 bytes; neither created by the attach.
    const int status = ::shmget(99, c.modems, 0666);
    ASSERT_GE(status, 0) << std::strerror(errno);
    const int hint = ::shmget(9, 5, 0444);
    ASSERT_GE(hint, 0) << std::strerror(errno);
    EXPECT_LT(::shmget(99, c.modems + 1, 0666), 0);  // no bigger than the model's count
    auto* bytes = static_cast<const char*>(::shmat(status, nullptr, SHM_RDONLY));
    EXPECT_EQ(std::string(bytes, c.modems), std::string(c.modems, '0'));
    ::shmdt(bytes);
    auto* h = static_cast<const int*>(::shmat(hint, nullptr, SHM_RDONLY));
    EXPECT_EQ(*h, -1);
    ::shmdt(h);
  }

  // The hint is changed in place, and show tells the state.
  ASSERT_EQ(testsupport::run({setup, "hint", "2"}).status, 0);
  auto shown = testsupport::run({setup, "show"});
  EXPECT_NE(shown.out.find("segment 9: 2\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("segment 99: \"0\"\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("model: OTHER\\n\n"), std::string::npos) << shown.out;
}

TEST_F(ApplianceSetup, LeavesOutWhatATestSwitchesOff) {
  const std::string setup = testsupport::binary("bench/common/appliance-setup/appliance-setup");
  auto r = testsupport::run({setup, "--model", "GW4-MDM", "--no-pid-file", "--no-hint-segment", "--hint", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(testsupport::file_exists("/var/run/mdmrelay_pid_file"));
  EXPECT_LT(::shmget(9, 5, 0444), 0);
  EXPECT_GE(::shmget(99, 4, 0666), 0);
  EXPECT_FALSE(testsupport::file_exists("/var/run/LD_FIFO"));  // the load distributor makes it

  EXPECT_EQ(testsupport::run({setup, "--hint", "x"}).status, 2);
  EXPECT_EQ(testsupport::run({setup, "--initstrings", "9", "a"}).status, 2);
  EXPECT_EQ(testsupport::run({setup, "hint", "3"}).status, 1);  // no segment 9 to write
}

}  // namespace
