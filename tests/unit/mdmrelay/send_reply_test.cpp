// A send goes by its own replies: the prompt of its AT+CMGS and the
// "+CMGS:" of its text. A late answer to an earlier command ("OK") that
// comes just before them, or a ">" in some other line, is not taken for
// them, in either exchange.
#include "tests/unit/mdmrelay/daemon_cases.h"

#include <gtest/gtest.h>

namespace {

using namespace daemon_cases;
using mdmrelay::Exchange;

const char* name_of(Exchange e) { return e == Exchange::complete ? "complete" : "timed"; }

// Where the stray "OK" comes: before the prompt, or before the reference.
enum class StrayBefore { prompt, reference };

// The modem answers the first send with a stray "OK" first and its own
// reply gap seconds after it; later attempts are answered as usual.
void answer_with_stray_ok(Rig& rig, StrayBefore where, double gap) {
  rig.modem.late_prompt = where == StrayBefore::prompt ? std::max(gap, 1e-6) : 0;
  rig.modem.hook = [&rig, where, gap, done = false](const std::string& l) mutable -> std::optional<std::string> {
    const bool command = l.rfind("AT+CMGS=", 0) == 0;
    const bool text = l.rfind("<text>", 0) == 0;
    if (done || !(command || text)) return std::nullopt;
    if (where == StrayBefore::prompt && command) {
      done = true;
      rig.modem.emit_at(rig.modem.now, "\r\nOK\r\n");
      return "";  // the prompt comes late_prompt later
    }
    if (where == StrayBefore::reference && text) {
      done = true;
      rig.modem.emit_at(rig.modem.now + gap, "\r\n+CMGS: 7\r\n\r\nOK\r\n");
      return "\r\nOK\r\n";
    }
    return std::nullopt;
  };
}

TEST(SendReply, StrayOkAtEveryGapUpTo20MsSendsOnce) {
  for (const Exchange e : {Exchange::timed, Exchange::complete}) {
    for (const StrayBefore where : {StrayBefore::prompt, StrayBefore::reference}) {
      for (int gap_ms = 0; gap_ms <= 20; ++gap_ms) {
        Rig rig;
        rig.d().link().set_exchange(e);
        rig.start();
        answer_with_stray_ok(rig, where, gap_ms / 1000.0);
        rig.command("message 5^|^+49^|^0^|^2^|^Hi");
        const std::string at = std::string(name_of(e)) +
                               (where == StrayBefore::prompt ? ", before the prompt" : ", before the reference") +
                               ", gap " + std::to_string(gap_ms) + " ms";
        EXPECT_EQ(rig.modem.texts, Lines{"Hi"}) << at;
        EXPECT_EQ(rig.modem.count("AT+CMGS=+49"), 1) << at;
        EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:5\n"}) << at;
        EXPECT_EQ(rig.stats.snapshot().sms_count, 1) << at;
        EXPECT_EQ(std::count(rig.host.info.begin(), rig.host.info.end(), "sentlog: [SENT TO] : +49 : [MSG] : Hi"), 1)
            << at;
      }
    }
  }
}

TEST(SendReply, StrayOkWithoutItsReferenceIsNoSend) {
  // The reference never comes: the attempt fails as in the timed
  // exchange, and the complete one waits no longer for it.
  double timed_gap = 0;
  for (const Exchange e : {Exchange::timed, Exchange::complete}) {
    Rig rig;
    rig.d().link().set_exchange(e);
    rig.start();
    rig.modem.hook = [](const std::string& l) -> std::optional<std::string> {
      if (l.rfind("<text>", 0) == 0) return "\r\nOK\r\n";
      return std::nullopt;
    };
    rig.command("message 5^|^+49^|^0^|^2^|^Hi");
    EXPECT_EQ(rig.modem.count("AT+CMGS=+49"), 3) << name_of(e);
    EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:0:5\n"}) << name_of(e);
    const int first = rig.modem.find("<text>Hi");
    const int second = rig.modem.find("AT+CMGS=+49", std::size_t(first));
    ASSERT_GT(second, first);
    const double gap = rig.modem.line_times[std::size_t(second)] - rig.modem.line_times[std::size_t(first)];
    if (e == Exchange::timed)
      timed_gap = gap;
    else
      EXPECT_LE(gap, timed_gap);
  }
}

TEST(SendReply, OnlyThePromptOfTheSendInHandOpensTheText) {
  struct Case {
    const char* name;
    std::string reply;  // to the first AT+CMGS
    bool prompt;
  } cases[] = {
      // clang-format off
      {"the prompt", "\r\n> ", true},
      {"the prompt without its blank", "\r\n>", true},
      {"echo, then the prompt", "AT+CMGS=+49\r\r\n> ", true},
      {"an indication, then the prompt", "\r\n+WIND: 10\r\n\r\n> ", true},
      {"a \">\" inside an indication", "\r\n+CUSD: 2,\"Balance > 5\",0\r\n", false},
      {"a \">\" after a result", "\r\nNO CARRIER>\r\n", false},
      {"a prompt answered already", "\r\n> \r\nOK\r\n", false},
      {"an SMS reading \"> \"", "\r\n" + fake::Modem::cmt({"+7", "> "}), false},
      // clang-format on
  };
  for (const auto& c : cases) {
    for (const Exchange e : {Exchange::timed, Exchange::complete}) {
      Rig rig;
      rig.d().link().set_exchange(e);
      rig.start();
      rig.modem.script["AT+CMGS=+49"] = {c.reply};
      rig.command("message 5^|^+49^|^0^|^2^|^Hi");
      const std::string at = std::string(c.name) + " " + name_of(e);
      // The text goes out once, only after a prompt, and no text ever
      // lands on a command line.
      EXPECT_EQ(rig.modem.texts, Lines{"Hi"}) << at;
      EXPECT_EQ(rig.modem.count("AT+CMGS=+49"), c.prompt ? 1 : 2) << at;
      for (const auto& l : rig.modem.commands()) EXPECT_EQ(l.find("Hi\x1a"), std::string::npos) << at << ": " << l;
      EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:5\n"}) << at;
    }
  }
}

}  // namespace
