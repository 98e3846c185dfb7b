// What the daemon sends: the SMSG report, parts and their headers,
// load-distributor messages, the statistics file, log lines; and the
// character conversion.
#include "mdmrelay/wire/builders.h"
#include "mdmrelay/wire/charset.h"

#include <gtest/gtest.h>

namespace mdmrelay {
namespace {

TEST(BuildSmsg, TheIndexByteOnlyAboveZero) {
  EXPECT_EQ(build_smsg(0, "+123", "21/03/05", "10:11:12", "Hi", 0), "SMSG^|^+123^|^21/03/05^|^10:11:12^|^Hi^|^0^|^");
  EXPECT_EQ(build_smsg(3, "+123", "21/03/05", "10:11:12", "Hi", 2),
            std::string("SMSG\x03^|^+123^|^21/03/05^|^10:11:12^|^Hi^|^2^|^"));
  // The sender is cut to 50 characters, the text so that 649 bytes hold it all.
  const std::string r = build_smsg(7, std::string(80, '1'), "21/03/05", "10:11:12", std::string(900, 'x'), 1);
  EXPECT_EQ(r.size(), 649u);
  EXPECT_EQ(r.substr(0, 8 + 50), std::string("SMSG\x07^|^") + std::string(50, '1'));
  EXPECT_EQ(r.substr(r.size() - 9), "xx^|^1^|^");
}

TEST(PlanSplit, LimitsOfTheThreeEncodings) {
  struct Case {
    int encoding;
    std::size_t declared, actual;
    bool split;
    int parts;
    std::size_t part_size;
  } cases[] = {
      // clang-format off
      {0, 160, 160, false, 1, 154},
      {0, 161, 161, true, 2, 154},
      {0, 161, 160, true, 2, 154},   // the NUL counted in N: still two parts
      {0, 320, 160, true, 2, 154},   // parts only for text that is there
      {0, 308, 308, true, 2, 154},
      {0, 309, 309, true, 3, 154},
      {1, 140, 140, false, 1, 134},
      {1, 141, 141, true, 2, 134},
      {2, 280, 280, false, 1, 256},
      {2, 281, 281, true, 2, 256},
      {5, 281, 281, true, 2, 256},   // other UCS2 encodings split like 2
      // Ten parts or more: the wider header takes its room from the text.
      {0, std::size_t{154} * 9, std::size_t{154} * 9, true, 9, 154},
      {0, std::size_t{154} * 9 + 1, std::size_t{154} * 9 + 1, true, 10, 152},
      {1, std::size_t{134} * 12, std::size_t{134} * 12, true, 13, 132},
      // clang-format on
  };
  for (const auto& c : cases) {
    const SplitPlan p = plan_split(c.encoding, c.declared, c.actual);
    EXPECT_EQ(p.split, c.split) << c.encoding << " " << c.declared;
    EXPECT_EQ(p.parts, c.parts) << c.encoding << " " << c.declared;
    EXPECT_EQ(p.part_size, c.part_size) << c.encoding << " " << c.declared;
    EXPECT_FALSE(p.too_long);
  }
  EXPECT_TRUE(plan_split(2, std::size_t{256} * 300, std::size_t{256} * 300).too_long);
}

TEST(BuildPart, HeadersAndTexts) {
  EXPECT_EQ(part_header(0, 1, 3), "(1of3)");
  EXPECT_EQ(part_header(1, 10, 12), "(10of12)");
  EXPECT_EQ(part_header(2, 1, 2), "00280031006F006600320029");
  EXPECT_EQ(part_header(2, 10, 12), "0028003a006F0066003c0029");  // the code 0x30 + n stands in
  const std::string text = std::string(154, 'a') + "bcdefghijk";
  const SplitPlan p = plan_split(0, text.size(), text.size());
  EXPECT_EQ(build_part(0, p, 1, text), "(1of2)" + std::string(154, 'a'));
  EXPECT_EQ(build_part(0, p, 2, text), "(2of2)bcdefghijk");
  EXPECT_EQ(build_part(0, plan_split(0, 5, 5), 1, "hello"), "hello");
  // Every part of a long message fits one SMS.
  const std::string long_text(std::size_t{154} * 12, 'z');
  const SplitPlan q = plan_split(0, long_text.size(), long_text.size());
  for (int n = 1; n <= q.parts; ++n) EXPECT_LE(build_part(0, q, n, long_text).size(), 160u) << n;
}

TEST(Messages, LoadDistributorReportsStatsAndLogLines) {
  EXPECT_EQ(ld_free(3), "free:3\n");
  EXPECT_EQ(ld_busy(0), "busy:0\n");
  EXPECT_EQ(ld_msg_modem(1, -1, 4294967295u), "Msg_Modem:1:-1:4294967295\n");
  EXPECT_EQ(build_api_report(77, 0), "SMSGapi 77 0");
  StatsValues v;
  v.sig_val = "17";
  v.sms_count = 12;
  v.send_rate = 3;
  v.recv_rate = 0;
  v.sim_status = "Enabled";
  EXPECT_EQ(stats_text(v), "sigVal=17\nsmsCount=12\nsend_rate=3\nrecv_rate=0\nsim_status=Enabled\n");
  EXPECT_EQ(livelog_line("SEND", "AT+CMGS=+1"), "livelog: [SEND] : AT+CMGS=+1");
  EXPECT_EQ(smslog_line("sentlog", "SENT TO", "+1", "100% off"), "sentlog: [SENT TO] : +1 : [MSG] : 100% off");
}

TEST(Charset, IsoToPcc437AndBack) {
  EXPECT_EQ(iso_to_pcc("\xC4"
                       "1\xFC"),
            "\x8E"
            "1\x81");
  EXPECT_EQ(iso_to_pcc("\x80\x9F"), "  ");
  EXPECT_EQ(iso_to_pcc("\xA2\xD8\xF8"), " \x9D\x9B");
  EXPECT_EQ(pcc_to_iso("\x15\xE8\xB0"), "\xA7  ");
  EXPECT_EQ(pcc_to_iso("\x9D\x9B"), "\xA5\xA2");  // not the inverse of the way out
  const std::string ascii = "Hello, world 0-9 ~";
  EXPECT_EQ(iso_to_pcc(ascii), ascii);
  EXPECT_EQ(pcc_to_iso(ascii), ascii);
  // Every ISO letter with a CP437 form comes back as itself.
  for (int b = 0xA0; b <= 0xFF; ++b) {
    const std::string in(1, static_cast<char>(b));
    const std::string out = iso_to_pcc(in);
    if (out != " " && b != 0xD8 && b != 0xF8) {
      EXPECT_EQ(pcc_to_iso(out), in) << std::hex << b;
    }
  }
}

}  // namespace
}  // namespace mdmrelay
