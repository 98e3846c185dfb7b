// The daemon object at start-up: the reset and init exchange, the init
// strings, the loopback message, the AT exchange primitives and the SIM
// states. Time passes only in the fake, so the timings hold without waiting.
#include "tests/unit/mdmrelay/daemon_cases.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>

namespace {

using namespace daemon_cases;

// ---------------------------------------------------------------- start-up

TEST(StartUp, ResetsInitialisesSweepsQueriesAndReportsFree) {
  Rig rig;
  rig.start();
  // The escape goes out ahead of the reset. The whole sequence is compared, so a command added,
  // dropped or moved during start-up fails here.
  Lines expected = {"\x1b", "AT+CFUN=0"};
  expected.insert(expected.end(), init_commands.begin(), init_commands.end());
  expected.insert(expected.end(), {"AT+CMGL=\"REC UNREAD\"", "AT+CNMI=2,2,0,0,0", "AT+CSQ"});
  EXPECT_EQ(rig.modem.commands(), expected);
  EXPECT_EQ(rig.modem.reset_requests, std::vector<unsigned long>{0x545F});
  EXPECT_TRUE(has(rig.host.info, "livelog: [SEND] : Modem Reset unsuccessful"));
  EXPECT_TRUE(has(rig.host.info, "livelog: [SEND] : AT+CFUN=0"));
  EXPECT_TRUE(rig.d().sim_ready());
  EXPECT_EQ(rig.host.ld, Lines{"free:0\n"});
  EXPECT_EQ(rig.host.status, "1");
  EXPECT_EQ(rig.stats.snapshot().sig_val, "17");
  EXPECT_EQ(rig.stats.snapshot().sim_status, "Enabled");
}

TEST(StartUp, EndsATextEntryLeftByAnEarlierProcess) {
  Rig rig;
  // Feeding the fake directly leaves it in the middle of a message text when the daemon starts.
  // Its output is then cleared so that the daemon does not read answers meant for the earlier
  // process.
  rig.modem.write("AT+CMGS=+49\r\nhalf a mess");  // the earlier daemon died here
  rig.modem.output.clear();
  rig.start();
  // Index 0 is the old AT+CMGS line, so the daemon's own input begins at 1. Without the escape,
  // the modem would take AT+CFUN=0 as more message text; the empty text list shows that the half
  // message was not sent.
  EXPECT_EQ(rig.modem.lines[1], "<esc>");
  EXPECT_EQ(rig.modem.lines[2], "AT+CFUN=0");
  EXPECT_TRUE(rig.modem.texts.empty());
  EXPECT_TRUE(rig.d().sim_ready());
  EXPECT_EQ(rig.modem.commands().back(), "AT+CSQ");
}

TEST(StartUp, WaitsForTheReadyIndicationBeforeTheSecondCommand) {
  // The indication was taken with the reset's reply: nine looks, 20 s apart.
  Rig late;
  late.start();
  const int ate0 = late.modem.find("ATE0");
  const int cmee = late.modem.find("AT+CMEE=1");
  // The gap is 3 s for the reply to ATE0 plus nine looks of 20 s, which is 180 s.
  EXPECT_NEAR(late.modem.line_times[cmee] - late.modem.line_times[ate0], 3 + 180, 0.5);

  // The indication comes during the looks: the walk goes on at once.
  Rig prompt;
  // This reply to the reset carries no ready indication, so the daemon has to find it later,
  // during the looks.
  prompt.modem.script["AT+CFUN=0"] = {"\r\nOK\r\n\r\n+WIND: 1\r\n"};
  prompt.modem.emit_at(10, "\r\n+WIND: 4\r\n");
  prompt.start();
  const int a = prompt.modem.find("ATE0");
  const int c = prompt.modem.find("AT+CMEE=1");
  // The bound is the 3 s reply, a single 20 s look and 1 s of slack, far below the 183 s of the
  // full wait.
  EXPECT_LT(prompt.modem.line_times[c] - prompt.modem.line_times[a], 3 + 20 + 1);
  EXPECT_TRUE(prompt.d().sim_ready());
}

TEST(StartUp, ThreeRefusedInitCommandsStartTheResetAgain) {
  Rig rig;
  // The three refusals use up the first walk. After the second reset the command gets the fake's
  // ordinary answer, so it is sent 3 + 1 = 4 times. AT+WIND=9 comes later in the walk and is
  // therefore reached only once.
  rig.modem.script["AT+CSMS=0"] = {"\r\nERROR\r\n", "\r\nERROR\r\n", "\r\nERROR\r\n"};
  rig.start();
  EXPECT_EQ(rig.modem.count("AT+CFUN=0"), 2);
  EXPECT_EQ(rig.modem.count("AT+CSMS=0"), 4);
  EXPECT_EQ(rig.modem.count("AT+WIND=9"), 1);
  // The second reset follows the third refusal (3 s reply + 3 s pause per try).
  const int second_reset = rig.modem.find("AT+CFUN=0", static_cast<std::size_t>(rig.modem.find("AT+CFUN=0")) + 1);
  const int first_csms = rig.modem.find("AT+CSMS=0");
  // Three replies and two pauses of 3 s make 15 s: the tries go out at 0, 6 and 12 s, and the
  // third refusal at 15 s leads to the reset without a further pause.
  EXPECT_NEAR(rig.modem.line_times[second_reset] - rig.modem.line_times[first_csms], 15, 0.5);
}

TEST(StartUp, DriverResetRequestByModel) {
  // The index is the modem's own number and the count is how many modems the board has. Together
  // they select both the driver request and its argument.
  struct Case {
    int index, count;
    std::vector<unsigned long> requests;
    std::vector<int> arguments;
  } cases[] = {
      // clang-format off
      {0, 1, {0x545F}, {-1}},
      {2, 4, {0x5462}, {4}},
      {3, 4, {0x5462}, {6}},
      {5, 8, {0x5462}, {5}},
      {5, 4, {}, {}},  // no such modem on a four-modem board: nothing is asked
      // clang-format on
  };
  for (const auto& c : cases) {
    Rig rig(c.index, c.count);
    rig.start();
    EXPECT_EQ(rig.modem.reset_requests, c.requests) << c.index << "/" << c.count;
    EXPECT_EQ(rig.modem.reset_arguments, c.arguments) << c.index << "/" << c.count;
    // The free line carries the modem's index and is expected even in the last row, where no
    // driver request was made.
    EXPECT_EQ(rig.host.ld, Lines{"free:" + std::to_string(c.index) + "\n"});
  }
}

TEST(StartUp, InitStringsSetTheModemsCharacterSet) {
  // The first two rows differ only by a carriage return before the newline. The modem receives the
  // same command, yet the daemon's own idea of the character set stays at PCCP437. The third row
  // shows that a string is sent although no initstring1 comes before it.
  struct Case {
    const char* file;
    const char* sent;
    CharsetRow charset;
  } cases[] = {
      // clang-format off
      {"initstring1=AT+CSCS=\"HEX\"\n", "AT+CSCS=\"HEX\"", CharsetRow::hex},
      {"initstring1=AT+CSCS=\"HEX\"\r\n", "AT+CSCS=\"HEX\"", CharsetRow::pccp437},
      {"sim_number=\ninitstring2=AT+CSCS=\"GSM\"\ninitstring3=X\n", "AT+CSCS=\"GSM\"", CharsetRow::gsm},
      // clang-format on
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.write("/var/config/mdm0_initstrings", c.file);
    rig.start();
    const Lines cmds = rig.modem.commands();
    const int cnmi = rig.modem.find("AT+CNMI=2,2,0,0,0");
    // A failed search gives -1, which must stop the test before it is used as an index. The
    // configured string is expected directly after this command.
    ASSERT_GE(cnmi, 0);
    EXPECT_EQ(rig.modem.lines[static_cast<std::size_t>(cnmi) + 1], c.sent) << c.file;
    EXPECT_EQ(rig.d().charset().modem_charset(), c.charset) << c.file;
    EXPECT_EQ(rig.d().charset().current_encoding(), mdmrelay::row_encoding(c.charset)) << c.file;
  }
}

TEST(StartUp, LoopbackMessageToTheSimNumber) {
  Rig rig;
  rig.write("/var/config/mdm0_initstrings", "initstring1=AT+CSCS=\"GSM\"\nsim_number=+4917012\n");
  rig.start();
  const int cmgs = rig.modem.find("AT+CMGS=+4917012");
  // The checks below reach two lines back from the match, so a missing message has to end the test
  // here.
  ASSERT_GT(cmgs, 2);
  // The GSM default set is left for PCCP437 around it and restored after.
  EXPECT_EQ(rig.modem.lines[cmgs - 2], "AT+CSMP=1,167,0,0");
  EXPECT_EQ(rig.modem.lines[cmgs - 1], "AT+CSCS=\"PCCP437\"");
  EXPECT_EQ(rig.modem.lines[cmgs + 1], "<text>TIMESETTINGS_LOOP_BACK_MSG");
  EXPECT_EQ(rig.modem.lines[cmgs + 2], "AT+CSMP=1,167,0,4");
  EXPECT_EQ(rig.modem.lines[cmgs + 3], "AT+CSCS=\"GSM\"");
  EXPECT_EQ(rig.d().charset().state(), CharsetState::default_set);

  Rig none;
  none.write("/var/config/mdm0_initstrings", "sim_number=none\n");
  none.start();
  // The word none stands for no number and must not be dialled as one.
  EXPECT_EQ(none.modem.find("AT+CMGS=none"), -1);
}

// ---------------------------------------------------------------- AT exchange

TEST(AtExchange, IssueCommandTriesThreeTimes) {
  Rig rig;
  rig.start();
  rig.modem.script["AT+CSCS=\"HEX\""] = {"\r\nERROR\r\n", "\r\nERROR\r\n", "\r\nERROR\r\n", "\r\nOK\r\n"};
  rig.d().link().send_command_until_ok("AT+CSCS=\"HEX\"");
  EXPECT_EQ(rig.modem.count("AT+CSCS=\"HEX\""), 3);
  EXPECT_FALSE(rig.d().modem_busy());

  // An OK with a received SMS in the same reply ends the command and hands
  // the SMS on.
  rig.modem.script["AT+CSCS=\"GSM\""] = {"\r\nOK\r\n\r\n" + fake::Modem::cmt({})};
  rig.d().link().send_command_until_ok("AT+CSCS=\"GSM\"");
  EXPECT_EQ(rig.modem.count("AT+CSCS=\"GSM\""), 1);
  EXPECT_EQ(rig.host.reports, Lines{"SMSG^|^+123^|^21/03/05^|^10:11:12^|^Hi^|^0^|^"});
}

TEST(AtExchange, ReadFromTtyTimesOut) {
  Rig rig;
  rig.start();
  const double before = rig.modem.now;
  EXPECT_EQ(rig.d().link().read_storage_reply(599), "TIMED OUT");
  EXPECT_NEAR(rig.modem.now - before, 30, 0.01);
  EXPECT_FALSE(rig.d().link().read_reply_chunk(2047).has_value());
}

// ---------------------------------------------------------------- SIM state

TEST(SimState, WindIndicationsInOrderOfTheTests) {
  // The daemon is not started here, so the results come from the handler and the initial state
  // alone. In the third row the ready indication wins although the other one follows it, so the
  // order of the tests decides and not the order in the text. In the last row, 16 must not be
  // taken for 1 because it begins with the same digit.
  struct Case {
    const char* text;
    const char* status;
    const char* byte;
    bool ready;
  } cases[] = {
      // clang-format off
      {"\r\n+WIND: 0\r\n", "Disabled - No SIM", "0", false},
      {"\r\n+WIND: 1\r\n", "Disabled - SIM Inactive", "0", false},
      {"\r\n+WIND: 4\r\n\r\n+WIND: 1\r\n", "Enabled", "1", true},
      {"\r\n+WIND: 16\r\n", "Disabled - No SIM", "0", false},  // changes nothing
      // clang-format on
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.d().setup().handle_wind_indication(c.text);
    EXPECT_EQ(rig.stats.sim_status(), c.status) << c.text;
    EXPECT_EQ(rig.host.status, c.byte) << c.text;
    EXPECT_EQ(rig.d().sim_ready(), c.ready) << c.text;
  }
}

TEST(SimState, FreeIsReportedOnceAndOnlyWhenWritten) {
  Rig rig;
  rig.modem.sim_ready_after_restart = false;
  rig.start();
  EXPECT_FALSE(rig.d().sim_ready());
  EXPECT_TRUE(rig.host.ld.empty());
  // While the write fails, the report must not be marked as done, or the free line would be lost
  // for good.
  rig.host.ld_ok = false;
  rig.modem.output = "\r\n+WIND: 4\r\n";
  rig.pass();
  EXPECT_FALSE(rig.d().free_reported());
  rig.host.ld_ok = true;
  // The first round writes the line still owed, and the second shows that another ready indication
  // does not repeat it.
  for (int i = 0; i < 2; ++i) {
    rig.modem.output = "\r\n+WIND: 1\r\n\r\n+WIND: 4\r\n";
    rig.pass();
  }
  EXPECT_EQ(rig.host.ld, Lines{"free:0\n"});
}

}  // namespace
