// The daemon object against a scripted modem: the start-up exchange, the SIM
// states, receiving, sending in parts, the command channel, the job list,
// SIGUSR2 and the statistics. Time passes only in the fake, so the daemon's
// timings hold without waiting for them.
#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon/daemon.h"
#include "tests/unit/mdmrelay/fake_modem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using fake::Rig;
using mdmrelay::CharsetRow;
using mdmrelay::CharsetState;
using Lines = std::vector<std::string>;

bool has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The LD messages that are job results.
Lines results(const Rig& rig) {
  Lines out;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; it
  // leaves out the "free:" and "busy:" messages.
  for (const auto& l : rig.host.ld)
    if (l.rfind("Msg_Modem:", 0) == 0) out.push_back(l);
  return out;
}

// The order matters: start-up sends these one after another behind the reset. Strings from the
// initstrings file follow the last one, and AT+CNMI is sent a second time at the end of the sweep.
const Lines init_commands = {"ATE0", "AT+CMEE=1", "AT+CMGF=1", "AT+CSDH=1",
                             "AT+WUSS=1", "AT+CSMS=0", "AT+WIND=9", "AT+CNMI=2,2,0,0,0"};

// ---------------------------------------------------------------- start-up

TEST(StartUp, ResetsInitialisesSweepsQueriesAndReportsFree) {
  Rig rig;
  rig.start();
  // On a one-modem board with empty storage the whole exchange is thirteen lines: escape, reset,
  // the eight initialisation commands, the unread list, AT+CNMI again and the signal query.
  Lines expected = {"\x1b", "AT+CFUN=0"};
  expected.insert(expected.end(), init_commands.begin(), init_commands.end());
  expected.insert(expected.end(), {"AT+CMGL=\"REC UNREAD\"", "AT+CNMI=2,2,0,0,0", "AT+CSQ"});
  EXPECT_EQ(rig.modem.commands(), expected);
  EXPECT_EQ(rig.modem.reset_requests, std::vector<unsigned long>{0x545F});
  EXPECT_TRUE(has(rig.host.info, "livelog: [SEND] : Modem Reset unsuccessful"));
  EXPECT_TRUE(has(rig.host.info, "livelog: [SEND] : AT+CFUN=0"));
  EXPECT_TRUE(rig.d().sim_ready());
  // "free:0" is the only message, and the status byte "1" goes with the "Enabled" SIM state; the
  // signal value is the answer to the AT+CSQ that closes the exchange.
  EXPECT_EQ(rig.host.ld, Lines{"free:0\n"});
  EXPECT_EQ(rig.host.status, "1");
  EXPECT_EQ(rig.stats.snapshot().sig_val, "17");
  EXPECT_EQ(rig.stats.snapshot().sim_status, "Enabled");
}

TEST(StartUp, EndsATextEntryLeftByAnEarlierProcess) {
  Rig rig;
  rig.modem.write("AT+CMGS=+49\r\nhalf a mess");  // the earlier daemon died here
  rig.modem.output.clear();
  rig.start();
  // The escape has to come before the reset command: a modem still in text entry would take
  // AT+CFUN=0 as part of the message. No text counts as sent, so the half message was dropped.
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
  // Nine looks of 20 s make 180 s, and the reply to ATE0 takes 3 s more, so the second command
  // follows after 183 s of fake time.
  EXPECT_NEAR(late.modem.line_times[cmee] - late.modem.line_times[ate0], 3 + 180, 0.5);

  // The indication comes during the looks: the walk goes on at once.
  Rig prompt;
  // The reset's reply carries only indication 1 here, so the ready indication, 4, is still to come
  // when the looks begin.
  prompt.modem.script["AT+CFUN=0"] = {"\r\nOK\r\n\r\n+WIND: 1\r\n"};
  prompt.modem.emit_at(10, "\r\n+WIND: 4\r\n");
  prompt.start();
  const int a = prompt.modem.find("ATE0");
  const int c = prompt.modem.find("AT+CMEE=1");
  // The bound is the 3 s reply, a single 20 s look and 1 s to spare: a daemon that sat out all
  // nine looks would need 183 s.
  EXPECT_LT(prompt.modem.line_times[c] - prompt.modem.line_times[a], 3 + 20 + 1);
  EXPECT_TRUE(prompt.d().sim_ready());
}

TEST(StartUp, ThreeRefusedInitCommandsStartTheResetAgain) {
  Rig rig;
  // The scripted answers are used up in order. After three errors the fake gives its normal
  // answer, so the second walk gets past this command.
  rig.modem.script["AT+CSMS=0"] = {"\r\nERROR\r\n", "\r\nERROR\r\n", "\r\nERROR\r\n"};
  rig.start();
  // Four AT+CSMS=0 are three refused and one accepted. AT+WIND=9 comes later in the walk, so it is
  // seen once: the first walk never reached it.
  EXPECT_EQ(rig.modem.count("AT+CFUN=0"), 2);
  EXPECT_EQ(rig.modem.count("AT+CSMS=0"), 4);
  EXPECT_EQ(rig.modem.count("AT+WIND=9"), 1);
  // The second reset follows the third refusal (3 s reply + 3 s pause per try).
  const int second_reset = rig.modem.find("AT+CFUN=0", static_cast<std::size_t>(rig.modem.find("AT+CFUN=0")) + 1);
  const int first_csms = rig.modem.find("AT+CSMS=0");
  // Three replies of 3 s and the two pauses of 3 s between them make 15 s; no pause stands between
  // the third refusal and the reset.
  EXPECT_NEAR(rig.modem.line_times[second_reset] - rig.modem.line_times[first_csms], 15, 0.5);
}

TEST(StartUp, DriverResetRequestByModel) {
  struct Case {
    int index, count;
    std::vector<unsigned long> requests;
    std::vector<int> arguments;
  } cases[] = {
      {0, 1, {0x545F}, {-1}},
      {2, 4, {0x5462}, {4}},
      {3, 4, {0x5462}, {6}},
      {5, 8, {0x5462}, {5}},
      {5, 4, {}, {}},  // no such modem on a four-modem board: nothing is asked
  };
  // The request depends on the number of modems on the board and the argument on the modem's
  // index, though the two are not equal: index 2 gives 4 and index 3 gives 6. Even where nothing
  // is asked of the driver, start-up runs through and reports the modem free.
  for (const auto& c : cases) {
    Rig rig(c.index, c.count);
    rig.start();
    EXPECT_EQ(rig.modem.reset_requests, c.requests) << c.index << "/" << c.count;
    EXPECT_EQ(rig.modem.reset_arguments, c.arguments) << c.index << "/" << c.count;
    EXPECT_EQ(rig.host.ld, Lines{"free:" + std::to_string(c.index) + "\n"});
  }
}

