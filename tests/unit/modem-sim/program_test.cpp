// The real modem-sim program: its pseudo-terminal as the daemon opens it,
// and its control socket through the client library.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/modem-sim/client.h"
#include "tests/support/box_test.h"
#include "tests/support/process.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A temporary directory for the link, the socket and the transcript.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the generated name over the Xs, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/modem-sim-test.XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    path_ = made != nullptr ? made : "";
  }
  ~TempDir() {
    // The path stays empty when no directory could be made, and then there is nothing to remove.
    if (!path_.empty()) testsupport::run({"/bin/rm", "-rf", path_});
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The daemon's end of the line, opened and configured as the daemon does.
class Port {
 public:
  // A constructor cannot use ASSERT, so a failed open leaves the descriptor at -1 for the test to
  // check through open(). O_NOCTTY keeps the line from becoming the test's controlling terminal.
  explicit Port(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    termios t{};
    ::tcgetattr(fd_, &t);
    // Assigned outright, so no earlier control flags survive. CLOCAL makes the port ignore the
    // carrier line.
    t.c_cflag = B115200 | CS8 | CRTSCTS | CLOCAL | CREAD;
    t.c_iflag = 0;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR);
    // Without ICANON, bytes arrive before a line is complete; the "> " prompt has no line end and
    // would otherwise never be delivered. With ECHO on, the terminal would send the modem's own
    // output back to it as commands.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    // With both at zero a read returns at once with whatever is there; the waiting is done by
    // poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcflush(fd_, TCIFLUSH);
    ::tcsetattr(fd_, TCSAFLUSH, &t);
  }
  ~Port() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open() const { return fd_ >= 0; }

  // The command, then CR LF as a separate write.
  void command(const std::string& text) {
    write(text);
    write("\r\n");
  }
  void write(const std::string& bytes) {
    // A short write counts as a failure too, since a command cut in half would make the later
    // expectations misleading.
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads until `want` has arrived (returns everything read), or time-out.
  std::string read_until(const std::string& want, std::chrono::milliseconds timeout = 3s) {
    const auto deadline = Clock::now() + timeout;
    // Bytes left over from an earlier call are searched first, so a reply that has already arrived
    // needs no read.
    while (got_.find(want) == std::string::npos) {
      // Worked out anew on each pass, so the time-out covers the whole wait however many pieces
      // arrive.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      // A time-out or an interrupted poll goes back to the deadline check instead of giving up.
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) got_.append(buf, static_cast<std::size_t>(n));
    }
    const std::size_t at = got_.find(want);
    // On a time-out the bytes are returned for the failure message but stay in the buffer.
    if (at == std::string::npos) return got_;
    std::string out = got_.substr(0, at + want.size());
    // Only the part up to and including the wanted text is consumed. What follows it waits for the
    // next call, which lets tests read several replies one by one.
    got_.erase(0, at + want.size());
    return out;
  }

 private:
  int fd_ = -1;
  std::string got_;
};

// Gives each test its own directory and its own process. Tests call start() themselves because
// they need different options, and one of them has to prepare a file before the program runs.
class ModemSimProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    link_ = dir_ / "ttyMU1a";
    control_ = dir_ / "modem-a.ctl";
    transcript_ = dir_ / "transcript.txt";
  }

  void start(const std::vector<std::string>& extra = {"--ready-delay", "20"}) {
    ASSERT_TRUE(sim_.start(
        modem_sim::command_line(testsupport::binary("bench/modem-sim/modem-sim"), link_, control_, transcript_, extra)))
        << sim_.error();
    // This line says that the program is up. The modem inside it becomes ready later, which only
    // the status on the control socket tells, hence the second wait.
    ASSERT_TRUE(sim_.wait_for_line("ready", 5s)) << sim_.output();
    // Past the boot announcements, so that opening the port (which
    // discards pending input, as the daemon does) leaves a quiet line.
    modem_sim::Client modem(control_);
    const auto deadline = Clock::now() + 5s;
    for (;;) {
      const auto status = modem.status();
      if (status && status->ready) break;
      ASSERT_LT(Clock::now(), deadline) << "never ready: " << modem.last_error();
      std::this_thread::sleep_for(5ms);
    }
  }

  // Declared before the child process so that it is destroyed after it: the directory goes only
  // once the process object is gone.
  TempDir dir_;
  std::string link_, control_, transcript_;
  testsupport::Child sim_;
};

