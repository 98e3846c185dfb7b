// The daemon object sending: jobs in parts and character sets, retries and
// resets, bad job files, the SIM lost mid-message, direct messages.
#include "tests/unit/mdmrelay/daemon_cases.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>

namespace {

using namespace daemon_cases;
using mdmrelay::Exchange;

// ---------------------------------------------------------------- sending jobs

TEST(SendJob, PartsHeadersAndCharacterSetsOnTheWire) {
  const std::string hex281 = std::string(280, '0') + "1";
  struct Case {
    const char* name;
    int encoding;
    std::string text;
    Lines switch_to;  // commands before the first AT+CMGS
    Lines texts;      // what reached the modem
    Lines restore;    // commands after the last text
  } cases[] = {
      // clang-format off
      {"160 in one", 0, std::string(160, 'a'), {}, {std::string(160, 'a')}, {}},
      {"161 in two", 0, std::string(161, 'b'), {}, {"(1of2)" + std::string(154, 'b'), "(2of2)" + std::string(7, 'b')}, {}},
      {"iso to cp437", 0, "\xC4pfel", {}, {"\x8Epfel"}, {}},
      {"8-bit 141", 1, std::string(141, 'c'), {"AT+CSMP=1,167,0,4", "AT+CSCS=\"GSM\""},
       {"(1of2)" + std::string(134, 'c'), "(2of2)" + std::string(7, 'c')}, {"AT+CSMP=1,167,0,0", "AT+CSCS=\"PCCP437\""}},
      {"ucs2 281", 2, hex281, {"AT+CSMP=1,167,0,8", "AT+CSCS=\"HEX\""},
       {"00280031006F006600320029" + std::string(256, '0'), "00280032006F006600320029" + std::string(24, '0') + "1"},
       {"AT+CSMP=1,167,0,0", "AT+CSCS=\"PCCP437\""}},
      // clang-format on
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.start();
    const std::size_t from = rig.modem.lines.size();
    rig.command(rig.job("j1", c.encoding, c.text, {"+4912345"}));
    rig.drain();
    EXPECT_EQ(rig.modem.texts, c.texts) << c.name;
    const Lines after = rig.modem.commands(from);
    const Lines before_send(after.begin(), std::find(after.begin(), after.end(), "AT+CMGS=+4912345"));
    EXPECT_EQ(before_send, c.switch_to) << c.name;
    const Lines tail(after.end() - static_cast<long>(c.restore.size()), after.end());
    EXPECT_EQ(tail, c.restore) << c.name;
    EXPECT_EQ(rig.host.ld.back(), "Msg_Modem:0:1:0\n") << c.name;
    EXPECT_FALSE(std::filesystem::exists(rig.spool() + "/j1")) << c.name;
    EXPECT_TRUE(has(rig.host.info, "sentlog: [SENT TO] : +4912345 : [MSG] : " + c.texts.front()) || c.encoding == 0)
        << c.name;
  }
}

TEST(SendJob, OneNumberPerPassAndEveryNumberOnce) {
  Rig rig;
  rig.start();
  // The command itself already runs a pass, which is why the first number is served before drain
  // is called.
  rig.command(rig.job("j1", 0, "Hi", {"+1", "+2", "+3"}));
  EXPECT_EQ(rig.modem.count("AT+CMGS=+1"), 1);
  EXPECT_EQ(rig.modem.count("AT+CMGS=+2"), 0);
  rig.drain();
  for (const char* n : {"AT+CMGS=+1", "AT+CMGS=+2", "AT+CMGS=+3"}) EXPECT_EQ(rig.modem.count(n), 1) << n;
  // One result line for the whole job, after its last number, and not one per number.
  EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:0\n"});
  // The count goes up by one for each number served, three here.
  rig.stats.tick();
  EXPECT_EQ(rig.stats.snapshot().sms_count, 3);
  EXPECT_EQ(rig.stats.snapshot().send_rate, 1);
}

TEST(SendJob, ApiJobsReportToTheSmsServer) {
  Rig rig;
  rig.start();
  // The id 77 in the reports comes from the file name "job-77-1"; a name such as "j1" gives 0.
  rig.command("api " + rig.job("job-77-1", 0, "Hi", {"+1", "+2"}));
  rig.drain();
  EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:77\n"});
  EXPECT_EQ(rig.host.reports, Lines{"SMSGapi 77 0"});

  // Some refused: result 1; all refused: 4.
  rig.modem.hook = [](const std::string& line) -> std::optional<std::string> {
    // The fake modem shows a message text to the hook with "<text>" in front, so this refuses
    // texts that begin with "bad" and leaves the other lines to the usual answers.
    if (line.rfind("<text>bad", 0) == 0) return "\r\n+CMS ERROR: 500\r\n";
    return std::nullopt;
  };
  rig.command("api " + rig.job("job-78-1", 0, "bad", {"+1"}));
  rig.drain();
  rig.command("api " + rig.job("job-79-1", 0, "Hi", {"+1", "+2"}));  // serves +1
  // The hook has to change between the command and the drain: +1 has gone out by then and +2 is
  // refused, which makes result 1. Set before the command, it would refuse both numbers and give
  // 4.
  rig.modem.hook = [](const std::string& line) -> std::optional<std::string> {
    if (line.rfind("<text>", 0) == 0) return "\r\n+CMS ERROR: 500\r\n";
    return std::nullopt;
  };
  rig.drain();
  EXPECT_EQ(rig.host.reports, (Lines{"SMSGapi 77 0", "SMSGapi 78 4", "SMSGapi 79 1"}));
  // The line to the dispatcher still says 1, since the job was worked through; which numbers
  // failed shows in the API report and the log.
  EXPECT_EQ(results(rig).back(), "Msg_Modem:0:1:79\n");
  EXPECT_TRUE(has(rig.host.info, "faillog: [FAILED TO] : +1 : [MSG] : bad"));
}

// A job's reports go out before it leaves the list: a daemon killed between
// the two resumes the job at its end and reports it again, sending nothing
// twice, where the other order would lose the SMS server's report.
TEST(SendJob, AJobIsReportedBeforeItLeavesTheListAndReportedAgainIfKilledThen) {
  Rig rig;
  rig.start();
  const std::string list = "/var/run/unfinished_jobs.0";
  const std::string job = rig.job("job-77-1", 0, "Hi", {"+1", "+2"});
  const std::string job_bytes = rig.read("/var/spool/sms/job-77-1");
  std::string list_at_report;
  rig.host.on_report = [&] { list_at_report = rig.read(list); };
  rig.command("api " + job);
  rig.drain();
  EXPECT_EQ(rig.host.reports, Lines{"SMSGapi 77 0"});
  EXPECT_NE(list_at_report.find("api " + job), std::string::npos) << "listed still when reported";
  EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:77\n"});
  EXPECT_EQ(rig.read(list), "");

  // Killed right after the reports: the list and the job file as they were.
  rig.host.on_report = nullptr;
  rig.write(list, list_at_report);
  rig.write("/var/spool/sms/job-77-1", job_bytes);
  rig.restart();
  rig.drain();
  EXPECT_EQ(rig.host.reports, (Lines{"SMSGapi 77 0", "SMSGapi 77 0"}));
  EXPECT_EQ(results(rig), (Lines{"Msg_Modem:0:1:77\n", "Msg_Modem:0:1:77\n"}));
  for (const char* n : {"AT+CMGS=+1", "AT+CMGS=+2"}) EXPECT_EQ(rig.modem.count(n), 1) << n << " sent once";
  EXPECT_EQ(rig.read(list), "");
}

TEST(SendJob, InternationalLimitRefusesLongNumbers) {
  Rig rig;
  rig.write("/var/config/international_dialing", "int-dialing=enable\nmax-digits=10\n");
  rig.start();
  EXPECT_EQ(rig.d().state().max_digits, 10);
  rig.command(rig.job("j1", 0, "Hi", {"+44 123 4567890", "+49 171 0000", "no digits"}));
  rig.drain();
  EXPECT_EQ(rig.modem.count("AT+CMGS=+441234567890"), 0);
  EXPECT_EQ(rig.modem.count("AT+CMGS=+491710000"), 1);
  EXPECT_TRUE(has(rig.host.info,
                  "faillog: [FAILED TO] : +441234567890 : [MSG] : International messaging is "
                  "disabled, message cannot be sent."));
  EXPECT_EQ(rig.modem.texts.size(), 1u);
}

TEST(SendJob, SendFailuresRetryAndReset) {
  struct Case {
    const char* name;
    std::function<std::optional<std::string>(const std::string&)> hook;
    int attempts;  // AT+CMGS lines
    int resets;    // AT+CFUN=0 after the start
    bool faillog;
    int result;
  } cases[] = {
      {"text refused",
       [](const std::string& l) -> std::optional<std::string> {
         if (l.rfind("<text>", 0) == 0) return "\r\n+CMS ERROR: 500\r\n";
         return std::nullopt;
       },
       3, 1, true, 0},
      {"no prompt",
       [](const std::string& l) -> std::optional<std::string> {
         if (l.rfind("AT+CMGS=", 0) == 0) return "\r\nERROR\r\n";
         return std::nullopt;
       },
       3, 1, true, 0},
      {"silence after the command",
       [](const std::string& l) -> std::optional<std::string> {
         if (l.rfind("AT+CMGS=", 0) == 0) return "";
         return std::nullopt;
       },
       3, 4, false, 0},
      {"refused once",
       [n = std::make_shared<int>(0)](const std::string& l) -> std::optional<std::string> {
         if (l.rfind("<text>", 0) == 0 && (*n)++ == 0) return "\r\nERROR\r\n";
         return std::nullopt;
       },
       2, 0, false, 1},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.start();
    rig.modem.hook = c.hook;
    rig.command("message 5^|^+49^|^0^|^2^|^Hi");
    EXPECT_EQ(rig.modem.count("AT+CMGS=+49"), c.attempts) << c.name;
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
  rig.modem.hook = [n = std::make_shared<int>(0)](const std::string& l) -> std::optional<std::string> {
    // Only the first AT+CMGS goes unanswered; the attempt after the reset finds a working modem.
    if (l.rfind("AT+CMGS=", 0) == 0 && (*n)++ == 0) return "";
    return std::nullopt;
  };
  const std::size_t from = rig.modem.lines.size();
  rig.command("message 5^|^+49^|^0^|^2^|^Hi");
  const int esc = rig.modem.find("<esc>", from);
  // Stops the test here if no ESC was sent, since the position is used as an unsigned start index
  // next.
  ASSERT_GE(esc, 0);
  // The search starts at the ESC, so a reset command sent before it does not satisfy the check.
  EXPECT_GT(rig.modem.find("AT+CFUN=0", std::size_t(esc)), esc);
  for (const auto& t : rig.modem.texts) EXPECT_EQ(t.find("AT+"), std::string::npos) << t;
  // The text reached the modem once, in the second attempt; the first one ended without any.
  EXPECT_EQ(rig.modem.texts, std::vector<std::string>{"Hi"});
  EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:5\n"});
}

TEST(SendJob, IndicationsWithThePromptOrTheResultAreReported) {
  // An SMS delivered while the modem answers AT+CMGS or the text is
  // reported once, wherever it came.
  fake::StoredSms with_prompt, with_result;
  // The senders are all that tells the two messages apart, as the other fields keep the same
  // defaults.
  with_prompt.sender = "+4917";
  with_result.sender = "+4918";
  for (const auto e : {mdmrelay::Exchange::timed, mdmrelay::Exchange::complete}) {
    Rig rig;
    rig.d().link().set_exchange(e);
    rig.start();
    // The SMS arrives in the same read as the prompt. The prompt must still be seen behind it, or
    // the text would not be sent.
    rig.modem.script["AT+CMGS=+491"] = {"\r\n" + fake::Modem::cmt(with_prompt) + "\r\n> "};
    rig.modem.script["<text>Hi"] = {"\r\n" + fake::Modem::cmt(with_result) + "\r\n+CMGS: 9\r\n\r\nOK\r\n"};
    rig.command(rig.job("j1", 0, "Hi", {"+491"}));
    rig.drain();
    // In order of arrival: the one with the prompt first, then the one with the result.
    EXPECT_EQ(rig.host.reports, (Lines{"SMSG^|^+4917^|^21/03/05^|^10:11:12^|^Hi^|^0^|^",
                                       "SMSG^|^+4918^|^21/03/05^|^10:11:12^|^Hi^|^0^|^"}));
    EXPECT_TRUE(has(rig.host.info, "sentlog: [SENT TO] : +491 : [MSG] : Hi"));
  }
}

TEST(SendJob, EmptyJobIsReportedAtOnce) {
  Rig rig;
  rig.start();
  // With no number to serve nothing can fail, so the result is 1 and the file is deleted like that
  // of a finished job.
  rig.command(rig.job("j1", 0, "Hi", {}));
  rig.drain();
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
      // clang-format off
      {"missing", "", false},
      {"short header", std::string(7, '\0'), true},
      {"length beyond the file", Rig::job_bytes(0, "Hi", {"+1"}, 5000), true},
      {"negative length", Rig::job_bytes(0, "Hi", {"+1"}, -3), true},
      {"unknown encoding", Rig::job_bytes(9, "Hi", {"+1"}), true},
      // clang-format on
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.start();
    if (c.exists) rig.write("/var/spool/sms/job-9-1", c.bytes);
    // The id 9 has to come from the file name, since the contents are missing or not usable.
    rig.command("api " + rig.spool() + "/job-9-1");
    rig.drain();
    EXPECT_TRUE(rig.modem.texts.empty()) << c.name;
    EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:0:9\n"}) << c.name;
    // The API report is 4, the same as when all numbers were refused, so the waiting server gets
    // an answer even for a file that could not be read.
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
  const Lines refused = {rig.path("/var/run/secret"), rig.spool() + "/../run/secret",
                         rig.spool() + "/sub/j",      rig.spool() + "/" + std::string(40, 'x'),
                         rig.spool() + "/j\n1",       "",
                         "api " + rig.spool()};
  for (const auto& path : refused) rig.command(path);
  rig.command(rig.spool() + "/link");  // inside, but a link: refused when opened
  rig.drain();
  EXPECT_TRUE(rig.modem.texts.empty());
  EXPECT_EQ(results(rig).size(), refused.size());  // the empty datagram is not a command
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
      // clang-format off
      {"job_dir=/var/jobs/\n", "/var/jobs"},
      {"job_dir=var/jobs\n", "/var/spool/sms"},      // not absolute: the default stays
      {"job_dir=/var/../jobs\n", "/var/spool/sms"},
      // clang-format on
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.write("/var/config/mdmrelay.conf", c.setting);
    rig.write("/var/jobs/j", Rig::job_bytes(0, "Hi", {"+1"}));
    // Both directories hold a valid job with its own text, so the text that reaches the modem
    // tells which directory was accepted.
    rig.write("/var/spool/sms/j", Rig::job_bytes(0, "Ho", {"+2"}));
    rig.start();
    rig.command(rig.path("/var/jobs/j"));
    rig.command(rig.path("/var/spool/sms/j"));
    rig.drain();
    // The configured directory takes the place of the default and is not added to it, so the job
    // in the other one is refused and must still exist.
    const std::string other = std::string(c.accepted_dir) == "/var/jobs" ? "/var/spool/sms/j" : "/var/jobs/j";
    EXPECT_EQ(rig.modem.texts, Lines{std::string(c.accepted_dir) == "/var/jobs" ? "Hi" : "Ho"}) << c.setting;
    EXPECT_TRUE(std::filesystem::exists(rig.path(other))) << c.setting;
    EXPECT_FALSE(std::filesystem::exists(rig.path(std::string(c.accepted_dir) + "/j"))) << c.setting;
  }
}

TEST(SendJob, SimLostInTheMiddleOfAMessage) {
  Rig rig;
  rig.start();
  const std::string text = std::string(std::size_t{154} * 2, 'x') + "end";
  rig.modem.hook = [](const std::string& l) -> std::optional<std::string> {
    if (l.rfind("<text>(2of3)", 0) == 0) return "\r\n+CMGS: 9\r\n\r\nOK\r\n\r\n+WIND: 0\r\n";
    return std::nullopt;
  };
  rig.command(rig.job("j1", 0, text, {"+1", "+2"}));
  for (int i = 0; i < 3; ++i) rig.pass();
  EXPECT_EQ(rig.modem.texts.size(), 2u);
  EXPECT_EQ(rig.d().pending_count(), 1u);
  EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"), "0 0 -1 " + rig.spool() + "/j1\n");
  rig.modem.hook = nullptr;
  rig.modem.output = "\r\n+WIND: 1\r\n\r\n+WIND: 4\r\n";
  rig.pass();  // the pending part, then the next number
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
  rig.command("api " + rig.job("job-50-1", 2, hex, {"+1", "+2"}));
  ASSERT_EQ(rig.modem.texts, Lines{hex});
  const std::size_t from = rig.modem.lines.size();
  // The direct message goes out, then in the same pass the job's next number.
  rig.command("message 9^|^+3^|^0^|^2^|^Hi");
  rig.drain();
  EXPECT_EQ(rig.modem.commands(from),
            (Lines{"AT+CSMP=1,167,0,0", "AT+CSCS=\"PCCP437\"", "AT+CMGS=+3", "AT+CSMP=1,167,0,8", "AT+CSCS=\"HEX\"",
                   "AT+CMGS=+2", "AT+CSMP=1,167,0,0", "AT+CSCS=\"PCCP437\""}));
  // The job's text goes out unchanged in its own set.
  EXPECT_EQ(rig.modem.texts, (Lines{hex, "Hi", hex}));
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
      // clang-format off
      {"message 1^|^+49^|^0^|^10^|^Hi", {}, {"Msg_Modem:0:0:1\n"}},     // N beyond the text: refused
      {"message 2^|^+49^|^1^|^141^|^", {}, {}},                          // filled in below
      {"message 3^|^+49^|^0^|^2", {}, {}},                               // incomplete: ignored
      {"message 4^|^+49^|^0^|^", {}, {}},
      {"message 5^|^+49^|^7^|^2^|^Hi", {}, {"Msg_Modem:0:0:5\n"}},      // unknown encoding
      // clang-format on
  };
  const std::string text141 = std::string(141, 'g');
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
    EXPECT_EQ(results(rig), c.results) << c.datagram;
  }
}