TEST(StartUp, InitStringsSetTheModemsCharacterSet) {
  struct Case {
    const char* file;
    const char* sent;
    CharsetRow charset;
  } cases[] = {
      {"initstring1=AT+CSCS=\"HEX\"\n", "AT+CSCS=\"HEX\"", CharsetRow::hex},
      {"initstring1=AT+CSCS=\"HEX\"\r\n", "AT+CSCS=\"HEX\"", CharsetRow::pccp437},
      {"sim_number=\ninitstring2=AT+CSCS=\"GSM\"\ninitstring3=X\n", "AT+CSCS=\"GSM\"", CharsetRow::gsm},
  };
  for (const auto& c : cases) {
    Rig rig;
    // The file has to be there before start, which sends its strings within the start-up exchange.
    rig.write("/var/config/mdm0_initstrings", c.file);
    rig.start();
    const Lines cmds = rig.modem.commands();
    const int cnmi = rig.modem.find("AT+CNMI=2,2,0,0,0");
    // A missing line is reported as -1; converted and increased by one it would become index 0 and
    // compare the wrong line, so the test stops here instead.
    ASSERT_GE(cnmi, 0);
    EXPECT_EQ(rig.modem.lines[static_cast<std::size_t>(cnmi) + 1], c.sent) << c.file;
    // The daemon's own record of the character set decides how later texts are converted. For the
    // file with a carriage return the same command reaches the modem, but the record stays at
    // PCCP437.
    EXPECT_EQ(rig.d().charset().modem_charset(), c.charset) << c.file;
    EXPECT_EQ(rig.d().charset().current_encoding(), mdmrelay::row_encoding(c.charset)) << c.file;
  }
}

TEST(StartUp, LoopbackMessageToTheSimNumber) {
  Rig rig;
  rig.write("/var/config/mdm0_initstrings", "initstring1=AT+CSCS=\"GSM\"\nsim_number=+4917012\n");
  rig.start();
  const int cmgs = rig.modem.find("AT+CMGS=+4917012");
  // The checks below read two lines back from this index, so it has to be large enough.
  ASSERT_GT(cmgs, 2);
  // The GSM default set is left for PCCP437 around it and restored after.
  EXPECT_EQ(rig.modem.lines[cmgs - 2], "AT+CSMP=1,167,0,0");
  EXPECT_EQ(rig.modem.lines[cmgs - 1], "AT+CSCS=\"PCCP437\"");
  EXPECT_EQ(rig.modem.lines[cmgs + 1], "<text>TIMESETTINGS_LOOP_BACK_MSG");
  // The way back has the same order as the way in: first the coding in AT+CSMP, then the character
  // set. Here they return to 4 and GSM, the set the init string chose, not to PCCP437.
  EXPECT_EQ(rig.modem.lines[cmgs + 2], "AT+CSMP=1,167,0,4");
  EXPECT_EQ(rig.modem.lines[cmgs + 3], "AT+CSCS=\"GSM\"");
  EXPECT_EQ(rig.d().charset().state(), CharsetState::default_set);

  Rig none;
  // The word "none" means that no number is set; taken literally it would give AT+CMGS=none.
  none.write("/var/config/mdm0_initstrings", "sim_number=none\n");
  none.start();
  EXPECT_EQ(none.modem.find("AT+CMGS=none"), -1);
}

// ---------------------------------------------------------------- AT exchange

TEST(AtExchange, IssueCommandTriesThreeTimes) {
  Rig rig;
  rig.start();
  // The fourth answer would be an OK, but the command gives up after three tries and never asks
  // for it. The modem must not stay marked busy after the failure.
  rig.modem.script["AT+CSCS=\"HEX\""] = {"\r\nERROR\r\n", "\r\nERROR\r\n", "\r\nERROR\r\n", "\r\nOK\r\n"};
  rig.d().link().issue_command_to_modem("AT+CSCS=\"HEX\"");
  EXPECT_EQ(rig.modem.count("AT+CSCS=\"HEX\""), 3);
  EXPECT_FALSE(rig.d().modem_busy());

  // An OK with a received SMS in the same reply ends the command and hands
  // the SMS on.
  rig.modem.script["AT+CSCS=\"GSM\""] = {"\r\nOK\r\n\r\n" + fake::Modem::cmt({}) };
  // The message arrives behind the OK in the same read. If the reply were dropped once OK was
  // found, the SMS would be lost, as the modem does not send it again here.
  rig.d().link().issue_command_to_modem("AT+CSCS=\"GSM\"");
  EXPECT_EQ(rig.modem.count("AT+CSCS=\"GSM\""), 1);
  EXPECT_EQ(rig.host.reports, Lines{"SMSG^|^+123^|^21/03/05^|^10:11:12^|^Hi^|^0^|^"});
}

TEST(AtExchange, ReadFromTtyTimesOut) {
  Rig rig;
  rig.start();
  const double before = rig.modem.now;
  // 600 waits make 30 s of fake time, so the argument counts steps of 50 ms.
  EXPECT_EQ(rig.d().link().read_from_ttyfd(600), "TIMED OUT");
  EXPECT_NEAR(rig.modem.now - before, 30, 0.01);
  // Silence comes back as an empty optional here, not as the "TIMED OUT" text of the call above.
  EXPECT_FALSE(rig.d().link().read_atcmd_response(2048).has_value());
}

// ---------------------------------------------------------------- SIM state

TEST(SimState, WindIndicationsInOrderOfTheTests) {
  struct Case {
    const char* text;
    const char* status;
    const char* byte;
    bool ready;
  } cases[] = {
      {"\r\n+WIND: 0\r\n", "Disabled - No SIM", "0", false},
      {"\r\n+WIND: 1\r\n", "Disabled - SIM Inactive", "0", false},
      {"\r\n+WIND: 4\r\n\r\n+WIND: 1\r\n", "Enabled", "1", true},
      {"\r\n+WIND: 16\r\n", "Disabled - No SIM", "0", false},  // changes nothing
  };
  // The handler is called without a start, so each case begins from the initial state, "Disabled -
  // No SIM". In the third text 4 wins although 1 comes after it, so the last indication does not
  // decide. In the fourth, 16 must not be taken for 1, which would give "SIM Inactive".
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
  // A failed write must leave the flag unset; otherwise the load distributor would never hear that
  // this modem is free.
  rig.host.ld_ok = false;
  rig.modem.output = "\r\n+WIND: 4\r\n";
  rig.pass();
  EXPECT_FALSE(rig.d().free_reported());
  rig.host.ld_ok = true;
  // The first round repeats the report that failed, and the second shows that losing and regaining
  // the SIM does not send it again.
  for (int i = 0; i < 2; ++i) {
    rig.modem.output = "\r\n+WIND: 1\r\n\r\n+WIND: 4\r\n";
    rig.pass();
  }
  EXPECT_EQ(rig.host.ld, Lines{"free:0\n"});
}

// ---------------------------------------------------------------- receiving

