// The identity, storage and network queries of other SMS daemons, answered
// when the simulator is started with them on.
#include "bench/modem-sim/queries.h"

#include "bench/modem-sim/modem.h"
#include "tests/unit/modem-sim/line.h"

#include <gtest/gtest.h>

#include <string>

namespace modem_sim {
namespace {

constexpr char kCtrlZ[] = "\x1a";

// The 20 slots are the totals seen in the +CPMS replies below: "0,20" is no message stored out of
// 20.
Config answering() {
  Config c = Line::quick();
  c.answer_queries = true;
  c.storage_slots = 20;
  return c;
}

// An information line and the final OK are each framed by CR LF. For "+CGATT: 1" this gives
// "\r\n+CGATT: 1\r\n\r\nOK\r\n".
std::string ok_after(const std::string& line) { return "\r\n" + line + "\r\n\r\nOK\r\n"; }

// A general-purpose SMS daemon's start-up and first message in text mode,
// as it writes them (each command ended by CR alone, command echo on): the
// answers it needs, and ERROR for the probes it tries.
TEST(Queries, AnswerAPeersStartUpAndFirstMessage) {
  Config c = answering();
  c.wind_mask = 0;           // no "+WIND:" lines in between its replies
  c.ready_delay_ms = 0;      // its AT+CFUN=1 is followed at once by AT+CPIN?
  c.charset = Charset::hex;  // the set it chooses: it does not set it again after its AT+CFUN=1
  Line line(c);
  line.advance(10);
  const std::string ok = "\r\nOK\r\n";
  const std::string error = "\r\nERROR\r\n";
  const std::string storage = ok_after("+CPMS: 0,20,0,20,0,20");
  const std::string registered = "2,1,\"00A1\",\"1B2C\"";
  const struct {
    const char* command;
    std::string answer;
  } exchange[] = {
      // clang-format off
      {"\x1b", error},
      {"AT", ok},
      {"ATE1", ok},
      {"AT+MODE=2", error},
      {"AT+CMEE=1", ok},
      {"AT+CSCS?", ok_after("+CSCS: \"HEX\"")},
      {"AT+CSCS=?", ok_after("+CSCS: (\"GSM\",\"PCCP437\",\"HEX\")")},
      {"AT+CGMM", ok_after("MODEM-1")},
      {"AT+CGMI", ok_after("EMU")},
      {"AT+CPROT=?", error},
      {"AT+SYNCML=?", error},
      {"AT$TSSPCSW=?", error},
      {"AT+CHUP=?", ok},
      {"ATI4", error},
      {"AT+CGMR", ok_after("1.0.0")},
      {"AT+CFUN=1", ok},
      {"AT+CSCS?", ok_after("+CSCS: \"HEX\"")},
      {"AT+CPIN?", ok_after("+CPIN: READY")},
      {"AT+CPMS=?", ok_after("+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")")},
      {"AT+CPMS=\"ME\"", storage},
      {"AT+CNMI=?", ok_after("+CNMI: (0-3),(0-3),(0-3),(0-2),(0,1)")},
      {"AT+CNMI=2,1,0,2,0", ok},
      {"AT+CUSD=1", ok},
      {"AT+CGSN", ok_after("351234567890123")},
      {"AT+CIMI", ok_after("234150000000001")},
      {"AT+CMMS=2", ok},
      {"AT+CPMS=\"SM\",\"SM\"", storage},
      {"AT+CPMS=\"ME\",\"ME\"", storage},
      {"AT+CSCA?", ok_after("+CSCA: \"+447700000000\",145")},
      {"AT+CBC", ok_after("+CBC: 0,100")},
      {"AT+CSQ", ok_after("+CSQ: 17,99")},
      {"AT+CREG=2", ok},
      {"AT+CGREG=2", ok},
      {"AT+CGATT?", ok_after("+CGATT: 1")},
      {"AT+CREG?", ok_after("+CREG: " + registered)},
      {"AT+CGREG?", ok_after("+CGREG: " + registered)},
      {"AT+COPS=3,2", ok},
      {"AT+COPS?", ok_after("+COPS: 0,2,\"23415\"")},
      {"AT+COPS=3,0", ok},
      {"AT+COPS?", ok_after("+COPS: 0,0,\"EMU NET\"")},
      {"AT+CMGF=1", ok},
      {"AT+CSDH=1", ok},
      {"AT+CSCA=\"+447700000000\"", ok},
      {"AT+CSMP=1,0,0,0", ok},
      {"AT+CMGS=\"+447123456001\"", "\r\n> "},
      // clang-format on
  };
  for (const auto& step : exchange)
    EXPECT_EQ(line.write(std::string(step.command) + "\r"), step.command + ("\r" + step.answer)) << step.command;
  const std::string text = "54657374206D6573736167652030303031206F6B";  // "Test message 0001 ok"
  EXPECT_EQ(line.write(text + kCtrlZ), text + kCtrlZ + ok_after("+CMGS: 1"));
  ASSERT_EQ(line.modem.sent().size(), 1u);
  EXPECT_EQ(line.modem.sent()[0].outcome, "sent");
  EXPECT_EQ(line.modem.sent()[0].text, "Test message 0001 ok");
  EXPECT_EQ(line.modem.sent()[0].charset, "HEX");
}

TEST(Queries, FollowTheSimAndAreOffUnlessAsked) {
  const char* queries[] = {"AT+CPIN?", "AT+CIMI", "AT+CREG?", "AT+COPS?", "AT+CPMS?"};
  const struct {
    const char* state;
    bool answer_queries;
    bool sim;
    bool ready;
    std::string answers[5];
  } cases[] = {
      {"registered",
       true,
       true,
       true,
       {ok_after("+CPIN: READY"), ok_after("234150000000001"), ok_after("+CREG: 0,1"),
        ok_after("+COPS: 0,0,\"EMU NET\""), ok_after("+CPMS: \"SM\",0,20,\"SM\",0,20,\"SM\",0,20")}},
      {"SIM not ready yet",
       true,
       true,
       false,
       {"\r\n+CME ERROR: 515\r\n", "\r\n+CME ERROR: 515\r\n", ok_after("+CREG: 0,0"), ok_after("+COPS: 0"),
        "\r\n+CME ERROR: 515\r\n"}},
      {"no SIM",
       true,
       false,
       false,
       {"\r\n+CME ERROR: 10\r\n", "\r\n+CME ERROR: 10\r\n", ok_after("+CREG: 0,0"), ok_after("+COPS: 0"),
        "\r\n+CMS ERROR: 310\r\n"}},
      {"queries off",
       false,
       true,
       true,
       {"\r\nERROR\r\n", "\r\nERROR\r\n", "\r\nERROR\r\n", "\r\nERROR\r\n", "\r\nERROR\r\n"}},
  };
  for (const auto& c : cases) {
    Config config = answering();
    config.answer_queries = c.answer_queries;
    config.sim_present = c.sim;
    config.ready_delay_ms = c.ready ? 50 : 1'000'000;
    Line line(config);
    line.advance(1000);
    line.command("ATE0");
    line.command("AT+CMEE=1");
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(line.command(queries[i]), c.answers[i]) << c.state << ": " << queries[i];
  }
}

TEST(Queries, SettingsTheirErrorsAndARestart) {
  Line line(answering());
  line.initialise();
  IncomingSms sms;
  sms.text = "stored";
  // One stored message makes the used count 1 in the +CPMS replies below, so they differ from
  // those of an empty store.
  ASSERT_TRUE(line.modem.inject(sms, Delivery::stored, line.now).ok);
  // The rows share one modem and build on each other. A refused AT+CPMS leaves the earlier choice
  // in place, and a storage left out keeps its value. The number type of AT+CSCA follows the
  // number unless given: "0123" gets 129, while "+4412" has 129 stated and keeps it. AT+COPS=0
  // does not touch the name format chosen before it.
  const struct {
    const char* command;
    std::string answer;
  } cases[] = {
      // clang-format off
      {"AT+CPMS=\"me\",\"SM\"", ok_after("+CPMS: 1,20,1,20,1,20")},
      {"AT+CPMS?", ok_after("+CPMS: \"ME\",1,20,\"SM\",1,20,\"SM\",1,20")},
      {"AT+CPMS=\"XX\"", "\r\n+CMS ERROR: 302\r\n"},
      {"AT+CPMS=\"SM\",\"SM\",\"SM\",\"SM\"", "\r\n+CMS ERROR: 302\r\n"},
      {"AT+CPMS?", ok_after("+CPMS: \"ME\",1,20,\"SM\",1,20,\"SM\",1,20")},
      {"AT+CSCA=\"0123\"", "\r\nOK\r\n"},
      {"AT+CSCA?", ok_after("+CSCA: \"0123\",129")},
      {"AT+CSCA=\"+4412\",129", "\r\nOK\r\n"},
      {"AT+CSCA?", ok_after("+CSCA: \"+4412\",129")},
      {"AT+CSCA=\"abc\"", "\r\n+CMS ERROR: 305\r\n"},
      {"AT+CSCA=\"\"", "\r\n+CMS ERROR: 305\r\n"},
      {"AT+CREG=3", "\r\n+CME ERROR: 3\r\n"},
      {"AT+CREG=?", ok_after("+CREG: (0-2)")},
      {"AT+CREG=1", "\r\nOK\r\n"},
      {"AT+CREG?", ok_after("+CREG: 1,1")},
      {"AT+COPS=1,2,\"23415\"", "\r\n+CME ERROR: 3\r\n"},
      {"AT+COPS=3,3", "\r\n+CME ERROR: 3\r\n"},
      {"AT+COPS=3,1", "\r\nOK\r\n"},
      {"AT+COPS?", ok_after("+COPS: 0,1,\"EMU\"")},
      {"AT+COPS=0", "\r\nOK\r\n"},
      {"AT+COPS?", ok_after("+COPS: 0,1,\"EMU\"")},
      {"AT+CGMI=1", "\r\n+CME ERROR: 3\r\n"},
      {"AT+CPIN=\"1234\"", "\r\n+CME ERROR: 3\r\n"},
      {"AT+CBC=1", "\r\n+CME ERROR: 3\r\n"},
      {"AT+CMMS=3", "\r\n+CME ERROR: 3\r\n"},
      {"AT+CUSD?", ok_after("+CUSD: 0")},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(line.command(c.command), c.answer) << c.command;

  // A restart puts the settings back to power-on.
  line.command("AT+CFUN=1");
  // The SIM has to be ready again before the storage query, which otherwise gets an error instead
  // of the settings.
  line.advance(100);
  // The restart turns echo back on as well, so the replies from here on begin with the command.
  EXPECT_EQ(line.command("AT+CSCA?"), "AT+CSCA?\r" + ok_after("+CSCA: \"+447700000000\",145"));
  EXPECT_EQ(line.command("AT+CREG?"), "AT+CREG?\r" + ok_after("+CREG: 0,1"));
  // The storages are back to SM, but the count is still 1: stored messages outlive the restart.
  EXPECT_EQ(line.command("AT+CPMS?"), "AT+CPMS?\r" + ok_after("+CPMS: \"SM\",1,20,\"SM\",1,20,\"SM\",1,20"));
}

}  // namespace
}  // namespace modem_sim
