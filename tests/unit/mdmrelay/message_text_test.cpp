// A message without its text is never sent: a direct message whose text is
// missing or cut short of its declared length, and a job file without text
// or whose declared length reaches past its text into the numbers, are
// refused once, with a faillog line and a failed result.
#include "tests/unit/mdmrelay/daemon_cases.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace {

using namespace daemon_cases;

int count_of(const Lines& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

int faillog_lines(const Rig& rig) {
  int n = 0;
  for (const auto& l : rig.host.info) n += l.rfind("faillog: ", 0) == 0;
  return n;
}

TEST(MessageText, DirectMessageWithoutItsTextIsRefusedOnce) {
  struct Case {
    const char* name;
    std::string datagram;
    std::string refusal;  // the faillog text; "" when it is sent
    Lines texts;          // what reached the modem
  } cases[] = {
      // clang-format off
      {"no text at all", "message 8^|^+49^|^0^|^2^|^",
       "Message has no text, message cannot be sent.", {}},
      {"text cut short", "message 8^|^+49^|^0^|^10^|^short",
       "Message text is shorter than its declared length, message cannot be sent.", {}},
      {"split length, one part's text", "message 8^|^+49^|^0^|^200^|^" + std::string(154, 'a'),
       "Message text is shorter than its declared length, message cannot be sent.", {}},
      {"hexadecimal, no text", "message 8^|^+49^|^2^|^8^|^",
       "Message has no text, message cannot be sent.", {}},
      {"the declared length", "message 8^|^+49^|^0^|^5^|^Hello", "", {"Hello"}},
      {"more than declared: cut there", "message 8^|^+49^|^0^|^2^|^Hello", "", {"He"}},
      // clang-format on
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.start();
    rig.command(c.datagram);
    EXPECT_EQ(rig.modem.texts, c.texts) << c.name;
    if (c.refusal.empty()) {
      EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:8\n"}) << c.name;
      EXPECT_EQ(faillog_lines(rig), 0) << c.name;
      continue;
    }
    EXPECT_EQ(rig.modem.count("AT+CMGS=+49"), 0) << c.name;
    EXPECT_EQ(count_of(rig.host.info, "faillog: [FAILED TO] : +49 : [MSG] : " + c.refusal), 1) << c.name;
    EXPECT_EQ(faillog_lines(rig), 1) << c.name;
    EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:0:8\n"}) << c.name;
    EXPECT_EQ(rig.stats.snapshot().sms_count, 0) << c.name;
    for (const auto& l : rig.host.info) EXPECT_NE(l.rfind("sentlog: ", 0), 0u) << c.name << ": " << l;
  }
}

TEST(MessageText, DirectMessageWithoutTextIsNotHeldForTheSim) {
  // Refused at once, not held for the SIM and sent empty later.
  Rig rig;
  rig.modem.sim_ready_after_restart = false;
  rig.start();
  rig.command("message 8^|^+49^|^0^|^2^|^");
  EXPECT_EQ(rig.d().pending_count(), 0u);
  EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:0:8\n"});
}

TEST(MessageText, JobWithoutItsTextIsRefusedOnce) {
  const std::string hi_nul = std::string("Hi") + '\0';
  struct Case {
    const char* name;
    std::string bytes;
    std::string why;  // "" when it is sent
    Lines texts;
  } cases[] = {
      // clang-format off
      {"no text", Rig::job_bytes(0, "", {"+491", "+492"}), "the job file holds no text", {}},
      {"text of NULs", Rig::job_bytes(0, std::string(4, '\0'), {"+491", "+492"}), "the job file holds no text", {}},
      // The text is there, its length says 0: it would be read as the
      // first number ("Hi+491..." dialled as 491...).
      {"length 0, text follows", Rig::job_bytes(0, "Hi", {"+491", "+492"}, 0), "the job file holds no text", {}},
      // The length reaches into the numbers: they would be read from the
      // wrong place.
      {"length past the text", Rig::job_bytes(0, hi_nul, {"+491", "+492"}, 53),
       "the text length of the job file does not match its text", {}},
      {"length counts the NUL", Rig::job_bytes(0, hi_nul, {"+491", "+492"}), "", {"Hi", "Hi"}},
      {"NULs pad the text", Rig::job_bytes(0, "Hi" + std::string(6, '\0'), {"+491", "+492"}), "", {"Hi", "Hi"}},
      // clang-format on
  };
  for (const auto& c : cases) {
    for (const bool api : {false, true}) {
      Rig rig;
      rig.start();
      rig.write("/var/spool/sms/job-9-1", c.bytes);
      rig.command((api ? "api " : "") + rig.spool() + "/job-9-1");
      rig.drain();
      const std::string at = std::string(c.name) + (api ? " (API)" : "");
      EXPECT_EQ(rig.modem.texts, c.texts) << at;
      EXPECT_FALSE(std::filesystem::exists(rig.spool() + "/job-9-1")) << at;
      EXPECT_EQ(rig.read("/var/run/unfinished_jobs.0"), "") << at;
      const std::string id = api ? "9" : "0";
      if (c.why.empty()) {
        EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:1:" + id + "\n"}) << at;
        EXPECT_EQ(faillog_lines(rig), 0) << at;
        continue;
      }
      EXPECT_EQ(rig.modem.count("AT+CMGS=+491"), 0) << at;
      EXPECT_EQ(count_of(rig.host.info, "faillog: [FAILED TO] : " + std::string(api ? "api " : "") + rig.spool() +
                                            "/job-9-1 : [MSG] : Job dropped: " + c.why + "."),
                1)
          << at;
      EXPECT_EQ(faillog_lines(rig), 1) << at;
      EXPECT_EQ(results(rig), Lines{"Msg_Modem:0:0:" + id + "\n"}) << at;
      EXPECT_EQ(rig.host.reports, api ? Lines{"SMSGapi 9 4"} : Lines{}) << at;
    }
  }
}

}  // namespace