TEST(Receive, DirectIndicationsAreReported) {
  struct Case {
    const char* name;
    int index;
    const char* files;  // mung.conf
    fake::StoredSms sms;
    const char* time;
    std::string report;
  } cases[] = {
      {"index 0", 0, "", {}, "21/03/05,10:11:12+04", "SMSG^|^+123^|^21/03/05^|^10:11:12^|^Hi^|^0^|^"},
      {"index 3", 3, "", {}, "21/03/05,10:11:12+04", std::string("SMSG\x03^|^+123^|^21/03/05^|^10:11:12^|^Hi^|^0^|^")},
      {"negative zone", 0, "", {}, "21/03/05,23:59:59-08", "SMSG^|^+123^|^21/03/05^|^23:59:59^|^Hi^|^0^|^"},
      {"cp437", 0, "", {"+1", "\x8E\x81", "\"+44\"", 0}, "21/03/05,10:11:12+04",
       "SMSG^|^+1^|^21/03/05^|^10:11:12^|^\xC4\xFC^|^0^|^"},
      {"ucs2 unconverted", 0, "", {"+1", "00C400FC", "\"+44\"", 8}, "21/03/05,10:11:12+04",
       "SMSG^|^+1^|^21/03/05^|^10:11:12^|^00C400FC^|^2^|^"},
      {"8-bit", 0, "", {"+1", "\x8E", "\"+44\"", 4}, "21/03/05,10:11:12+04",
       "SMSG^|^+1^|^21/03/05^|^10:11:12^|^\x8E^|^1^|^"},
      {"plus substituted", 0, "mung_incoming_sms_plus=0x20\n", {"+1", "1+1=2", "\"+44\"", 0},
       "21/03/05,10:11:12+04", "SMSG^|^+1^|^21/03/05^|^10:11:12^|^1 1=2^|^0^|^"},
      {"plus kept", 0, "mung_incoming_sms_plus=43\n", {"+1", "1+1", "\"+44\"", 0}, "21/03/05,10:11:12+04",
       "SMSG^|^+1^|^21/03/05^|^10:11:12^|^1+1^|^0^|^"},
      {"percent in text", 0, "", {"+1", "100%s", "\"+44\"", 0}, "21/03/05,10:11:12+04",
       "SMSG^|^+1^|^21/03/05^|^10:11:12^|^100%s^|^0^|^"},
  };
  // The last field of a stored SMS is its coding: 0 is converted to ISO (\x8E becomes \xC4), 4 is
  // reported as encoding 1 and 8 as encoding 2, both with their text unchanged. The setting names
  // the byte that replaces a plus, as 0x20 or as decimal 43, which is the plus itself.
  for (const auto& c : cases) {
    // The board has eight modems so that index 3 exists; only an index above zero adds its byte
    // after "SMSG".
    Rig rig(c.index, 8);
    if (*c.files) rig.write("/var/config/mung.conf", c.files);
    rig.start();
    rig.modem.output = "\r\n" + fake::Modem::cmt(c.sms, c.time);
    rig.pass();
    EXPECT_EQ(rig.host.reports, Lines{c.report}) << c.name;
  }
  Rig rig;
  rig.start();
  rig.modem.output = "\r\n" + fake::Modem::cmt({});
  rig.pass();
  EXPECT_TRUE(has(rig.host.info, "recvlog: [RECV FROM] : +123 : [MSG] : Hi"));
}

TEST(Receive, TwoIndicationsInOneReadAreTwoReports) {
  Rig rig;
  rig.start();
  // Both messages are waiting before the pass begins, so one pass has to work through the whole
  // buffer and not stop after the first.
  rig.modem.output = "\r\n" + fake::Modem::cmt({"+1", "a"}) + "\r\n" + fake::Modem::cmt({"+2", "b"});
  rig.pass();
  ASSERT_EQ(rig.host.reports.size(), 2u);
  EXPECT_EQ(rig.host.reports[1], "SMSG^|^+2^|^21/03/05^|^10:11:12^|^b^|^0^|^");
  rig.stats.tick();
  EXPECT_EQ(rig.stats.snapshot().recv_rate, 1);  // two received, halved
}

TEST(Receive, HexTextsWhileTheModemHoldsHex) {
  Rig rig;
  rig.write("/var/config/mdm0_initstrings", "initstring1=AT+CSCS=\"HEX\"\n");
  rig.start();
  // The text is taken as pairs of hex digits because the init string left the modem in HEX: 48 is
  // "H", 69 is "i" and 3F is "?". In PCCP437 the same six characters would be plain text.
  rig.modem.output = "\r\n" + fake::Modem::cmt({"+1", "48693F", "\"+44\"", 0});
  rig.pass();
  EXPECT_EQ(rig.host.reports, Lines{"SMSG^|^+1^|^21/03/05^|^10:11:12^|^Hi?^|^0^|^"});
}

TEST(Receive, NoServiceCentreResetsAndReportsNothing) {
  Rig rig;
  rig.start();
  // The third field is the service centre, and it is empty here. The daemon treats that as a modem
  // in a bad state: it drops the message and resets, which makes two AT+CFUN=0 with the one from
  // start-up.
  rig.modem.output = "\r\n" + fake::Modem::cmt({"+1", "Hi", "", 0});
  rig.pass();
  EXPECT_TRUE(rig.host.reports.empty());
  EXPECT_EQ(rig.modem.count("AT+CFUN=0"), 2);
}

TEST(Receive, SweepReadsAndDeletesInOrder) {
  Rig rig;
  // The sweep is part of start-up, so the storage has to be filled before start. The gap at 2
  // shows that the indexes come from the modem's list and are not counted up.
  rig.modem.storage[1] = {"+1", "one"};
  rig.modem.storage[3] = {"+3", "\x8E", "\"+44\"", 0};
  rig.start();
  const int list = rig.modem.find("AT+CMGL=\"REC UNREAD\"");
  ASSERT_GE(list, 0);
  const Lines sweep(rig.modem.lines.begin() + list, rig.modem.lines.begin() + list + 8);
  // Each message is read before it is deleted, as its text would be gone otherwise. AT+CMGD=1,4
  // then clears the whole storage, and AT+CNMI is set again before the signal query.
  EXPECT_EQ(sweep, (Lines{"AT+CMGL=\"REC UNREAD\"", "AT+CMGR=1", "AT+CMGD=1", "AT+CMGR=3", "AT+CMGD=3",
                          "AT+CMGD=1,4", "AT+CNMI=2,2,0,0,0", "AT+CSQ"}));
  // Stored texts are converted while the modem holds PCCP437.
  EXPECT_EQ(rig.host.reports, (Lines{"SMSG^|^+1^|^21/03/05^|^10:11:12^|^one^|^0^|^",
                                     "SMSG^|^+3^|^21/03/05^|^10:11:12^|^\xC4^|^0^|^"}));
}

TEST(Receive, StoredMessageWithoutServiceCentreEndsTheSweep) {
  Rig rig;
  rig.modem.storage[1] = {"+1", "bad", "", 0};
  rig.start();
  // The reset it causes does not sweep the same message again and again.
  EXPECT_EQ(rig.modem.count("AT+CMGL=\"REC UNREAD\""), 1);
  EXPECT_EQ(rig.modem.count("AT+CFUN=0"), 2);
  EXPECT_EQ(rig.modem.count("AT+CMGD=1"), 1);
  EXPECT_TRUE(rig.modem.storage.empty());
  EXPECT_TRUE(rig.host.reports.empty());
}

TEST(Receive, UnreadableStoredMessageIsLoggedAsFailed) {
  Rig rig;
  rig.modem.storage[5] = {};
  rig.modem.script["AT+CMGR=5"] = {"\r\n+CMS ERROR: 321\r\n"};
  rig.start();
  EXPECT_TRUE(has(rig.host.info, "faillog: [FAILED TO] : AT+CMGR=5 : [MSG] : AT+CMGR=5 failed"));
  // A message that could not be read is not deleted by its index, but the clearing command at the
  // end of the sweep still goes out.
  EXPECT_EQ(rig.modem.count("AT+CMGD=5"), 0);
  EXPECT_EQ(rig.modem.count("AT+CMGD=1,4"), 1);
}

// ---------------------------------------------------------------- sending jobs