TEST(DirectMessage, HeldUntilTheSimIsReady) {
  Rig rig;
  // Set before the start, so that the daemon comes up without a ready SIM.
  rig.modem.sim_ready_after_restart = false;
  rig.start();
  rig.command("message 5^|^+49^|^0^|^2^|^Hi");
  rig.command("message 6^|^+50^|^0^|^2^|^Ho");
  for (int i = 0; i < 3; ++i) rig.pass();
  EXPECT_TRUE(rig.modem.texts.empty());
  EXPECT_TRUE(results(rig).empty());
  rig.modem.output = "\r\n+WIND: 4\r\n";
  rig.pass();
  // One pass sends all held messages in the order they came, while the numbers of a job go out one
  // per pass.
  EXPECT_EQ(rig.modem.texts, (Lines{"Hi", "Ho"}));
  EXPECT_EQ(rig.host.ld, (Lines{"free:0\n", "Msg_Modem:0:1:5\n", "Msg_Modem:0:1:6\n"}));
}

TEST(DirectMessage, CharacterSetRestoredWhenTheHintMovesOn) {
  Rig rig;
  rig.start();
  // A hint of 2 matches the encoding of the message, so the modem stays in the hex set afterwards
  // and the state is direct.
  rig.host.hint = 2;
  rig.command("message 5^|^+49^|^2^|^4^|^0041");
  EXPECT_EQ(rig.d().charset().state(), CharsetState::direct);
  const std::size_t from = rig.modem.lines.size();
  rig.pass();
  EXPECT_EQ(rig.modem.lines.size(), from);  // the hint still says 2
  // With the hint gone, the next pass restores the default set without waiting for another
  // message.
  rig.host.hint = -1;
  rig.pass();
  EXPECT_EQ(rig.modem.commands(from), (Lines{"AT+CSMP=1,167,0,0", "AT+CSCS=\"PCCP437\""}));
  EXPECT_EQ(rig.d().charset().state(), CharsetState::default_set);
}

