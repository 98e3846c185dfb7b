// The daemon object's command channel and its unfinished-jobs list,
// restarts and SIGUSR2.
#include "tests/unit/mdmrelay/daemon_cases.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>

namespace {

using namespace daemon_cases;

// ---------------------------------------------------------------- command channel

TEST(Commands, ControlCommands) {
  Rig rig;
  rig.write("/var/config/http_server_conf", "timeout=10\nstatus=enable\n");
  rig.start();
  EXPECT_EQ(rig.d().state().http.timeout, 10);
  EXPECT_TRUE(rig.d().state().http.status_on);

  // Only the first of these four commands takes effect. The bare CSQ lacks AT, AT with fifty
  // letters is 52 characters long, and the last would bring a second command, AT+CFUN=0, into
  // later signal queries behind a line end.
  rig.command("cmd sig_strength_cmd AT+CSQ=1");
  EXPECT_EQ(rig.d().state().query_command, "AT+CSQ=1");
  rig.command("cmd sig_strength_cmd CSQ");  // no AT: ignored
  rig.command("cmd sig_strength_cmd AT" + std::string(50, 'Q'));
  rig.command("cmd sig_strength_cmd AT+CSQ\r\nAT+CFUN=0");
  EXPECT_EQ(rig.d().state().query_command, "AT+CSQ=1");

  rig.command("cmd set_international_num_dial 12");
  EXPECT_EQ(rig.d().state().max_digits, 12);
  rig.command("cmd set-sms-timer 30");
  EXPECT_EQ(rig.d().state().http.timeout, 30);
  // Two equal commands give three lines on standard error: the first changes the status and writes
  // both texts, the second finds it off already and writes only "Status Entered".
  rig.command("cmd set-sms-status disable");
  EXPECT_FALSE(rig.d().state().http.status_on);
  rig.command("cmd set-sms-status disable");
  EXPECT_EQ(rig.host.stderr_text, "Status Entered\r\nStatus exit\r\nStatus Entered\r\n");

  // Start-up has sent AT+CFUN=0 once, so a count of two means one reset from this command.
  rig.command("cmd reset_modem");
  EXPECT_EQ(rig.modem.count("AT+CFUN=0"), 2);

  const std::size_t warnings = rig.host.warnings.size();
  rig.daemon->commands().take_datagram({"", true});
  EXPECT_EQ(rig.host.warnings.size(), warnings + 1);
}

TEST(Commands, ReregisterFileResetsWithCfun1) {
  Rig rig;
  rig.start();
  // The file is a request for one reset: the pass deletes it, so the next pass does not reset
  // again. Its suffix is the modem's index.
  rig.write("/var/run/reregister_now.0", "");
  rig.pass();
  EXPECT_FALSE(std::filesystem::exists(rig.path("/var/run/reregister_now.0")));
  EXPECT_EQ(rig.modem.count("AT+CFUN=1"), 1);
}

// ---------------------------------------------------------------- unfinished jobs

TEST(Jobs, ListedOncePerAcceptedJobAndRemovedExactly) {
  Rig rig;
  rig.start();
  rig.modem.sim_ready_after_restart = true;
  rig.d().setup().handle_wind_indication("\r\n+WIND: 0\r\n");  // hold the queue
  const std::string a = rig.job("a", 0, "Hi", {"+1"});
  const std::string ab = rig.job("ab", 0, "Ho", {"+2"});
  rig.command(a);
  rig.command(ab);
  rig.command(a);
  EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"), "0 0 -1 " + a + "\n0 0 -1 " + ab + "\n0 0 -1 " + a + "\n");
  rig.d().setup().handle_wind_indication("\r\n+WIND: 4\r\n");
  rig.pass();  // its number
  EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"), "64 1 -1 " + a + "\n0 0 -1 " + ab + "\n0 0 -1 " + a + "\n");
  rig.pass();  // its end
  // The first job ended; the job whose path begins with its path stays.
  EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"), "0 0 -1 " + ab + "\n0 0 -1 " + a + "\n");
  rig.drain();
  EXPECT_EQ(results(rig), (Lines{"Msg_Modem:0:1:0\n", "Msg_Modem:0:1:0\n", "Msg_Modem:0:0:0\n"}));
  EXPECT_FALSE(std::filesystem::exists(rig.path("/var/run/unfinished_jobs.0")));
}

TEST(Jobs, RestartResumesAfterTheLastNumberServed) {
  Rig rig;
  rig.start();
  // The command's own pass serves +1 and the next one +2, so the restarted daemon has to go on at
  // +3.
  rig.command(rig.job("j1", 0, "Hi", {"+1", "+2", "+3", "+4"}));
  rig.pass();
  EXPECT_EQ(rig.modem.count("AT+CMGS=+2"), 1);
  rig.restart();
  rig.drain();
  for (const char* n : {"AT+CMGS=+1", "AT+CMGS=+2", "AT+CMGS=+3", "AT+CMGS=+4"}) EXPECT_EQ(rig.modem.count(n), 1) << n;
  EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:0\n"});
}

TEST(Jobs, ReloadTakesOnlyThisModemsJobsWithTheirPositions) {
  Rig rig(1, 4);
  const std::string first = rig.job("first", 0, "Hi", {"+1", "+2", "+3"});
  const std::string second = rig.job("second", 0, "Ho", {"+4"});
  const std::string other = rig.job("other", 0, "Hu", {"+5"});
  // The offset is 12 + 2 + 100 = 114, where +3 begins, so "Hi" goes out once, to +3 alone.
  const std::string after_two = std::to_string(12 + 2 + 2 * 50);
  rig.write("/var/run/unfinished_jobs.1", after_two + " 2 -1 " + first + "\n0 0 -1 " + second + "\n");
  rig.write("/var/run/unfinished_jobs.0", "0 0 -1 " + other + "\n");
  rig.start();
  rig.drain();
  EXPECT_EQ(rig.modem.texts, (Lines{"Hi", "Ho"}));
  EXPECT_EQ(rig.modem.count("AT+CMGS=+3"), 1);
  EXPECT_EQ(rig.modem.count("AT+CMGS=+1"), 0);
  EXPECT_EQ(rig.modem.count("AT+CMGS=+5"), 0);
  EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"), "0 0 -1 " + other + "\n");
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST(Jobs, TwoSigusr2SetTheJobAsideAndTakeItUpAgain) {
  Rig rig;
  rig.start();
  rig.command(rig.job("a", 1, "Hi", {"+1", "+2", "+3"}));
  EXPECT_EQ(rig.modem.count("AT+CMGS=+1"), 1);
  rig.flags.usr2 = 1;
  rig.command(rig.job("b", 0, "Ho", {"+9"}));  // a set aside, b accepted and served
  // 4294967295 is -1 as an unsigned 32-bit number and marks the job set aside. The result of b
  // follows only in the pass that ends it.
  EXPECT_EQ(rig.host.ld.back(), "Msg_Modem:0:1:4294967295\n");
  EXPECT_EQ(rig.modem.count("AT+CMGS=+9"), 1);
  EXPECT_EQ(rig.d().charset().state(), CharsetState::default_set);
  rig.pass();  // b ends
  rig.pass();
  EXPECT_EQ(rig.modem.count("AT+CMGS=+2"), 0);
  rig.flags.usr2 = 1;
  rig.pass();  // a back in the queue, with its next number
  rig.drain();
  // The order on the wire shows that a goes on at +2 instead of sending to +1 again.
  const Lines sends = [&] {
    Lines s;
    for (const auto& l : rig.modem.commands())
      if (l.rfind("AT+CMGS=", 0) == 0) s.push_back(l);
    return s;
  }();
  EXPECT_EQ(sends, (Lines{"AT+CMGS=+1", "AT+CMGS=+9", "AT+CMGS=+2", "AT+CMGS=+3"}));
  EXPECT_EQ(results(rig), (Lines{"Msg_Modem:0:1:4294967295\n", "Msg_Modem:0:1:0\n", "Msg_Modem:0:1:0\n"}));

  // Without a ready SIM there is no "free:0" first, so the signal's "busy:0" is the only message.
  Rig idle;
  idle.modem.sim_ready_after_restart = false;
  idle.start();
  idle.flags.usr2 = 1;
  idle.pass();
  EXPECT_EQ(idle.host.ld, Lines{"busy:0\n"});
}

}  // namespace