TEST(SendJob, PartsHeadersAndCharacterSetsOnTheWire) {
  const std::string hex281 = std::string(280, '0') + "1";
  struct Case {
    const char* name;
    int encoding;
    std::string text;
    Lines switch_to;   // commands before the first AT+CMGS
    Lines texts;       // what reached the modem
    Lines restore;     // commands after the last text
  } cases[] = {
      {"160 in one", 0, std::string(160, 'a'), {}, {std::string(160, 'a')}, {}},
      {"161 in two", 0, std::string(161, 'b'), {}, {"(1of2)" + std::string(154, 'b'), "(2of2)" + std::string(7, 'b')}, {}},
      {"iso to cp437", 0, "\xC4pfel", {}, {"\x8Epfel"}, {}},
      {"8-bit 141", 1, std::string(141, 'c'), {"AT+CSMP=1,167,0,4", "AT+CSCS=\"GSM\""},
       {"(1of2)" + std::string(134, 'c'), "(2of2)" + std::string(7, 'c')}, {"AT+CSMP=1,167,0,0", "AT+CSCS=\"PCCP437\""}},
      {"ucs2 281", 2, hex281, {"AT+CSMP=1,167,0,8", "AT+CSCS=\"HEX\""},
       {"00280031006F006600320029" + std::string(256, '0'), "00280032006F006600320029" + std::string(24, '0') + "1"},
       {"AT+CSMP=1,167,0,0", "AT+CSCS=\"PCCP437\""}},
  };
  // Each switch case is one character over the limit: 161 gives 154 + 7, 141 gives 134 + 7, and
  // 281 hex digits give 256 + 25. The UCS2 header takes 24 digits itself, so a full part has 280.
  for (const auto& c : cases) {
    Rig rig;
    rig.start();
    // The record already holds the start-up exchange; only lines from here on belong to the job.
    const std::size_t from = rig.modem.lines.size();
    rig.command(rig.job("j1", c.encoding, c.text, {"+4912345"}));
    rig.drain();
    EXPECT_EQ(rig.modem.texts, c.texts) << c.name;
    const Lines after = rig.modem.commands(from);
    const Lines before_send(after.begin(), std::find(after.begin(), after.end(), "AT+CMGS=+4912345"));
    // Encoding 0 needs no commands, since the modem already holds PCCP437. The other two set
    // AT+CSMP and AT+CSCS before the first number and undo both after the last text.
    EXPECT_EQ(before_send, c.switch_to) << c.name;
    const Lines tail(after.end() - static_cast<long>(c.restore.size()), after.end());
    EXPECT_EQ(tail, c.restore) << c.name;
    EXPECT_EQ(rig.host.ld.back(), "Msg_Modem:0:1:0\n") << c.name;
    EXPECT_FALSE(std::filesystem::exists(rig.spool() + "/j1")) << c.name;
    EXPECT_TRUE(has(rig.host.info, "sentlog: [SENT TO] : +4912345 : [MSG] : " + c.texts.front()) ||
                c.encoding == 0) << c.name;
  }
}

TEST(SendJob, OneNumberPerPassAndEveryNumberOnce) {
  Rig rig;
  rig.start();
  rig.command(rig.job("j1", 0, "Hi", {"+1", "+2", "+3"}));
  // The pass that takes the command also serves the first number. The others wait for later
  // passes, which leaves room for other work between them.
  EXPECT_EQ(rig.modem.count("AT+CMGS=+1"), 1);
  EXPECT_EQ(rig.modem.count("AT+CMGS=+2"), 0);
  rig.drain();
  for (const char* n : {"AT+CMGS=+1", "AT+CMGS=+2", "AT+CMGS=+3"}) EXPECT_EQ(rig.modem.count(n), 1) << n;
  EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:0\n"});
  rig.stats.tick();
  // The count goes by messages sent, not by jobs. The rate is half the count since the last tick,
  // rounded down: 3 / 2 = 1.
  EXPECT_EQ(rig.stats.snapshot().sms_count, 3);
  EXPECT_EQ(rig.stats.snapshot().send_rate, 1);
}

TEST(SendJob, ApiJobsReportToTheSmsServer) {
  Rig rig;
  rig.start();
  rig.command("api " + rig.job("job-77-1", 0, "Hi", {"+1", "+2"}));
  rig.drain();
  // The 77 comes from the file name job-77-1 and appears in both reports. The job has two numbers
  // but is reported once.
  EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:77\n"});
  EXPECT_EQ(rig.host.reports, Lines{"SMSGapi 77 0"});

  // Some refused: result 1; all refused: 4.
  rig.modem.hook = [](const std::string& line) -> std::optional<std::string> {
    // A string from the hook replaces the modem's answer, and an empty optional leaves the normal
    // one. This hook refuses only texts that begin with "bad", so the later "Hi" gets through to
    // +1.
    if (line.rfind("<text>bad", 0) == 0) return "\r\n+CMS ERROR: 500\r\n";
    return std::nullopt;
  };
  rig.command("api " + rig.job("job-78-1", 0, "bad", {"+1"}));
  rig.drain();
  rig.command("api " + rig.job("job-79-1", 0, "Hi", {"+1", "+2"}));  // serves +1
  // The hook is changed between the two numbers of the job: +1 has been sent, +2 is refused, and
  // the mixed outcome is reported as 1.
  rig.modem.hook = [](const std::string& line) -> std::optional<std::string> {
    if (line.rfind("<text>", 0) == 0) return "\r\n+CMS ERROR: 500\r\n";
    return std::nullopt;
  };
  rig.drain();
  EXPECT_EQ(rig.host.reports, (Lines{"SMSGapi 77 0", "SMSGapi 78 4", "SMSGapi 79 1"}));
  // For the load distributor one number sent is enough for result 1; the finer result goes only to
  // the SMS server.
  EXPECT_EQ(results(rig).back(), "Msg_Modem:0:1:79\n");
  EXPECT_TRUE(has(rig.host.info, "faillog: [FAILED TO] : +1 : [MSG] : bad"));
}

TEST(SendJob, InternationalLimitRefusesLongNumbers) {
  Rig rig;
  rig.write("/var/config/international_dialing", "int-dialing=enable\nmax-digits=10\n");
  rig.start();
  EXPECT_EQ(rig.d().state().max_digits, 10);
  rig.command(rig.job("j1", 0, "Hi", {"+44 123 4567890", "+49 171 0000", "no digits"}));
  rig.drain();
  // Spaces are dropped before the digits are counted: the first number has 12 and is over the
  // limit of 10, the second has 9 and goes out. The entry without digits is not sent either, so
  // one text is left.
  EXPECT_EQ(rig.modem.count("AT+CMGS=+441234567890"), 0);
  EXPECT_EQ(rig.modem.count("AT+CMGS=+491710000"), 1);
  EXPECT_TRUE(has(rig.host.info, "faillog: [FAILED TO] : +441234567890 : [MSG] : International messaging is "
                                 "disabled, message cannot be sent."));
  EXPECT_EQ(rig.modem.texts.size(), 1u);
}