TEST_F(ModemSimProgram, PlaysTheModemOnItsLineAndCleansUp) {
  start();
  struct stat st {};
  // lstat looks at the link itself; stat would follow it to the terminal device.
  ASSERT_EQ(::lstat(link_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  modem_sim::Client modem(control_);
  ASSERT_TRUE(modem.ping()) << modem.last_error();

  Port port(link_);
  ASSERT_TRUE(port.open());
  port.command("ATE0");
  // Echo is still on while this command is typed, so its own text comes back once. The replies
  // after it have none.
  EXPECT_EQ(port.read_until("OK\r\n"), "ATE0\r\r\nOK\r\n");
  for (const char* c : {"AT+CMEE=1", "AT+CMGF=1", "AT+CSDH=1", "AT+CNMI=2,2,0,0,0"}) {
    port.command(c);
    EXPECT_EQ(port.read_until("OK\r\n"), "\r\nOK\r\n") << c;
  }
  // Confirms through the control socket that the setting which makes the message below arrive
  // directly has been handled.
  ASSERT_TRUE(modem.wait_for_command("AT+CNMI=*", 2s)) << modem.last_error();

  modem_sim::IncomingSms sms;
  // ISO-8859-1 bytes. On the line they appear in CP437, 0xFC as 0x81 and 0xDF as 0xE1, with a
  // length of 4.
  sms.text = "Gr\xFC\xDF";
  const auto injected = modem.inject_sms(sms);
  ASSERT_TRUE(injected) << modem.last_error();
  EXPECT_TRUE(injected->direct);
  // The indication opens with an empty line, so it takes three reads: that line, the header and
  // the text.
  EXPECT_EQ(port.read_until("\r\n", 3s), "\r\n");
  EXPECT_EQ(port.read_until("\r\n", 3s),
            "+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+447785016005\",145,4\r\n");
  EXPECT_EQ(port.read_until("\r\n", 3s), "Gr\x81\xE1\r\n");

  port.command("AT+CMGS=+41791234567");
  EXPECT_EQ(port.read_until("> "), "\r\n> ");
  port.write("Hello\x1A");
  EXPECT_EQ(port.read_until("OK\r\n"), "\r\n+CMGS: 1\r\n\r\nOK\r\n");

  const auto sent = modem.wait_for_sent(1, 2s);
  ASSERT_TRUE(sent) << modem.last_error();
  ASSERT_EQ(sent->size(), 1u);
  EXPECT_EQ((*sent)[0].number, "+41791234567");
  EXPECT_EQ((*sent)[0].raw, "Hello");
  EXPECT_EQ((*sent)[0].outcome, "sent");

  const auto commands = modem.commands();
  ASSERT_TRUE(commands);
  // ATE0, the four settings, AT+CMGS and the <ctrl-z> that ended the text make seven.
  ASSERT_EQ(commands->size(), 7u);
  EXPECT_EQ(commands->front().line, "ATE0");
  EXPECT_EQ(commands->back().line, "<ctrl-z>");

  const std::string text = modem.transcript_text();
  EXPECT_NE(text.find(" >> AT+CMGS=+41791234567"), std::string::npos) << text;
  // The transcript spells control characters as escapes, so the backslashes here are literal text
  // in it.
  EXPECT_NE(text.find(" << \\r\\n+CMGS: 1\\r\\n\\r\\nOK\\r\\n"), std::string::npos) << text;

  // This wait is meant to fail: no such command was sent, and the error must name the pattern that
  // was awaited.
  EXPECT_FALSE(modem.wait_for_command("AT+CFUN=*", 100ms));
  EXPECT_NE(modem.last_error().find("AT+CFUN=*"), std::string::npos);

  // Stopped before the checks below, because the link and the socket are removed on exit.
  EXPECT_EQ(sim_.stop(), 0);
  EXPECT_NE(::lstat(link_.c_str(), &st), 0) << "link removed";
  EXPECT_NE(::lstat(control_.c_str(), &st), 0) << "socket removed";
  const std::string file = testsupport::read_file(transcript_);
  // The transcript keeps the reads as they came: a loaded machine may
  // deliver the command and its CR LF apart.
  EXPECT_NE(file.find(" >> ATE0"), std::string::npos) << file;
  EXPECT_NE(file.find("145,4\\r\\nGr\\x81\\xE1\\r\\n"), std::string::npos) << file;
}

TEST_F(ModemSimProgram, FaultsThroughTheClient) {
  start({"--echo-off", "--ready-delay", "20"});
  modem_sim::Client modem(control_);
  Port port(link_);
  ASSERT_TRUE(port.open());

  ASSERT_TRUE(modem.fault_error(1, "AT+CSMS", "\r\n+CMS ERROR: 500\r\n"));
  port.command("AT+CSMS=0");
  EXPECT_EQ(port.read_until("\r\n+CMS ERROR: 500\r\n"), "\r\n+CMS ERROR: 500\r\n");

  // Without a prefix the fault takes whichever command comes next, here the plain AT.
  ASSERT_TRUE(modem.fault_silence(1));
  port.command("AT");
  port.command("AT+CSQ");
  // Comparing everything read so far, and not just its end, is what proves that no OK for the
  // first command came before this.
  EXPECT_EQ(port.read_until("OK\r\n"), "\r\n+CSQ: 17,99\r\n\r\nOK\r\n") << "the silenced AT got nothing";

  ASSERT_TRUE(modem.set_csq(5, 0));
  port.command("AT+CSQ");
  EXPECT_EQ(port.read_until("OK\r\n"), "\r\n+CSQ: 5,0\r\n\r\nOK\r\n");

  ASSERT_TRUE(modem.remove_sim());
  EXPECT_EQ(port.read_until("\r\n+WIND: 0\r\n"), "\r\n+WIND: 0\r\n");
  ASSERT_TRUE(modem.insert_sim());
  // Reads up to the second announcement, so the first must be in front of it and nothing else
  // between them.
  EXPECT_EQ(port.read_until("\r\n+WIND: 4\r\n"), "\r\n+WIND: 1\r\n\r\n+WIND: 4\r\n");

  const auto status = modem.status();
  ASSERT_TRUE(status) << modem.last_error();
  EXPECT_TRUE(status->ready);
  EXPECT_FALSE(status->echo);

  // Errors of the channel come back as errors, not as a hang.
  EXPECT_FALSE(modem.clear_faults("everything"));
  EXPECT_NE(modem.last_error().find("error"), std::string::npos);
  // No program listens on this path. The client has to report that as an error, and its limit is
  // kept short.
  modem_sim::Client nobody(dir_ / "no-such.ctl", 500ms);
  EXPECT_FALSE(nobody.ping());
  EXPECT_FALSE(nobody.last_error().empty());
}

// Another SMS daemon's queries and a network that takes its time, from the
// command line and through the client.
TEST_F(ModemSimProgram, AnswersQueriesAndDelaysSentMessages) {
  start({"--echo-off", "--ready-delay", "20", "--answer-queries", "--network-delay", "300", "--charset", "gsm"});
  modem_sim::Client modem(control_);
  Port port(link_);
  ASSERT_TRUE(port.open());
  // Ends in CR alone, unlike command(), which adds CR LF.
  port.write("AT+CGMI\r");
  EXPECT_EQ(port.read_until("OK\r\n"), "\r\nEMU\r\n\r\nOK\r\n");
  port.command("AT+CSCS?");
  EXPECT_EQ(port.read_until("OK\r\n"), "\r\n+CSCS: \"GSM\"\r\n\r\nOK\r\n");

  port.command("AT+CMGF=1");
  port.read_until("OK\r\n");
  const auto send = [&port] {
    port.command("AT+CMGS=123");
    port.read_until("> ");
    port.write("Hi\x1A");
    // The clock starts after the Ctrl-Z is written, so the exchange up to the prompt is not part
    // of the measured time.
    const auto t0 = Clock::now();
    const std::string reply = port.read_until("OK\r\n");
    return std::make_pair(reply, Clock::now() - t0);
  };
  const auto [reply, took] = send();
  EXPECT_EQ(reply, "\r\n+CMGS: 1\r\n\r\nOK\r\n");
  EXPECT_GE(took, 299ms);  // the simulator's clock counts whole milliseconds

  ASSERT_TRUE(modem.set_network_delay(0ms));
  const auto status = modem.status();
  ASSERT_TRUE(status) << modem.last_error();
  EXPECT_EQ(status->network_delay_ms, 0);
  // The change applies without a restart, and the reference goes on from the first message.
  EXPECT_EQ(send().first, "\r\n+CMGS: 2\r\n\r\nOK\r\n");
}

TEST_F(ModemSimProgram, ADaemonThatStopsReadingDoesNotStallIt) {
  start();
  modem_sim::Client modem(control_);
  Port port(link_);
  ASSERT_TRUE(port.open());
  // Far more than the pseudo-terminal and the output queue hold.
  const std::string block(256 * 1024, 'x');
  // 8 blocks of 256 KiB make 2 MiB that nobody reads. Each request must still be answered, so the
  // program may not block on the full terminal.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(modem.emit(block)) << modem.last_error();
  EXPECT_TRUE(modem.ping()) << modem.last_error();

  // The daemon's writes are still taken while its input is full.
  port.command("AT+CSQ");
  ASSERT_TRUE(modem.wait_for_command("AT+CSQ", 2s)) << modem.last_error();
  const auto entries = modem.transcript();
  ASSERT_TRUE(entries);
  bool dropped = false;
  // Output that does not fit is discarded, and the transcript has to say so.
  for (const auto& e : *entries) dropped = dropped || e.bytes.find("dropped") != std::string::npos;
  EXPECT_TRUE(dropped);
  EXPECT_EQ(sim_.stop(), 0);
}

TEST_F(ModemSimProgram, LeavesFilesThatAreNotItsOwn) {
  // Puts an ordinary file where the program wants its link. It must refuse to start and leave the
  // content as it is.
  testsupport::write_file(link_, "a real file\n");
  const auto r =
      testsupport::run(modem_sim::command_line(testsupport::binary("bench/modem-sim/modem-sim"), link_, control_), 5s);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("not a symbolic link"), std::string::npos) << r.err;
  EXPECT_EQ(testsupport::read_file(link_), "a real file\n");

  const auto usage =
      testsupport::run(std::vector<std::string>{testsupport::binary("bench/modem-sim/modem-sim"), "--link"}, 5s);
  // An option without its value is a usage error, with exit status 2.
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage:"), std::string::npos);
  // Uses fresh paths because the first one is still occupied by the real file; otherwise that
  // could be the reason for the failure instead of the character set.
  const auto unknown_set =
      testsupport::run(modem_sim::command_line(testsupport::binary("bench/modem-sim/modem-sim"), link_ + "-2",
                                               control_ + "-2", "", {"--charset", "UCS2"}),
                       5s);
  EXPECT_EQ(unknown_set.status, 2) << "a character set the modem does not have";
}

}  // namespace
