// The daemon object receiving: direct indications, hex texts, messages
// without service centre, the sweep of stored messages.
#include "tests/unit/mdmrelay/daemon_cases.h"

#include "mdmrelay/wire/text.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <map>

namespace {

using namespace daemon_cases;
using mdmrelay::Exchange;

// ---------------------------------------------------------------- receiving

TEST(Receive, DirectIndicationsAreReported) {
  // A report holds sender, date, time without the zone, text and an encoding digit: data coding 0
  // gives 0, 4 gives 1 and 8 gives 2. A modem index other than 0 follows "SMSG" as a raw byte,
  // hence the \x03.
  struct Case {
    const char* name;
    int index;
    const char* files;  // mung.conf
    // In the order sender, text, service centre, data coding. Only the coding 0 text is converted:
    // \x8E\x81 in code page 437 becomes \xC4\xFC in Latin-1, while the 8-bit \x8E and the UCS2
    // digits pass as they are.
    fake::StoredSms sms;
    const char* time;
    std::string report;
  } cases[] = {
      // clang-format off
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
      // clang-format on
  };
  for (const auto& c : cases) {
    // A model of eight modems, so that index 3 exists.
    Rig rig(c.index, 8);
    // The plus setting is a character code, in hexadecimal or decimal: 0x20 turns "1+1=2" into "1
    // 1=2", and 43 is the plus itself, which leaves the text alone.
    if (*c.files) rig.write("/var/config/mung.conf", c.files);
    rig.start();
    // Setting output directly plays bytes the modem sends unasked, and replaces whatever the start
    // left unread.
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
  // Leaving out the service centre keeps the default of StoredSms. An explicit empty one would
  // make the daemon reset instead of report.
  rig.modem.output = "\r\n" + fake::Modem::cmt({"+1", "a"}) + "\r\n" + fake::Modem::cmt({"+2", "b"});
  rig.pass();
  ASSERT_EQ(rig.host.reports.size(), 2u);
  EXPECT_EQ(rig.host.reports[1], "SMSG^|^+2^|^21/03/05^|^10:11:12^|^b^|^0^|^");
  rig.stats.tick();
  EXPECT_EQ(rig.stats.snapshot().recv_rate, 1);  // two received, halved
}

// Each text read from the modem is one RECV line, whether or not it
// holds received SMS, wherever it was read.
TEST(Receive, EveryTextReadIsOneRecvLine) {
  const std::string one = "\r\n" + fake::Modem::cmt({"+1", "a"});
  const std::string two = one + "\r\n" + fake::Modem::cmt({"+2", "b"});
  const std::string with_prompt = one + "\r\n> ";
  const std::string with_result = one + "\r\n+CMGS: 4\r\n\r\nOK\r\n";
  struct Case {
    const char* name;
    // When this is empty, the SMS arrives inside the answer to a line of a send instead.
    std::string idle;                            // unsolicited
    std::map<std::string, std::string> replies;  // to lines
    // The raw text with its CR LFs, exactly as one read should log it.
    std::string logged;
  } cases[] = {
      // clang-format off
      {"one SMS, idle", one, {}, one},
      {"two SMS in one read", two, {}, two},
      {"with the prompt", "", {{"AT+CMGS=+49", with_prompt}}, with_prompt},
      {"with the send's result", "", {{"<text>Hi", with_result}}, with_result},
      {"with a command's OK", "", {{"AT+CMGS=+49", "\r\n> "}, {"AT+CSMP=1,167,0,4", one + "\r\nOK\r\n"}},
       one + "\r\nOK\r\n"},
      // clang-format on
  };
  for (const auto& c : cases) {
    for (const Exchange e : {Exchange::timed, Exchange::complete}) {
      Rig rig;
      rig.d().link().set_exchange(e);
      rig.start();
      // Scripted after start, so that the initialisation cannot use up a reply meant for the send.
      for (const auto& [line, reply] : c.replies) rig.modem.script[line] = {reply};
      if (!c.idle.empty()) {
        rig.modem.output = c.idle;
        rig.pass();
      } else {
        // Encoding 1 is the 8-bit one, which makes the daemon send AT+CSMP with data coding 4, the
        // line the last case scripts. The text "Hi" comes back to the script as "<text>Hi".
        rig.command("message 5^|^+49^|^1^|^2^|^Hi");
      }
      const std::string at = std::string(c.name) + (e == Exchange::timed ? " timed" : " complete");
      // Exactly one: a text split over two log lines or logged again by a second reader would both
      // fail here.
      EXPECT_EQ(std::count(rig.host.info.begin(), rig.host.info.end(), "livelog: [RECV] : " + c.logged), 1) << at;
      EXPECT_FALSE(rig.host.reports.empty()) << at;
    }
  }
}

TEST(Receive, HexTextsWhileTheModemHoldsHex) {
  Rig rig;
  rig.write("/var/config/mdm0_initstrings", "initstring1=AT+CSCS=\"HEX\"\n");
  rig.start();
  // With the modem set to HEX even a coding 0 text arrives as digits: 48 69 3F is "Hi?". The
  // report carries the decoded text and still says encoding 0.
  rig.modem.output = "\r\n" + fake::Modem::cmt({"+1", "48693F", "\"+44\"", 0});
  rig.pass();
  EXPECT_EQ(rig.host.reports, Lines{"SMSG^|^+1^|^21/03/05^|^10:11:12^|^Hi?^|^0^|^"});
}

TEST(Receive, NoServiceCentreResetsAndReportsNothing) {
  Rig rig;
  rig.start();
  rig.modem.output = "\r\n" + fake::Modem::cmt({"+1", "Hi", "", 0});
  rig.pass();
  EXPECT_TRUE(rig.host.reports.empty());
  // One is from the start, the other from the reset that the empty service centre field sets off.
  EXPECT_EQ(rig.modem.count("AT+CFUN=0"), 2);
}

TEST(Receive, SweepReadsAndDeletesInOrder) {
  Rig rig;
  // Stored before start, because the sweep is part of the start-up. Index 2 stays free to show
  // that the daemon follows the listing rather than counting up.
  rig.modem.storage[1] = {"+1", "one"};
  rig.modem.storage[3] = {"+3", "\x8E", "\"+44\"", 0};
  rig.start();
  const int list = rig.modem.find("AT+CMGL=\"REC UNREAD\"");
  // find gives -1 when the line is missing, and the iterators below would then point before the
  // beginning.
  ASSERT_GE(list, 0);
  const Lines sweep(rig.modem.lines.begin() + list, rig.modem.lines.begin() + list + 8);
  // Each message is read before it is deleted, and the delete-all comes after the last one. Direct
  // indications are switched on by AT+CNMI once the storage has been emptied.
  EXPECT_EQ(sweep, (Lines{"AT+CMGL=\"REC UNREAD\"", "AT+CMGR=1", "AT+CMGD=1", "AT+CMGR=3", "AT+CMGD=3", "AT+CMGD=1,4",
                          "AT+CNMI=2,2,0,0,0", "AT+CSQ"}));
  // Stored texts are converted while the modem holds PCCP437.
  EXPECT_EQ(rig.host.reports,
            (Lines{"SMSG^|^+1^|^21/03/05^|^10:11:12^|^one^|^0^|^", "SMSG^|^+3^|^21/03/05^|^10:11:12^|^\xC4^|^0^|^"}));
}

TEST(Receive, StoredMessageWithoutServiceCentreEndsTheSweep) {
  Rig rig;
  rig.modem.storage[1] = {"+1", "bad", "", 0};
  rig.start();
  // The reset it causes does not sweep the same message again and again.
  EXPECT_EQ(rig.modem.count("AT+CMGL=\"REC UNREAD\""), 1);
  // The start's own and one for the missing service centre.
  EXPECT_EQ(rig.modem.count("AT+CFUN=0"), 2);
  // Deleted although it is not reported; left in storage, the next sweep would meet it again.
  EXPECT_EQ(rig.modem.count("AT+CMGD=1"), 1);
  EXPECT_TRUE(rig.modem.storage.empty());
  EXPECT_TRUE(rig.host.reports.empty());
}

TEST(Receive, UnreadableStoredMessageIsLoggedAsFailed) {
  Rig rig;
  rig.modem.storage[5] = {};
  // The script goes before the storage, so message 5 is listed but cannot be read.
  rig.modem.script["AT+CMGR=5"] = {"\r\n+CMS ERROR: 321\r\n"};
  rig.start();
  EXPECT_TRUE(has(rig.host.info, "faillog: [FAILED TO] : AT+CMGR=5 : [MSG] : AT+CMGR=5 failed"));
  // A message that could not be read gets no delete of its own, but the delete-all at the end of
  // the sweep still removes it.
  EXPECT_EQ(rig.modem.count("AT+CMGD=5"), 0);
  EXPECT_EQ(rig.modem.count("AT+CMGD=1,4"), 1);
}

// ---------------------------------------------------------------- no SMS lost or forged

// A direct indication with the AT+CSDH=1 fields and its length declared.
std::string indication(const std::string& sender, const std::string& text) {
  // Unlike Modem::cmt this brings its leading CR LF. The text is appended outside the format, so
  // its bytes always match the length declared in the header.
  return mdmrelay::format("\r\n+CMT: \"%s\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,%zu\r\n", sender.c_str(),
                          text.size()) +
         text + "\r\n";
}

std::string report(const std::string& sender, const std::string& text) {
  // Fits a daemon of index 0, which puts no index byte after "SMSG", and texts of encoding 0.
  return "SMSG^|^" + sender + "^|^21/03/05^|^10:11:12^|^" + text + "^|^0^|^";
}

TEST(Receive, TextsAreTakenByTheirDeclaredLength) {
  // A text that contains a complete second message, with a header and a length of its own. A
  // reader that searched for headers instead of counting bytes would report an SMS from +666.
  const std::string forged = "x\r\n+CMT: \"+666\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,4\r\nPay!";
  struct Case {
    const char* name;
    std::string output;
    // One report per real SMS, with inner headers left in the text. The last case also checks that
    // a text "OK" is not taken for the modem's result code, which would lose the SMS behind it.
    Lines reports;
  } cases[] = {
      // clang-format off
      {"a text holding CR LF and a header", indication("+1", forged), {report("+1", forged)}},
      {"a text holding a header without CR LF", indication("+1", "a +CMT: \"+2\" b"), {report("+1", "a +CMT: \"+2\" b")}},
      {"a text reading OK, then another SMS", indication("+1", "OK") + indication("+2", "b"),
       {report("+1", "OK"), report("+2", "b")}},
      // clang-format on
  };
  for (const auto& c : cases) {
    for (const Exchange e : {Exchange::timed, Exchange::complete}) {
      Rig rig;
      rig.d().link().set_exchange(e);
      rig.start();
      rig.modem.output = c.output;
      rig.pass();
      EXPECT_EQ(rig.host.reports, c.reports) << c.name;
    }
  }
}

TEST(Receive, HeaderVariantsGiveTheSameReport) {
  const std::string hi = report("+123", "Hi");
  // The length is a guide, not a limit: declared 1, "Hi" is still reported whole. In the last case
  // 6 counts the inner CR LF, 2 + 2 + 2. The short header has no service centre field at all,
  // which, unlike an empty one, causes no reset.
  struct Case {
    const char* name;
    std::string output;
    std::string report;
  } cases[] = {
      // clang-format off
      {"a name field", "\r\n+CMT: \"+123\",\"Anna\",\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHi\r\n", hi},
      {"no blank after the colon", "\r\n+CMT:\"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHi\r\n", hi},
      {"the short header", "\r\n+CMT: \"+123\",,\"21/03/05,10:11:12+04\"\r\nHi\r\n", hi},
      {"a four-digit year", "\r\n+CMT: \"+123\",,\"2021/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nHi\r\n", hi},
      {"longer than declared", "\r\n+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,1\r\nHi\r\n", hi},
      {"several lines", "\r\n+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,6\r\nHi\r\nHo\r\n",
       report("+123", "Hi\r\nHo")},
      // clang-format on
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.start();
    rig.modem.output = c.output;
    rig.pass();
    EXPECT_EQ(rig.host.reports, Lines{c.report}) << c.name;
    EXPECT_EQ(rig.modem.count("AT+CFUN=0"), 1) << c.name;  // the start's only
  }
}

TEST(Receive, UnreadableIndicationsGoToTheFaillog) {
  Rig rig;
  rig.start();
  // The date cannot be parsed, so no report can be made; the faillog keeps the header and text
  // instead, without the outer CR LFs.
  rig.modem.output = "\r\n+CMT: \"+1\",,\"tomorrow\"\r\nHi\r\n";
  rig.pass();
  EXPECT_TRUE(rig.host.reports.empty());
  EXPECT_TRUE(has(rig.host.info, "faillog: [FAILED TO] : +CMT: : [MSG] : +CMT: \"+1\",,\"tomorrow\"\r\nHi"));
}

TEST(Receive, BurstsAreReadWhole) {
  std::string twenty;
  Lines twenty_reports;
  for (int i = 0; i < 20; ++i) {
    // Starting at 100 keeps the senders equally long, and each is different, so a lost, doubled or
    // swapped message shows in the comparison.
    const std::string sender = "+49170000" + std::to_string(100 + i);
    twenty += indication(sender, "message number " + std::to_string(i));
    twenty_reports.push_back(report(sender, "message number " + std::to_string(i)));
  }
  const std::string a(300, 'a'), b(310, 'b');
  struct Case {
    const char* name;
    std::string output;
    Lines reports;
  } cases[] = {
      // clang-format off
      {"twenty at once", twenty, twenty_reports},
      {"two long ones", indication("+1", a) + indication("+2", b), {report("+1", a), report("+2", b)}},
      // clang-format on
  };
  for (const auto& c : cases) {
    for (const Exchange e : {Exchange::timed, Exchange::complete}) {
      Rig rig;
      rig.d().link().set_exchange(e);
      rig.start();
      rig.modem.output = c.output;
      // A burst may need more than one pass, so this runs until the modem's output is used up.
      rig.drain();
      EXPECT_EQ(rig.host.reports, c.reports) << c.name << (e == Exchange::timed ? " timed" : " complete");
    }
  }
}

TEST(Receive, WhatComesDuringASendIsReported) {
  const std::string sms = indication("+7", "Hello");
  const std::string reply = "\r\n+CMGS: 1\r\n\r\nOK\r\n";
  std::string rings;
  // 80 times 8 bytes, 640 in all, to push the SMS behind the result out of the first read.
  for (int i = 0; i < 80; ++i) rings += "\r\nRING\r\n";
  struct Case {
    const char* name;
    // Compared as a prefix, so "<text>" stands for whatever text is sent. In the prompt case the
    // prompt has to come last in the answer, or the fake modem opens no text entry.
    const char* line;  // the line whose answer carries the SMS
    std::string answer;
  } cases[] = {
      // clang-format off
      {"with the prompt", "AT+CMGS=+49", sms + "\r\n> "},
      {"with the send's reply", "<text>", reply + sms},
      {"before the send's reply", "<text>", sms + reply},
      {"after the reply, beyond one read", "<text>", reply + rings + sms},
      // clang-format on
  };
  for (const auto& c : cases) {
    for (const Exchange e : {Exchange::timed, Exchange::complete}) {
      Rig rig;
      rig.d().link().set_exchange(e);
      rig.start();
      const std::string line = c.line;
      const std::string answer = c.answer;
      rig.modem.hook = [line, answer](const std::string& l) -> std::optional<std::string> {
        if (l.rfind(line, 0) == 0) return answer;
        return std::nullopt;
      };
      // The send happens within this one pass, while the hook is in place; after it the modem
      // answers with its defaults again.
      rig.command(rig.job("j1", 0, "Hi", {"+49"}));
      rig.modem.hook = nullptr;
      rig.drain();
      const std::string where = std::string(c.name) + (e == Exchange::timed ? " timed" : " complete");
      EXPECT_EQ(rig.host.reports, Lines{report("+7", "Hello")}) << where;
      // Sent once: the SMS mixed into the answer must not hide the prompt or the result and so
      // cause a repeat.
      EXPECT_EQ(rig.modem.texts, Lines{"Hi"}) << where;
    }
  }
}

TEST(Receive, ASweepReadsPastATextReadingOk) {
  // More than one chunk of listing; the first text reads "OK".
  Rig rig;
  // Sixteen texts of about 150 bytes make a listing of more than 2400 bytes. If the "OK" in the
  // first text ended it early, the later indexes would be missing.
  rig.modem.storage[1] = {"+1", "OK " + std::string(150, 'a')};
  for (int i = 2; i <= 16; ++i) rig.modem.storage[i] = {"+" + std::to_string(i), std::string(150, 'b')};
  rig.start();
  EXPECT_EQ(rig.host.reports.size(), 16u);
  // The highest index is listed last, so reading it shows that the listing was taken to its end.
  EXPECT_EQ(rig.modem.count("AT+CMGR=16"), 1);
}

TEST(Receive, SmsInTheRepliesOfTheInitialisationAreReported) {
  for (const char* line : {"AT+CNMI=2,2,0,0,0", "AT+CSCA?"}) {
    Rig rig;
    rig.write("/var/config/mdm0_initstrings", "initstring1=AT+CSCA?\n");
    // The SMS stands behind the OK, where a reader that stops at the result code would leave it.
    // AT+CSCA? is sent because of the init string above, AT+CNMI by the start-up itself.
    rig.modem.script[line] = {"\r\nOK\r\n" + indication("+5", "early")};
    rig.start();
    EXPECT_EQ(rig.host.reports, Lines{report("+5", "early")}) << line;
  }
}

TEST(Receive, SimStateIsNotTakenFromATextOrAHeader) {
  Rig rig;
  rig.start();
  // The SIM has to be ready first, or the check after the pass would prove nothing.
  ASSERT_TRUE(rig.d().sim_ready());
  // "+WIND: 0" reports the SIM as gone when the modem itself says it. Here it is once the text and
  // once the sender, and both are plain SMS content.
  rig.modem.output = indication("+1", "+WIND: 0") + indication("+WIND: 0", "x");
  rig.pass();
  EXPECT_TRUE(rig.d().sim_ready());
  EXPECT_EQ(rig.host.reports.size(), 2u);
}

}  // namespace