TEST(SendJob, SendFailuresRetryAndReset) {
  struct Case {
    const char* name;
    std::function<std::optional<std::string>(const std::string&)> hook;
    int attempts;      // AT+CMGS lines
    int resets;        // AT+CFUN=0 after the start
    bool faillog;
    int result;
  } cases[] = {
      {"text refused", [](const std::string& l) -> std::optional<std::string> {
         if (l.rfind("<text>", 0) == 0) return "\r\n+CMS ERROR: 500\r\n";
         return std::nullopt; }, 3, 1, true, 0},
      {"no prompt", [](const std::string& l) -> std::optional<std::string> {
         if (l.rfind("AT+CMGS=", 0) == 0) return "\r\nERROR\r\n";
         return std::nullopt; }, 3, 1, true, 0},
      {"silence after the command", [](const std::string& l) -> std::optional<std::string> {
         if (l.rfind("AT+CMGS=", 0) == 0) return "";
         return std::nullopt; }, 3, 4, false, 0},
      {"refused once", [n = std::make_shared<int>(0)](const std::string& l) -> std::optional<std::string> {
         if (l.rfind("<text>", 0) == 0 && (*n)++ == 0) return "\r\nERROR\r\n";
         return std::nullopt; }, 2, 0, false, 1},
  };
  // A refusal, of the command or of the text, ends after three tries with one reset and a log
  // line. Silence, which the hook gives as an empty string, costs four resets and leaves no such
  // line.
  for (const auto& c : cases) {
    Rig rig;
    rig.start();
    // The hook is copied here. The counter of the last case sits behind a shared pointer, so the
    // copies count together and only the first text is refused.
    rig.modem.hook = c.hook;
    rig.command("message 5^|^+49^|^0^|^2^|^Hi");
    EXPECT_EQ(rig.modem.count("AT+CMGS=+49"), c.attempts) << c.name;
    // The one taken off is the reset of start-up.
    EXPECT_EQ(rig.modem.count("AT+CFUN=0") - 1, c.resets) << c.name;
    EXPECT_EQ(has(rig.host.info, "faillog: [FAILED TO] : +49 : [MSG] : Hi"), c.faillog) << c.name;
    EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:" + std::to_string(c.result) + ":5\n"}) << c.name;
  }
}

TEST(SendJob, LatePromptIsEndedBeforeTheReset) {
  // The prompt comes after the reply wait: the modem waits for text, and
  // the reset command must not become the message.
  Rig rig;
  rig.start();
  rig.modem.late_prompt = 70;
  // Only the first AT+CMGS is met with silence. Later tries get the normal prompt, so the message
  // can still go out after the reset.
  rig.modem.hook = [n = std::make_shared<int>(0)](const std::string& l) -> std::optional<std::string> {
    if (l.rfind("AT+CMGS=", 0) == 0 && (*n)++ == 0) return "";
    return std::nullopt;
  };
  const std::size_t from = rig.modem.lines.size();
  rig.command("message 5^|^+49^|^0^|^2^|^Hi");
  const int esc = rig.modem.find("<esc>", from);
  ASSERT_GE(esc, 0);
  // The search starts at the escape, so the reset of start-up cannot match; the assertion before
  // it keeps -1 from becoming a huge index.
  EXPECT_GT(rig.modem.find("AT+CFUN=0", std::size_t(esc)), esc);
  for (const auto& t : rig.modem.texts) EXPECT_EQ(t.find("AT+"), std::string::npos) << t;
  EXPECT_EQ(rig.modem.texts, std::vector<std::string>{"Hi"});
  EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:5\n"});
}

TEST(SendJob, EmptyJobIsReportedAtOnce) {
  Rig rig;
  rig.start();
  rig.command(rig.job("j1", 0, "Hi", {}));
  rig.drain();
  // With no numbers nothing can fail, so the result is 1 although nothing was sent. The number is
  // 0, as the name j1 carries none.
  EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:0\n"});
  EXPECT_TRUE(rig.modem.texts.empty());
  EXPECT_FALSE(std::filesystem::exists(rig.spool() + "/j1"));
}

TEST(SendJob, BadJobFilesAreDroppedAndReported) {
  struct Case {
    const char* name;
    std::string bytes;
    bool exists;
  } cases[] = {
      {"missing", "", false},
      {"short header", std::string(7, '\0'), true},
      {"length beyond the file", Rig::job_bytes(0, "Hi", {"+1"}, 5000), true},
      {"negative length", Rig::job_bytes(0, "Hi", {"+1"}, -3), true},
      {"unknown encoding", Rig::job_bytes(9, "Hi", {"+1"}), true},
  };
  // The header is 12 bytes, so 7 are too few, and 5000 is far more text than the two bytes in the
  // file. Each case ends alike: result 0, status 4 for the SMS server, and the file removed, so a
  // broken job cannot come back.
  for (const auto& c : cases) {
    Rig rig;
    rig.start();
    if (c.exists) rig.write("/var/spool/sms/job-9-1", c.bytes);
    rig.command("api " + rig.spool() + "/job-9-1");
    rig.drain();
    EXPECT_TRUE(rig.modem.texts.empty()) << c.name;
    // The 9 is read from the path, which is why even a job whose file is missing can be reported
    // under its number.
    EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:0:9\n"}) << c.name;
    EXPECT_EQ(rig.host.reports, Lines{"SMSGapi 9 4"}) << c.name;
    EXPECT_FALSE(std::filesystem::exists(rig.spool() + "/job-9-1")) << c.name;
    // Dropped from the list as well: a restart does not report it again.
    EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"), "") << c.name;
  }
}

TEST(SendJob, PathsOutsideTheSpoolAreRefused) {
  Rig rig;
  rig.start();
  rig.write("/var/run/secret", Rig::job_bytes(0, "Hi", {"+1"}));
  std::filesystem::create_symlink(rig.path("/var/run/secret"), rig.spool() + "/link");
  std::filesystem::create_directories(rig.spool() + "/sub");
  rig.write("/var/spool/sms/sub/j", Rig::job_bytes(0, "Hi", {"+1"}));
  // Besides paths that lead out of the spool, a subfolder, a name of 40 characters and the spool
  // folder itself are refused. So is a line feed in a name, which would split an entry of the
  // line-based job list in two.
  const Lines refused = {rig.path("/var/run/secret"), rig.spool() + "/../run/secret", rig.spool() + "/sub/j",
                         rig.spool() + "/" + std::string(40, 'x'), rig.spool() + "/j\n1", "", "api " + rig.spool()};
  for (const auto& path : refused) rig.command(path);
  rig.command(rig.spool() + "/link");  // inside, but a link: refused when opened
  rig.drain();
  EXPECT_TRUE(rig.modem.texts.empty());
  // There are seven entries, of which the empty one gives no result; the link makes up the
  // seventh.
  EXPECT_EQ(results(rig).size(), refused.size());  // the empty datagram is not a command
  // A refused path must not be deleted: the clean-up that removes a broken job file does not reach
  // these, neither the link nor its target.
  EXPECT_TRUE(std::filesystem::exists(rig.path("/var/run/secret")));
  EXPECT_TRUE(std::filesystem::is_symlink(rig.spool() + "/link"));
  EXPECT_TRUE(std::filesystem::exists(rig.spool() + "/sub/j"));
  int faillog = 0;
  for (const auto& l : rig.host.info) faillog += l.rfind("faillog: [FAILED TO] : ", 0) == 0;
  EXPECT_EQ(faillog, static_cast<int>(refused.size()));
}

