// The role headers, the access check and the signal lines through the real
// pagewright, with the session user file, the pid file and real processes.
#include "bench/common/byte_order.h"
#include "tests/pages/engine/page_case.h"

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <filesystem>

using namespace pagecase;
using testsupport::file_exists;

namespace {

using Headers = PageCase;

TEST_F(Headers, RoleHeadersAndAccessCheckBySessionUser) {
  const std::string t = tmpl("home.html",
                             "~webscript disp_smssend~|~webscript disp_smsinbox~|~webscript disp_smsoutbox~|"
                             "~webscript disp_homepage~|~webscript check_user_level~");
  // The administrator's headers, an ordinary user's headers and the access
  // check's redirection, or nothing without a user.
  struct Case {
    std::string session;    // "" for no file
    std::string tmp, tmpp;  // the access traces afterwards ("-" for none)
  };
  const Case cases[] = {
      // clang-format off
      {"RADDR=10.1.1.9\nusername=admin\n", "-", "username=admin\n"},
      {"RADDR=10.1.1.9\nusername=operator\n", "username=operator\n", "-"},
      // A name that only holds "admin" is an ordinary user, the inbox too.
      {"username=sysadmin\n", "username=sysadmin\n", "-"},
      // No user line: the inbox header is decided by the first other line.
      {"RADDR=1.2.3.4\nlogin=yes\n", "-", "-"},
      {"RADDR=1.2.3.4\n", "-", "-"},
      {"", "-", "-"},
      // clang-format on
  };
  for (const Case& c : cases) {
    ::unlink("/var/run/tmp");
    ::unlink("/var/run/tmpp");
    ::unlink("/var/run/tmp_ses_file");
    if (!c.session.empty()) write_file("/var/run/tmp_ses_file", c.session);
    expect_golden(c.session.empty() ? "no session" : c.session, page({t}).out);
    EXPECT_EQ(file_exists("/var/run/tmp") ? read_file("/var/run/tmp") : "-", c.tmp) << c.session;
    EXPECT_EQ(file_exists("/var/run/tmpp") ? read_file("/var/run/tmpp") : "-", c.tmpp) << c.session;
  }
}

// A pid file whose first record names pid.
void write_pid_file(pid_t pid) {
  std::string record(20, '\0');
  std::memcpy(record.data(), "/dev/ttyMU1a", 12);
  bench::put_int(record, 16, std::uint16_t(pid));
  write_file("/var/run/mdmrelay_pid_file", record);
}

// A process whose name is the modem daemon's: a copy of sleep, which the
// signal ends, so its end tells that the page signalled it.
pid_t start_named_process(const std::string& name) {
  const std::string path = "/var/bench/" + name;
  std::filesystem::create_directories("/var/bench");
  // Linux takes a process's name from the file it executes, so the copy's file name is what
  // counts. It also refuses to write to a running program, so an earlier process of the same name
  // must have ended before this copy.
  std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
  ::chmod(path.c_str(), 0755);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(path.c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Until the exec the child still carries the test program's name, and the page would take it for
  // a stranger. The wait is at most 200 times 5 ms, about one second.
  for (int i = 0; i < 200; ++i) {  // until it runs under its new name
    if (read_file("/proc/" + std::to_string(pid) + "/comm") == name + "\n") break;
    ::usleep(5000);
  }
  return pid;
}

// How a child ended: the signal that ended it, 0 if it is still running.
int ended_by(pid_t pid) {
  // The child is reaped on each path, so this can be asked once per process. One still running is
  // killed first, and -1 means that it exited without a signal.
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return 0;
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

using SignalLines = PageCase;

const std::vector<std::string> fast = {"PAGEWRIGHT_TIME_SCALE=0.01"};

TEST_F(SignalLines, WithoutPidFileTheSignalFileIsReadAsItStands) {
  // The first keyword prints line one of the signal file and the second prints line two, each with
  // its newline and with markup escaped. Without a pid file, a missing signal file gives empty
  // text, not the fallback.
  const std::string t = tmpl("status.html", "[~webscript signal_display~][~webscript totSentMsg~]");
  EXPECT_EQ(page({t}, fast).out, "[][]");
  write_file("/var/run/sigStrength", "-71 dBm <b>\n1234\n");
  EXPECT_EQ(page({t}, fast).out, "[-71 dBm &lt;b&gt;\n][1234\n]");
  write_file("/var/run/sigStrength", "only one line");
  EXPECT_EQ(page({t}, fast).out, "[only one line][]");
}

TEST_F(SignalLines, TheModemDaemonIsSignalledAndAMissingFileGivesTheFallback) {
  // The stand-in daemon ends on the signal, so each keyword gets its own.
  for (const auto& [keyword, fallback] : {std::pair{"signal_display", "SIG3"}, std::pair{"totSentMsg", "tot3"}}) {
    const std::string t = tmpl("status.html", std::string("[~webscript ") + keyword + "~]");
    // The copy of sleep never writes the signal file, so the page has to print the fallback. Once
    // signalled it stays a zombie until ended_by() reaps it, which is why one process could not
    // serve both keywords.
    const pid_t daemon = start_named_process("mdmrelay");
    write_pid_file(daemon);
    EXPECT_EQ(page({t}, fast).out, std::string("[") + fallback + "]");
    // SIGUSR1 ends a program that does not handle it, so the wait status shows which signal the
    // page sent.
    EXPECT_EQ(ended_by(daemon), SIGUSR1) << keyword;
  }
}

// The wait after the signal ends when the daemon has replaced its
// statistics file: with the bounds scaled far beyond the run's own limit,
// the page still ends, with both lines.
TEST_F(SignalLines, TheWaitEndsWhenTheDaemonHasAnswered) {
  write_file("/var/bench/stats-source-a", "sigVal=20\n");
  testsupport::Child daemon;
  ASSERT_TRUE(daemon.start({testsupport::binary("bench/doubles/daemon-double/mdmrelay"), "--device", "/dev/ttyMU1a",
                            "--stats-from", "/var/bench/stats-source-a"}))
      << daemon.error();
  ASSERT_TRUE(daemon.wait_for_line("ready"));
  write_file("/var/run/sigStrength", "-60\n99\n");
  const std::string t = tmpl("status.html", "[~webscript signal_display~][~webscript totSentMsg~]");
  EXPECT_EQ(page({t}, {"PAGEWRIGHT_TIME_SCALE=100"}).out, "[-60\n][99\n]");
  EXPECT_EQ(read_file("/var/bench/mdmrelay0-signals"), "SIGUSR1\nSIGUSR1\n");
}

TEST_F(SignalLines, AStaleRecordNamingAnotherProgramIsNotSignalled) {
  const std::string t = tmpl("status.html", "[~webscript signal_display~][~webscript totSentMsg~]");
  const pid_t other = start_named_process("sleeper");
  write_pid_file(other);
  write_file("/var/run/sigStrength", "-60\n99\n");
  // The process exists but has another name, so the page leaves it alone and still prints the
  // file's lines.
  EXPECT_EQ(page({t}, fast).out, "[-60\n][99\n]");
  EXPECT_EQ(ended_by(other), 0);
  // Record 0 and a record of init are never signalled either.
  for (pid_t pid : {0, 1}) {
    write_pid_file(pid);
    ::unlink("/var/run/sigStrength");
    EXPECT_EQ(page({t}, fast).out, "[SIG3][tot3]") << pid;
  }
}

TEST_F(SignalLines, AZombieDaemonPrintsNothing) {
  const std::string t = tmpl("status.html", "[~webscript signal_display~][~webscript totSentMsg~]");
  const pid_t zombie = ::fork();
  if (zombie == 0) ::_exit(0);
  for (int i = 0;
       i < 200 && read_file("/proc/" + std::to_string(zombie) + "/status").find("zombie") == std::string::npos; ++i)
    ::usleep(5000);
  write_pid_file(zombie);
  write_file("/var/run/sigStrength", "-60\n99\n");
  EXPECT_EQ(page({t}, fast).out, "[][]");
  ::waitpid(zombie, nullptr, 0);
}

}  // namespace