// ---------------------------------------------------------------- texts from outside never command the modem

std::string direct(int id, int encoding, const std::string& text, int declared) {
  // The declared length is passed in and not taken from the text, so that tests can make the two
  // disagree.
  return "message " + std::to_string(id) + "^|^+49^|^" + std::to_string(encoding) + "^|^" + std::to_string(declared) +
         "^|^" + text;
}

bool warned(const Rig& rig, const std::string& part) {
  return std::any_of(rig.host.warnings.begin(), rig.host.warnings.end(),
                     [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

TEST(SendText, CtrlZAndEscInATextAreReplaced) {
  struct Case {
    const char* name;
    int encoding;
    // The literals are split after an escape because a hex escape goes on as long as hex digits
    // follow: "\x1a" and "AT" in one piece would take the A as part of the number.
    std::string text;
    // At the prompt Ctrl-Z ends a message and ESC cancels it, so what follows either would be read
    // as a command. Both become "?", and a CR becomes LF, since a CR ends a command line.
    std::string sent;
    const char* smuggled;  // a command line that must not reach the modem
  } cases[] = {
      // clang-format off
      {"Ctrl-Z, then a delete-all", 0, "Hi\x1a" "AT+CMGD=1,4\r", "Hi?AT+CMGD=1,4\n", "AT+CMGD=1,4"},
      {"ESC, then a dial", 0, "Hi\x1b" "ATD123;\r", "Hi?ATD123;\n", "ATD123;"},
      {"8-bit: both", 1, "\x1b" "AT+CPBW=1,\"1\"\r\x1a", "?AT+CPBW=1,\"1\"\n?", "AT+CPBW=1,\"1\""},
      // clang-format on
  };
  for (const auto& c : cases) {
    // Job files and datagrams reach the modem by different ways, and both have to replace the
    // characters.
    for (const bool job : {false, true}) {
      Rig rig;
      rig.start();
      const int n = static_cast<int>(c.text.size());
      if (job) {
        rig.command(rig.job("j1", c.encoding, c.text, {"+49"}));
        rig.drain();
      } else {
        rig.command(direct(3, c.encoding, c.text, n));
      }
      const std::string where = std::string(c.name) + (job ? " (job)" : " (direct)");
      EXPECT_EQ(rig.modem.texts, Lines{c.sent}) << where;
      // The words are still there inside the text; what must not appear is a line of its own with
      // them.
      EXPECT_EQ(rig.modem.count(c.smuggled), 0) << where;
      EXPECT_EQ(rig.modem.count("<esc>"), 0) << where;
      EXPECT_TRUE(warned(rig, "Ctrl-Z or ESC in the text to +49 replaced by \"?\"")) << where;
      EXPECT_EQ(rig.stats.snapshot().sms_count, 1) << where;
    }
  }
}

TEST(SendText, HexTextsHoldOnlyHexDigits) {
  const std::string refusal =
      "faillog: [FAILED TO] : +49 : [MSG] : Message text is not hexadecimal, message cannot be sent.";
  for (const std::string& text : {std::string("0048\x1a"
                                              "AT+CMGD=1,4"),
                                  std::string("00480069\r\nATD1;"), std::string("0048 0069")}) {
    Rig rig;
    rig.start();
    rig.command(direct(4, 2, text, static_cast<int>(text.size())));
    EXPECT_EQ(rig.modem.count("AT+CMGS=+49"), 0) << text;
    EXPECT_TRUE(has(rig.host.info, refusal)) << text;
    EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:0:4\n"}) << text;
    // A job's numbers are refused one by one; the job ends as usual.
    rig.command(rig.job("j1", 2, text, {"+49", "+49"}));
    rig.drain();
    EXPECT_EQ(rig.modem.count("AT+CMGS=+49"), 0) << text;
    EXPECT_TRUE(rig.modem.texts.empty()) << text;
  }
  Rig rig;
  rig.start();
  rig.command(direct(4, 2, "00480069", 8));
  EXPECT_EQ(rig.modem.texts, Lines{"00480069"});
}

TEST(SendText, NoDeclaredLengthNoSend) {
  // The text "Hi" is fine in itself; the length alone causes the refusal. A length beyond the text
  // is no such case and sends the text once.
  for (const int declared : {-5, 0}) {
    Rig rig;
    rig.start();
    rig.command(direct(9, 0, "Hi", declared));
    EXPECT_EQ(rig.modem.count("AT+CMGS=+49"), 0) << declared;
    EXPECT_TRUE(has(rig.host.info,
                    "faillog: [FAILED TO] : +49 : [MSG] : Message length is not positive, message cannot be sent."))
        << declared;
    EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:0:9\n"}) << declared;
  }
}

TEST(SendText, SentOnlyOnItsOwnReferenceAndOk) {
  const std::string cmt_ok = "\r\n" + fake::Modem::cmt({"+7", "OK"});
  struct Case {
    const char* name;
    std::string reply;  // to every text
    std::string later;  // 1.5 s after the text
    int attempts;
    int result;
  } cases[] = {
      // clang-format off
      {"reference and OK", "\r\n+CMGS: 3\r\n\r\nOK\r\n", "", 1, 1},
      {"refused, an SMS reading OK with it", cmt_ok + "\r\n+CMS ERROR: 500\r\n", "", 3, 0},
      {"refused, OK inside an indication", "\r\n+CMS ERROR: 500\r\n\r\n+CUSD: 2,\"OK\",0\r\n", "", 3, 0},
      {"OK without a reference", "\r\nOK\r\n", "", 3, 0},
      {"the reference, its OK later", "\r\n+CMGS: 3\r\n", "\r\nOK\r\n", 1, 1},
      // clang-format on
  };
  for (const auto& c : cases) {
    for (const Exchange e : {Exchange::timed, Exchange::complete}) {
      Rig rig;
      rig.d().link().set_exchange(e);
      rig.start();
      rig.modem.hook = [&](const std::string& l) -> std::optional<std::string> {
        if (l.rfind("<text>", 0) != 0) return std::nullopt;
        if (!c.later.empty()) rig.modem.emit_at(rig.modem.now + 1.5, c.later);
        return c.reply;
      };
      rig.command(direct(5, 0, "Hi", 2));
      const std::string where = std::string(c.name) + (e == Exchange::timed ? " timed" : " complete");
      EXPECT_EQ(rig.modem.count("AT+CMGS=+49"), c.attempts) << where;
      EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:" + std::to_string(c.result) + ":5\n"}) << where;
      EXPECT_EQ(rig.stats.snapshot().sms_count, c.result) << where;
      EXPECT_EQ(has(rig.host.info, "sentlog: [SENT TO] : +49 : [MSG] : Hi"), c.result == 1) << where;
    }
  }
  // The SMS that came with the refusals is reported, each time it came.
  Rig rig;
  rig.start();
  rig.modem.hook = [&](const std::string& l) -> std::optional<std::string> {
    if (l.rfind("<text>", 0) == 0) return cmt_ok + "\r\n+CMS ERROR: 500\r\n";
    return std::nullopt;
  };
  rig.command(direct(5, 0, "Hi", 2));
  EXPECT_EQ(rig.host.reports, Lines(3, "SMSG^|^+7^|^21/03/05^|^10:11:12^|^OK^|^0^|^"));
}

TEST(SendText, SentCounterStopsAtItsMaximum) {
  Rig rig;
  rig.write("/var/run/sms_stats_modem0",
            "sigVal=0\nsmsCount=2147483647\nsend_rate=0\nrecv_rate=0\nsim_status=Enabled\n");
  rig.start();
  rig.command(direct(5, 0, "Hi", 2));
  rig.command(direct(6, 0, "Ho", 2));
  rig.stats.tick();
  EXPECT_EQ(rig.stats.snapshot().sms_count, 2147483647);
  EXPECT_EQ(rig.stats.snapshot().send_rate, 1);
}

}  // namespace