TEST(SendJob, JobDirectoryFromTheSettings) {
  struct Case {
    const char* setting;
    const char* accepted_dir;
  } cases[] = {
      {"job_dir=/var/jobs/\n", "/var/jobs"},
      {"job_dir=var/jobs\n", "/var/spool/sms"},      // not absolute: the default stays
      {"job_dir=/var/../jobs\n", "/var/spool/sms"},
  };
  // Both files are offered each time, and the text tells which folder was taken: "Hi" lies in
  // /var/jobs, "Ho" in the spool. A slash at the end of the setting does no harm, while a path
  // with ".." is turned down like a relative one.
  for (const auto& c : cases) {
    Rig rig;
    rig.write("/var/config/mdmrelay.conf", c.setting);
    rig.write("/var/jobs/j", Rig::job_bytes(0, "Hi", {"+1"}));
    rig.write("/var/spool/sms/j", Rig::job_bytes(0, "Ho", {"+2"}));
    rig.start();
    rig.command(rig.path("/var/jobs/j"));
    rig.command(rig.path("/var/spool/sms/j"));
    rig.drain();
    const std::string other = std::string(c.accepted_dir) == "/var/jobs" ? "/var/spool/sms/j" : "/var/jobs/j";
    EXPECT_EQ(rig.modem.texts, Lines{std::string(c.accepted_dir) == "/var/jobs" ? "Hi" : "Ho"}) << c.setting;
    // The job from the other folder is refused and its file stays; the accepted one is removed
    // once it has been sent.
    EXPECT_TRUE(std::filesystem::exists(rig.path(other))) << c.setting;
    EXPECT_FALSE(std::filesystem::exists(rig.path(std::string(c.accepted_dir) + "/j"))) << c.setting;
  }
}

TEST(SendJob, SimLostInTheMiddleOfAMessage) {
  Rig rig;
  rig.start();
  // The text has 311 characters, so it makes three parts: 154, 154 and the 3 of "end".
  const std::string text = std::string(154 * 2, 'x') + "end";
  rig.modem.hook = [](const std::string& l) -> std::optional<std::string> {
    // The loss of the SIM arrives in the same reply as the OK. Part 2 therefore counts as sent,
    // and only part 3 has to wait.
    if (l.rfind("<text>(2of3)", 0) == 0) return "\r\n+CMGS: 9\r\n\r\nOK\r\n\r\n+WIND: 0\r\n";
    return std::nullopt;
  };
  rig.command(rig.job("j1", 0, text, {"+1", "+2"}));
  for (int i = 0; i < 3; ++i) rig.pass();
  EXPECT_EQ(rig.modem.texts.size(), 2u);
  EXPECT_EQ(rig.d().pending_count(), 1u);
  // The list still shows offset 0 and no number done, because a number counts only when its last
  // part has gone out.
  EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"), "0 0 -1 " + rig.spool() + "/j1\n");
  rig.modem.hook = nullptr;
  rig.modem.output = "\r\n+WIND: 1\r\n\r\n+WIND: 4\r\n";
  rig.pass();  // the pending part, then the next number
  // Two texts from before, the one pending part and three parts for +2 make six. Parts 1 and 2 are
  // not sent to +1 again.
  ASSERT_EQ(rig.modem.texts.size(), 6u);
  EXPECT_EQ(rig.modem.texts[2], "(3of3)end");
  EXPECT_EQ(rig.modem.texts[3].substr(0, 6), "(1of3)");
  EXPECT_EQ(rig.modem.count("AT+CMGS=+1"), 3);
  EXPECT_EQ(rig.modem.count("AT+CMGS=+2"), 3);
  rig.drain();
  EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:0\n"});
}

TEST(SendJob, DirectMessageBetweenNumbersLeavesTheJobAlone) {
  Rig rig;
  rig.start();
  const std::string hex = "004800690021";
  // Encoding 2 puts the modem into HEX for the job, so the direct message, which has encoding 0,
  // needs another set in between.
  rig.command("api " + rig.job("job-50-1", 2, hex, {"+1", "+2"}));
  ASSERT_EQ(rig.modem.texts, Lines{hex});
  const std::size_t from = rig.modem.lines.size();
  // The direct message goes out, then in the same pass the job's next number.
  rig.command("message 9^|^+3^|^0^|^2^|^Hi");
  rig.drain();
  EXPECT_EQ(rig.modem.commands(from),
            (Lines{"AT+CSMP=1,167,0,0", "AT+CSCS=\"PCCP437\"", "AT+CMGS=+3",
                   "AT+CSMP=1,167,0,8", "AT+CSCS=\"HEX\"", "AT+CMGS=+2",
                   "AT+CSMP=1,167,0,0", "AT+CSCS=\"PCCP437\""}));
  // The job's text goes out unchanged in its own set.
  EXPECT_EQ(rig.modem.texts, (Lines{hex, "Hi", hex}));
  // The direct message is done first although the job was accepted before it. Each result carries
  // its own number, and only the api job is also reported to the SMS server.
  EXPECT_EQ(results(rig), (Lines{"Msg_Modem:0:1:9\n", "Msg_Modem:0:1:50\n"}));
  EXPECT_EQ(rig.host.reports, Lines{"SMSGapi 50 0"});
}

// ---------------------------------------------------------------- direct messages

TEST(DirectMessage, SplitSentOnceAndReported) {
  struct Case {
    const char* datagram;
    Lines texts;
    Lines results;
  } cases[] = {
      {"message 1^|^+49^|^0^|^10^|^Hi", {"Hi"}, {"Msg_Modem:0:1:1\n"}},  // N beyond the text: once
      {"message 2^|^+49^|^1^|^141^|^", {}, {}},                          // filled in below
      {"message 3^|^+49^|^0^|^2", {}, {}},                               // incomplete: ignored
      {"message 4^|^+49^|^0^|^", {}, {}},
      {"message 5^|^+49^|^7^|^2^|^Hi", {}, {"Msg_Modem:0:0:5\n"}},      // unknown encoding
  };
  const std::string text141 = std::string(141, 'g');
  // The fields are the message number, the phone number, the encoding, the declared length and the
  // text. The loop variable is not const because the second case is completed below: 141
  // characters of encoding 1 split into 134 + 7.
  for (auto& c : cases) {
    Rig rig;
    rig.start();
    std::string d = c.datagram;
    if (d.rfind("message 2", 0) == 0) {
      d += text141;
      c.texts = {"(1of2)" + std::string(134, 'g'), "(2of2)" + std::string(7, 'g')};
      c.results = {"Msg_Modem:0:1:2\n"};
    }
    rig.command(d);
    EXPECT_EQ(rig.modem.texts, c.texts) << c.datagram;
    // An unknown encoding is answered with result 0, whereas an incomplete datagram gives neither
    // a text nor a result.
    EXPECT_EQ(results(rig), c.results) << c.datagram;
  }
}

TEST(DirectMessage, HeldUntilTheSimIsReady) {
  Rig rig;
  rig.modem.sim_ready_after_restart = false;
  rig.start();
  rig.command("message 5^|^+49^|^0^|^2^|^Hi");
  rig.command("message 6^|^+50^|^0^|^2^|^Ho");
  // These passes must neither send nor report: a result now would claim an outcome that is still
  // open.
  for (int i = 0; i < 3; ++i) rig.pass();
  EXPECT_TRUE(rig.modem.texts.empty());
  EXPECT_TRUE(results(rig).empty());
  rig.modem.output = "\r\n+WIND: 4\r\n";
  rig.pass();
  // One pass empties the whole waiting list in the order of arrival, unlike a job, which gets one
  // number per pass. "free:0" comes before the results because the SIM becomes ready first.
  EXPECT_EQ(rig.modem.texts, (Lines{"Hi", "Ho"}));
  EXPECT_EQ(rig.host.ld, (Lines{"free:0\n", "Msg_Modem:0:1:5\n", "Msg_Modem:0:1:6\n"}));
}

