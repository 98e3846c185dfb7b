// The two exchanges against the scripted modem: a reply read in pieces is
// the same text in both, the complete exchange ends it as soon as it is
// whole and never later than the timed one; and whole runs of the daemon
// put the same bytes on the line, the same log lines, reports and files in
// both, the complete one in less time.
#include "mdmrelay/wire/text.h"
#include "tests/unit/mdmrelay/daemon_cases.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using namespace daemon_cases;
using mdmrelay::Delay;
using mdmrelay::Direction;
using mdmrelay::Exchange;
using mdmrelay::ReplyEnd;

const char* name_of(Exchange e) { return e == Exchange::complete ? "complete" : "timed"; }

void use_exchange(Rig& rig, Exchange e) {
  rig.write("/var/config/mdmrelay.conf", std::string("exchange=") + name_of(e) + "\n");
}

TEST(BothExchanges, SettingIsReadAndAnUnknownValueWarned) {
  struct Case {
    const char* file;
    Exchange expected;
    bool warned;
  } cases[] = {
      // clang-format off
      {"", Exchange::timed, false},
      {"exchange=complete\n", Exchange::complete, false},
      {"exchange=timed\n", Exchange::timed, false},
      {"exchange=fast\n", Exchange::timed, true},
      {"job_dir=/var/spool/sms\nexchange=complete\n", Exchange::complete, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.write("/var/config/mdmrelay.conf", c.file);
    rig.d().load_settings();
    EXPECT_EQ(rig.d().exchange(), c.expected) << c.file;
    EXPECT_EQ(!rig.host.warnings.empty(), c.warned) << c.file;
  }
}

// A command whose reply the modem sends in pieces, at times after the
// command; the read settles one second as the timed exchange does.
struct PieceCase {
  const char* name;
  std::vector<std::pair<double, std::string>> pieces;
  ReplyEnd end;
  std::string text;       // what the read gives, in both exchanges
  double complete_after;  // when the complete read has it
};

TEST(BothExchanges, ReplyInPiecesIsReadWholeAndNoLaterThanTimed) {
  const std::string cmt_ok = "\r\n+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nOK\r\n";
  const PieceCase cases[] = {
      // clang-format off
      {"result after its line", {{0.3, "\r\n+CMGS: 1\r\n"}, {0.6, "\r\nOK\r\n"}}, ReplyEnd::final_result,
       "\r\n+CMGS: 1\r\n\r\nOK\r\n", 0.6},
      {"result line in two pieces", {{0.1, "\r\nO"}, {0.4, "K\r\n"}}, ReplyEnd::final_result, "\r\nOK\r\n", 0.4},
      {"an SMS reading OK, then the result", {{0.1, cmt_ok}, {0.4, "\r\nOK\r\n"}}, ReplyEnd::final_result,
       cmt_ok + "\r\nOK\r\n", 0.4},
      {"ring, then the prompt", {{0.1, "\r\nRING\r\n"}, {0.5, "\r\n> "}}, ReplyEnd::prompt_or_error,
       "\r\nRING\r\n\r\n> ", 0.5},
      {"what comes after the settle waits for the next read",
       {{0.2, "\r\n+CMGS: 1\r\n"}, {1.5, "\r\nOK\r\n"}}, ReplyEnd::final_result, "\r\n+CMGS: 1\r\n", 1.0},
      {"an indication's text line", {{0.1, "\r\n+CMT: \"+1\",,\"x\"\r\n"}, {0.5, "Hi\r\n"}}, ReplyEnd::unsolicited,
       "\r\n+CMT: \"+1\",,\"x\"\r\nHi\r\n", 0.5},
      // clang-format on
  };
  for (const auto& c : cases) {
    for (const Exchange e : {Exchange::timed, Exchange::complete}) {
      Rig rig;
      rig.d().link().set_exchange(e);
      rig.modem.script["AT+X"] = {""};
      auto& link = rig.d().link();
      ASSERT_TRUE(link.write_at_command("AT+X"));
      const double start = rig.modem.now;
      for (const auto& [at, bytes] : c.pieces) rig.modem.emit_at(start + at, bytes);
      link.pause_before_reply(Delay::reply_settle);
      const auto text = link.read_reply_now(mdmrelay::general_reply_max, c.end);
      ASSERT_TRUE(text) << c.name << " " << name_of(e);
      EXPECT_EQ(*text, c.text) << c.name << " " << name_of(e);
      const double took = rig.modem.now - start;
      if (e == Exchange::timed) {
        EXPECT_NEAR(took, 1.0, 1e-6) << c.name;
      } else if (c.end == ReplyEnd::unsolicited) {
        // Whole lines, then a quiet gap.
        EXPECT_GE(took, c.complete_after) << c.name;
        EXPECT_LT(took, 1.0) << c.name;
      } else {
        EXPECT_NEAR(took, c.complete_after, 1e-6) << c.name;
      }
    }
  }
}

// A whole run of the daemon, against a fresh rig.
struct RunCase {
  const char* name;
  std::function<void(Rig&)> setup;  // before the start
  std::function<void(Rig&)> run;    // after it
};

struct Outcome {
  Lines lines, info, reports, ld, warnings;
  std::string jobs_list, stats;
  double seconds = 0;
};

Outcome run_in(Exchange e, const RunCase& c) {
  Rig rig;
  use_exchange(rig, e);
  if (c.setup) c.setup(rig);
  rig.start();
  if (c.run) c.run(rig);
  rig.drain();
  Outcome o;
  o.lines = rig.modem.lines;
  o.info = rig.host.info;
  o.reports = rig.host.reports;
  o.ld = rig.host.ld;
  o.warnings = rig.host.warnings;
  o.jobs_list = rig.read("/var/run/unfinished_jobs.0");
  o.seconds = rig.modem.now;
  return o;
}

TEST(BothExchanges, SameLinesLogsAndReportsInLessTime) {
  const std::string ucs2_71 = [] {
    std::string s;
    for (int i = 0; i < 71; ++i) s += "00" + std::string(1, "456"[i % 3]) + "1";
    return s;
  }();
  const RunCase cases[] = {
      {"start-up with init strings",
       [](Rig& r) { r.write("/var/config/mdm0_initstrings", "initstring1=AT+CSCS=\"GSM\"\n"); }, nullptr},
      {"a split UCS2 job to three numbers", nullptr,
       [&](Rig& r) {
         r.command(r.job("j1", 2, ucs2_71, {"+4911", "+4912", "+4913"}));
       }},
      {"an API job and a direct message between its numbers", nullptr,
       [](Rig& r) {
         r.command("api " + r.job("j-9-1", 0, std::string(170, 'a'), {"+491", "+492"}));
         r.command("^|^1^|^+4955^|^5^|^Hello^|^0^|^7^|^");
       }},
      {"indications while idle and while sending", nullptr,
       [](Rig& r) {
         r.modem.output += "\r\n" + fake::Modem::cmt({}) + "\r\n+WIND: 10\r\nRING\r\n";
         r.pass();
         r.modem.script["AT+CMGS=+4911"] = {"\r\n" + fake::Modem::cmt({}) + "\r\n> "};
         r.command(r.job("j2", 0, "Hi", {"+4911"}));
       }},
      {"the start-up ESC answered half a second late",
       [](Rig& r) {
         r.modem.hook = [&r](const std::string& line) -> std::optional<std::string> {
           if (line != "\x1b") return std::nullopt;
           r.modem.emit_at(r.modem.now + 0.5, "\r\nERROR\r\n");
           return "";
         };
       },
       nullptr},
      {"stored messages swept at start",
       [](Rig& r) {
         r.modem.storage[3] = {};
         r.modem.storage[5] = {};
       },
       nullptr},
      {"a text refused twice, then sent", nullptr,
       [](Rig& r) {
         r.modem.script["<text>Hello"] = {"\r\n+CMS ERROR: 500\r\n", "\r\n+CMS ERROR: 500\r\n"};
         r.command(r.job("j3", 0, "Hello", {"+4911"}));
       }},
      {"a silent modem after AT+CMGS", nullptr,
       [](Rig& r) {
         r.modem.script["AT+CMGS=+4911"] = {""};
         r.command(r.job("j4", 0, "Hello", {"+4911"}));
       }},
  };
  for (const auto& c : cases) {
    const Outcome timed = run_in(Exchange::timed, c);
    const Outcome complete = run_in(Exchange::complete, c);
    EXPECT_EQ(complete.lines, timed.lines) << c.name;
    EXPECT_EQ(complete.info, timed.info) << c.name;
    EXPECT_EQ(complete.reports, timed.reports) << c.name;
    EXPECT_EQ(complete.ld, timed.ld) << c.name;
    EXPECT_EQ(complete.warnings, timed.warnings) << c.name;
    EXPECT_EQ(complete.jobs_list, timed.jobs_list) << c.name;
    EXPECT_LT(complete.seconds, timed.seconds) << c.name;
  }
}

TEST(BothExchanges, ResultThatTakesTheNetworkTwoSecondsIsReadWhenItComes) {
  // The timed exchange reads the result a second after it came; the
  // complete one as it comes, and sends the next number then.
  for (const Exchange e : {Exchange::timed, Exchange::complete}) {
    Rig rig;
    use_exchange(rig, e);
    rig.start();
    rig.modem.hook = [&rig](const std::string& line) -> std::optional<std::string> {
      if (line.rfind("<text>", 0) != 0) return std::nullopt;
      rig.modem.emit_at(rig.modem.now + 2.0, mdmrelay::format("\r\n+CMGS: %d\r\n\r\nOK\r\n", ++rig.modem.reference));
      return "";
    };
    rig.command(rig.job("j1", 0, "Hi", {"+491", "+492"}));
    rig.drain();
    const int text = rig.modem.find("<text>Hi");
    const int next = rig.modem.find("AT+CMGS=+492");
    ASSERT_GE(text, 0);
    ASSERT_GT(next, text);
    const double gap = rig.modem.line_times[std::size_t(next)] - rig.modem.line_times[std::size_t(text)];
    if (e == Exchange::complete) {
      EXPECT_NEAR(gap, 2.0, 1e-6);
    } else {
      EXPECT_GE(gap, 3.0);  // the result read a second after it came
    }
    EXPECT_EQ(rig.modem.texts, (Lines{"Hi", "Hi"})) << name_of(e);
    EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:0\n"}) << name_of(e);
  }
}

TEST(BothExchanges, LoopDoesNotWaitWhileWorkIsQueued) {
  for (const Exchange e : {Exchange::timed, Exchange::complete}) {
    Rig rig;
    use_exchange(rig, e);
    rig.start();
    EXPECT_FALSE(rig.d().work_waiting()) << name_of(e);
    rig.command(rig.job("j1", 0, "Hi", {"+491", "+492"}));
    EXPECT_EQ(rig.d().work_waiting(), e == Exchange::complete) << name_of(e);
    rig.d().setup().handle_wind_indication("\r\n+WIND: 0\r\n");  // a job waits for the SIM: no work
    EXPECT_FALSE(rig.d().work_waiting()) << name_of(e);
  }
}

}  // namespace
