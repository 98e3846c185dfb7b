// The daemon object receiving: direct indications, hex texts, messages
// without service centre, the sweep of stored messages.
#include "tests/unit/mdmrelay/daemon_cases.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace daemon_cases;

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
  for (const auto& c : cases) {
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
  EXPECT_EQ(rig.modem.count("AT+CFUN=0"), 2);
}

TEST(Receive, SweepReadsAndDeletesInOrder) {
  Rig rig;
  rig.modem.storage[1] = {"+1", "one"};
  rig.modem.storage[3] = {"+3", "\x8E", "\"+44\"", 0};
  rig.start();
  const int list = rig.modem.find("AT+CMGL=\"REC UNREAD\"");
  ASSERT_GE(list, 0);
  const Lines sweep(rig.modem.lines.begin() + list, rig.modem.lines.begin() + list + 8);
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
  EXPECT_EQ(rig.modem.count("AT+CMGD=5"), 0);
  EXPECT_EQ(rig.modem.count("AT+CMGD=1,4"), 1);
}

}  // namespace