TEST(DirectMessage, CharacterSetRestoredWhenTheHintMovesOn) {
  Rig rig;
  rig.start();
  // The hint has the value of the message's encoding, 2. As long as it does, the daemon leaves the
  // modem in HEX after the message instead of switching back at once.
  rig.host.hint = 2;
  rig.command("message 5^|^+49^|^2^|^4^|^0041");
  EXPECT_EQ(rig.d().charset().state(), CharsetState::direct);
  const std::size_t from = rig.modem.lines.size();
  rig.pass();
  EXPECT_EQ(rig.modem.lines.size(), from);  // the hint still says 2
  // With -1 the hint no longer matches, and the next pass brings back the default coding and
  // character set.
  rig.host.hint = -1;
  rig.pass();
  EXPECT_EQ(rig.modem.commands(from), (Lines{"AT+CSMP=1,167,0,0", "AT+CSCS=\"PCCP437\""}));
  EXPECT_EQ(rig.d().charset().state(), CharsetState::default_set);
}

// ---------------------------------------------------------------- command channel

TEST(Commands, ControlCommands) {
  Rig rig;
  rig.write("/var/config/http_server_conf", "timeout=10\nstatus=enable\n");
  rig.start();
  EXPECT_EQ(rig.d().state().http.timeout, 10);
  EXPECT_TRUE(rig.d().state().http.status_on);

  rig.command("cmd sig_strength_cmd AT+CSQ=1");
  EXPECT_EQ(rig.d().state().query_command, "AT+CSQ=1");
  // Each of these three leaves the earlier query in place: one without AT, one of 52 characters
  // and one with a line end that would carry a reset command along.
  rig.command("cmd sig_strength_cmd CSQ");  // no AT: ignored
  rig.command("cmd sig_strength_cmd AT" + std::string(50, 'Q'));
  rig.command("cmd sig_strength_cmd AT+CSQ\r\nAT+CFUN=0");
  EXPECT_EQ(rig.d().state().query_command, "AT+CSQ=1");

  rig.command("cmd set_international_num_dial 12");
  EXPECT_EQ(rig.d().state().max_digits, 12);
  rig.command("cmd set-sms-timer 30");
  EXPECT_EQ(rig.d().state().http.timeout, 30);
  rig.command("cmd set-sms-status disable");
  EXPECT_FALSE(rig.d().state().http.status_on);
  rig.command("cmd set-sms-status disable");
  // Timeout and status commands are told apart here as well: setting the timer to 30 wrote
  // nothing, so the three lines come from the two status commands.
  EXPECT_EQ(rig.host.stderr_text, "Status Entered\r\nStatus exit\r\nStatus Entered\r\n");

  rig.command("cmd reset_modem");
  EXPECT_EQ(rig.modem.count("AT+CFUN=0"), 2);

  const std::size_t warnings = rig.host.warnings.size();
  // The datagram is handed over directly, past the rig's helper, so that its flag can be set; it
  // costs exactly one warning.
  rig.daemon->commands().take_datagram({"", true});
  EXPECT_EQ(rig.host.warnings.size(), warnings + 1);
}

TEST(Commands, ReregisterFileResetsWithCfun1) {
  Rig rig;
  rig.start();
  rig.write("/var/run/reregister_now.0", "");
  rig.pass();
  EXPECT_FALSE(std::filesystem::exists(rig.path("/var/run/reregister_now.0")));
  // Start-up resets with AT+CFUN=0, so the one AT+CFUN=1 comes from the request file.
  EXPECT_EQ(rig.modem.count("AT+CFUN=1"), 1);
}

// ---------------------------------------------------------------- unfinished jobs

TEST(Jobs, ListedOncePerAcceptedJobAndRemovedExactly) {
  Rig rig;
  rig.start();
  rig.modem.sim_ready_after_restart = true;
  // Indication 0 means there is no SIM. The three jobs are accepted and listed, but none is served
  // until indication 4 below.
  rig.d().setup().handle_wind_indication("\r\n+WIND: 0\r\n");  // hold the queue
  const std::string a = rig.job("a", 0, "Hi", {"+1"});
  const std::string ab = rig.job("ab", 0, "Ho", {"+2"});
  rig.command(a);
  rig.command(ab);
  rig.command(a);
  EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"),
            "0 0 -1 " + a + "\n0 0 -1 " + ab + "\n0 0 -1 " + a + "\n");
  rig.d().setup().handle_wind_indication("\r\n+WIND: 4\r\n");
  rig.pass();  // its number
  // The first entry now stands at 12 + 2 + 50 = 64 with one number done. Its twin keeps offset 0,
  // so entries are not updated by path alone.
  EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"),
            "64 1 -1 " + a + "\n0 0 -1 " + ab + "\n0 0 -1 " + a + "\n");
  rig.pass();  // its end
  // The first job ended; the job whose path begins with its path stays.
  EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"), "0 0 -1 " + ab + "\n0 0 -1 " + a + "\n");
  rig.drain();
  // Ending the first a removed its file, so the twin finds none and gets result 0. With no entry
  // left, the list file itself is removed.
  EXPECT_EQ(results(rig), (Lines{"Msg_Modem:0:1:0\n", "Msg_Modem:0:1:0\n", "Msg_Modem:0:0:0\n"}));
  EXPECT_FALSE(std::filesystem::exists(rig.path("/var/run/unfinished_jobs.0")));
}

TEST(Jobs, RestartResumesAfterTheLastNumberServed) {
  Rig rig;
  rig.start();
  rig.command(rig.job("j1", 0, "Hi", {"+1", "+2", "+3", "+4"}));
  rig.pass();
  EXPECT_EQ(rig.modem.count("AT+CMGS=+2"), 1);
  // At this point two numbers are done and the job list holds the position behind them; the new
  // daemon knows of the job only from there.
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
  // This is the layout of a job file: 12 bytes of header, 2 of text and 50 for each of the two
  // numbers already served, so reading goes on at 114 with +3.
  const std::string after_two = std::to_string(12 + 2 + 2 * 50);
  rig.write("/var/run/unfinished_jobs.1", after_two + " 2 -1 " + first + "\n0 0 -1 " + second + "\n");
  rig.write("/var/run/unfinished_jobs.0", "0 0 -1 " + other + "\n");
  rig.start();
  rig.drain();
  EXPECT_EQ(rig.modem.texts, (Lines{"Hi", "Ho"}));
  EXPECT_EQ(rig.modem.count("AT+CMGS=+3"), 1);
  EXPECT_EQ(rig.modem.count("AT+CMGS=+1"), 0);
  EXPECT_EQ(rig.modem.count("AT+CMGS=+5"), 0);
  // This modem has index 1, so it must neither serve nor rewrite the list of modem 0.
  EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"), "0 0 -1 " + other + "\n");
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST(Jobs, TwoSigusr2SetTheJobAsideAndTakeItUpAgain) {
  Rig rig;
  rig.start();
  rig.command(rig.job("a", 1, "Hi", {"+1", "+2", "+3"}));
  EXPECT_EQ(rig.modem.count("AT+CMGS=+1"), 1);
  // Setting the flag stands for the signal. The next pass acts on it before it takes the datagram,
  // which is why b can be served at once.
  rig.flags.usr2 = 1;
  rig.command(rig.job("b", 0, "Ho", {"+9"}));  // a set aside, b accepted and served
  EXPECT_EQ(rig.host.ld.back(), "Msg_Modem:0:1:4294967295\n");
  EXPECT_EQ(rig.modem.count("AT+CMGS=+9"), 1);
  // Job a had switched the modem to its 8-bit set, and b needs the default one, so setting a aside
  // must not leave the switch behind.
  EXPECT_EQ(rig.d().charset().state(), CharsetState::default_set);
  rig.pass();  // b ends
  rig.pass();
  // A job set aside stays there even when the queue is empty; only the second signal brings it
  // back.
  EXPECT_EQ(rig.modem.count("AT+CMGS=+2"), 0);
  rig.flags.usr2 = 1;
  rig.pass();  // a back in the queue, with its next number
  rig.drain();
  const Lines sends = [&] {
    Lines s;
    for (const auto& l : rig.modem.commands())
      if (l.rfind("AT+CMGS=", 0) == 0) s.push_back(l);
    return s;
  }();
  EXPECT_EQ(sends, (Lines{"AT+CMGS=+1", "AT+CMGS=+9", "AT+CMGS=+2", "AT+CMGS=+3"}));
  EXPECT_EQ(results(rig), (Lines{"Msg_Modem:0:1:4294967295\n", "Msg_Modem:0:1:0\n", "Msg_Modem:0:1:0\n"}));

  Rig idle;
  idle.modem.sim_ready_after_restart = false;
  idle.start();
  idle.flags.usr2 = 1;
  idle.pass();
  // With no job to set aside the signal still reports the modem busy. The SIM never became ready,
  // so no "free:0" stands before it.
  EXPECT_EQ(idle.host.ld, Lines{"busy:0\n"});
}

// ---------------------------------------------------------------- statistics

TEST(Statistics, RatesAndTheSweepTick) {
  mdmrelay::Stats s;
  // The rate is half the count since the last tick, rounded down: 6 gives 3, and so does 7. A tick
  // without messages gives 0, while the total keeps growing to 13.
  for (int i = 0; i < 6; ++i) s.count_sent();
  s.tick();
  EXPECT_EQ(s.snapshot().send_rate, 3);
  for (int i = 0; i < 7; ++i) s.count_sent();
  s.tick();
  EXPECT_EQ(s.snapshot().send_rate, 3);
  s.tick();
  EXPECT_EQ(s.snapshot().send_rate, 0);
  EXPECT_EQ(s.snapshot().sms_count, 13);

  mdmrelay::Stats t;
  std::vector<int> due;
  for (int tick = 1; tick <= 30; ++tick)
    if (t.tick()) due.push_back(tick);
  // A true result says that a sweep is due. It comes every 15 ticks, with the first one tick
  // early, at 14.
  EXPECT_EQ(due, (std::vector<int>{14, 29}));
}

TEST(Statistics, SignalQueryThroughTheQueue) {
  Rig rig;
  rig.start();
  rig.modem.script["AT+CSQ"] = {"\r\n+CSQ: 23,99\r\n\r\nOK\r\n"};
  // The flag stands for one timer mark, which puts a signal query into the queue; the pass then
  // serves it.
  rig.flags.markers_due = 1;
  rig.pass();
  EXPECT_EQ(rig.stats.snapshot().sig_val, "23");
  rig.command("cmd sig_strength_cmd ATI");  // no "+": never matches
  rig.modem.script["ATI"] = {"\r\n+CSQ: 5,99\r\n\r\nOK\r\n"};
  rig.flags.markers_due = 1;
  rig.pass();
  EXPECT_EQ(rig.modem.count("ATI"), 1);
  // The query went out and its answer held a signal value of 5, but a command without a plus gives
  // the daemon nothing to look for in the reply, so 23 stays.
  EXPECT_EQ(rig.stats.snapshot().sig_val, "23");
  // Unsolicited signal lines count too.
  rig.modem.output = "\r\n+CSQ: 11,0\r\n";
  rig.pass();
  EXPECT_EQ(rig.stats.snapshot().sig_val, "11");
}

// Ticks during a job queue their queries behind it: after the job each is
// served, one per pass, in order with a job queued after them.
TEST(Statistics, QueriesQueuedBehindAJobAreEachServed) {
  Rig rig;
  rig.start();
  // Start-up has asked once already, so only the difference counts: two marks in each of three
  // passes make six queries.
  const int before = rig.modem.count("AT+CSQ");
  rig.command(rig.job("j1", 0, "Hi", {"+1", "+2", "+3"}));
  for (int i = 0; i < 3; ++i) {
    rig.flags.markers_due = 2;
    rig.pass();
  }
  rig.command(rig.job("j2", 0, "Ho", {"+4"}));
  rig.drain();
  EXPECT_EQ(rig.modem.count("AT+CSQ") - before, 6);
  EXPECT_EQ(rig.d().queue_length(), 0u);
  // The rig's search gives the first match, so the last one is looked for by hand. It has to lie
  // after the end of j1 and before j2, which was queued later.
  const int last_query = [&] {
    int at = -1;
    for (int i = 0; i < int(rig.modem.lines.size()); ++i)
      if (rig.modem.lines[std::size_t(i)] == "AT+CSQ") at = i;
    return at;
  }();
  EXPECT_GT(last_query, rig.modem.find("AT+CMGS=+3"));
  EXPECT_LT(last_query, rig.modem.find("AT+CMGS=+4"));
}

TEST(Statistics, DueSweepRunsBetweenParts) {
  Rig rig;
  rig.start();
  rig.command(rig.job("j1", 0, "Hi", {"+1", "+2"}));
  rig.flags.unread_sweep_due = true;
  rig.pass();
  const int list = rig.modem.find("AT+CMGL=\"REC UNREAD\"", 12);
  ASSERT_GT(list, 0);
  EXPECT_LT(list, rig.modem.find("AT+CMGS=+2"));
  // The daemon clears the flag itself; left set, it would start a sweep in each pass.
  EXPECT_FALSE(rig.flags.unread_sweep_due);
}

TEST(Statistics, FileRoundTrip) {
  Rig rig;
  rig.write("/var/run/sms_stats_modem0", "sigVal=21\nsmsCount=41\nsend_rate=2\nrecv_rate=1\nsim_status=Enabled\n");
  rig.start();
  // The one message raises the loaded count from 41 to 42. No tick follows, so the rates stay as
  // loaded, while the signal value 21 has been replaced by the 17 of the start-up query.
  rig.command("message 5^|^+49^|^0^|^2^|^Hi");
  ASSERT_TRUE(rig.stats.write(rig.path("/var/run/sms_stats_modem0")));
  EXPECT_EQ(rig.read("/var/run/sms_stats_modem0"),
            "sigVal=17\nsmsCount=42\nsend_rate=2\nrecv_rate=1\nsim_status=Enabled\n");
  // The last write describes a modem that is out of service: signal 0 and the SIM inactive. The
  // count stays, so that the next start can go on from it.
  ASSERT_TRUE(rig.stats.write_final(rig.path("/var/run/sms_stats_modem0")));
  EXPECT_EQ(rig.read("/var/run/sms_stats_modem0"),
            "sigVal=0\nsmsCount=42\nsend_rate=2\nrecv_rate=1\nsim_status=Disabled - SIM Inactive\n");
}

}  // namespace
