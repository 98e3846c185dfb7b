#include "bench/modem-sim/control.h"

#include <gtest/gtest.h>

#include "bench/modem-sim/charset.h"
#include "bench/modem-sim/wire.h"

namespace modem_sim {
namespace {

// A modem past its initialisation, and the control channel in front of it.
struct Bench {
  // The first take_due() throws away the boot announcements, the second the replies to the set-up,
  // so a later take_due() shows only what the test itself caused. The four commands stay in the
  // log at positions 0 to 3, and the tests below count on that.
  Bench() : modem(config(), 0) {
    modem.take_due(1000);
    for (const char* c : {"ATE0\r", "AT+CMGF=1\r", "AT+CSDH=1\r", "AT+CNMI=2,2,0,0,0\r"}) modem.feed(c, 1000);
    modem.take_due(1000);
  }
  static Config config() {
    Config c;
    c.ready_delay_ms = 10;
    return c;
  }
  // For requests that are answered at once. A wait that stays pending fails the check here, so
  // such tests call handle_control() themselves.
  std::string control(const std::string& line, std::int64_t now = 1000) {
    ControlAnswer a = handle_control(modem, transcript, line, now);
    EXPECT_FALSE(a.wait) << line;
    return a.reply;
  }
  Modem modem;
  Transcript transcript;
};

TEST(Control, InjectsMessagesFromHexWords) {
  Bench b;
  EXPECT_EQ(b.control("sms from=" + hex_encode("+41") + " text=" + hex_encode("Hi there") +
                      " ts=" + hex_encode("24/12/31,23:59:59-04") + " sca=" + hex_encode("+4179") + " dcs=0"),
            "ok direct");
  EXPECT_EQ(b.modem.take_due(1000),
            "\r\n+CMT: \"+41\",,\"24/12/31,23:59:59-04\",145,4,0,0,\"+4179\",145,8\r\nHi there\r\n");
  EXPECT_EQ(b.control("sms from=31 text=41 delivery=stored"), "ok stored index=1");
  EXPECT_EQ(b.control("sms from=31 text=41 scaform=absent delivery=announced"), "ok stored index=2");
  EXPECT_EQ(b.modem.take_due(1000), "\r\n+CMTI: \"SM\",2\r\n");
  EXPECT_EQ(b.control("sms from=31 text=00 raw=0D0A4F4B0D0A"), "ok direct") << "raw lines pass exactly";
  EXPECT_EQ(b.modem.take_due(1000),
            "\r\n+CMT: \"1\",,\"21/03/05,10:11:12+04\",129,4,0,0,\"+447785016005\",145,6\r\n"
            "\r\nOK\r\n\r\n");

  const auto records = parse_records(b.control("storage"));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].get("n"), "2");
  EXPECT_EQ(records[2].get("index"), "2");
  EXPECT_EQ(records[2].get("status"), "unread");
}

TEST(Control, RefusesBadRequestsWithoutSideEffects) {
  Bench b;
  const char* bad[] = {
      // clang-format off
      "",
      "frobnicate",
      "sms from=2B31",                      // no text
      "sms from=2B3 text=41",               // odd hex
      "sms from=31 text=41 dcs=300",
      "sms from=31 text=41 delivery=carrier",
      "sms from=31 text=123 dcs=8",         // UCS-2 must be groups of four
      "fault",
      "fault silence count=many",
      "fault split size=0 gap=10",
      "fault slow",
      "fault noready maybe",
      "clear everything",
      "set csq=100,99",
      "set csq=17,99 colour=blue",          // one bad word: nothing changes
      "set ready_delay=-5",
      "set csq=9,3 network_delay=soon",
      "sim eject",
      "wait pattern=4154",                  // no time-out
      "wait pattern=ZZ timeout=10",
      "emit bytes=0",
      // clang-format on
  };
  // Only the start of the answer is compared; the wording after "error " is free to change.
  for (const char* line : bad) EXPECT_EQ(b.control(line).rfind("error ", 0), 0u) << line;
  // With "set csq=9,3 network_delay=soon" the first word is good. The value would be 9 here if
  // words were applied as they are read, so a request has to be checked whole before it changes
  // anything.
  EXPECT_EQ(b.modem.config().rssi, 17);
  EXPECT_EQ(b.modem.config().network_delay_ms, 0);
  EXPECT_EQ(b.modem.stored_count(), 0);
  EXPECT_FALSE(b.modem.faults().silence.active());
  // Empty output shows that no refused sms or emit left bytes waiting on the line.
  EXPECT_EQ(b.modem.take_due(1000), "");
}

TEST(Control, SettingsFaultsAndStatus) {
  Bench b;
  EXPECT_EQ(b.control("set csq=9,3 ready_delay=250 length_check=0 network_delay=2000"), "ok");
  EXPECT_EQ(b.modem.config().network_delay_ms, 2000);
  EXPECT_EQ(b.modem.config().rssi, 9);
  EXPECT_EQ(b.modem.config().ber, 3);
  EXPECT_EQ(b.modem.config().ready_delay_ms, 250);
  EXPECT_FALSE(b.modem.config().length_check);

  EXPECT_EQ(b.control("fault error count=2 prefix=" + hex_encode("at+csms") + " reply=" + hex_encode("\r\nERROR\r\n")),
            "ok");
  EXPECT_EQ(b.modem.faults().error.remaining, 2);
  // The prefix was sent in lower case and is held in upper case.
  EXPECT_EQ(b.modem.faults().error.prefix, "AT+CSMS");
  EXPECT_EQ(b.control("fault silence count=forever"), "ok");
  // A remaining count of -1 stands for "forever"; positive counts run down.
  EXPECT_EQ(b.modem.faults().silence.remaining, -1);
  EXPECT_EQ(b.control("fault noready on"), "ok");
  // With a name only that fault is cleared; the bare "clear" below ends the error fault and
  // noready as well.
  EXPECT_EQ(b.control("clear silence"), "ok");
  EXPECT_FALSE(b.modem.faults().silence.active());
  EXPECT_TRUE(b.modem.faults().error.active());
  EXPECT_EQ(b.control("clear"), "ok");
  EXPECT_FALSE(b.modem.faults().error.active());
  EXPECT_FALSE(b.modem.faults().no_ready);

  const Words status = parse_words(b.control("status"));
  EXPECT_EQ(status.get("echo"), "0");
  EXPECT_EQ(status.get("cnmi"), "2,2,0,0,0");
  EXPECT_EQ(status.get("cscs"), "PCCP437");
  EXPECT_EQ(status.get("ready"), "1");
  // Clearing faults leaves the settings alone, so csq and network_delay still have the values set
  // at the top.
  EXPECT_EQ(status.get("rssi"), "9");
  EXPECT_EQ(status.get("network_delay"), "2000");

  EXPECT_EQ(b.control("sim remove"), "ok");
  EXPECT_EQ(parse_words(b.control("status")).get("sim"), "0");
}

TEST(Control, ListsFromAPosition) {
  Bench b;
  b.modem.feed("AT+CMGS=+41\r", 1000);
  // Ctrl-Z ends the text, which makes one sent message and a second log entry, "<ctrl-z>", at
  // position 5.
  b.modem.feed("Hi\x1A", 1001);
  // Filled by hand, because feeding the modem directly does not pass through the transcript.
  b.transcript.add(5, true, "AT\r");
  b.transcript.add(6, false, "\r\nOK\r\n");

  auto sent = parse_records(b.control("sent"));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].get("number"), hex_encode("+41"));
  EXPECT_EQ(sent[1].get("raw"), hex_encode("Hi"));
  EXPECT_EQ(sent[1].get("outcome"), "sent");
  EXPECT_EQ(sent[1].get("ref"), "1");
  EXPECT_EQ(sent[1].get("csmp"), "17,167,0,0");
  // The only message is at position 0, so from=1 leaves just the head record.
  EXPECT_EQ(parse_records(b.control("sent from=1")).size(), 1u);

  const auto all = parse_records(b.control("commands"));
  const auto tail = parse_records(b.control("commands from=4"));
  ASSERT_EQ(all.size(), 7u);  // head + ATE0 AT+CMGF AT+CSDH AT+CNMI AT+CMGS <ctrl-z>
  ASSERT_EQ(tail.size(), 3u);
  // Positions stay those of the whole log; a list that starts at 4 does not number from 0 again.
  EXPECT_EQ(tail[1].get("i"), "4");
  EXPECT_EQ(tail[2].get("line"), hex_encode("<ctrl-z>"));

  const auto t = parse_records(b.control("transcript from=1"));
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].get("dir"), "out");
  EXPECT_EQ(t[1].get("bytes"), hex_encode("\r\nOK\r\n"));

  // One reset empties the sent messages, the command log and the transcript.
  EXPECT_EQ(b.control("reset"), "ok");
  EXPECT_EQ(b.control("sent"), "ok n=0");
  EXPECT_EQ(b.control("commands"), "ok n=0");
  EXPECT_EQ(b.control("transcript"), "ok n=0");
}

TEST(Control, WaitsForCommands) {
  Bench b;
  const std::string cnmi = hex_encode("AT+CNMI=*");
  // Already received: answered at once.
  EXPECT_EQ(b.control("wait pattern=" + cnmi + " timeout=100"),
            "ok i=3 ms=1000 line=" + hex_encode("AT+CNMI=2,2,0,0,0") + " fault=");

  // Not yet: pending until the line arrives, then answered.
  ControlAnswer a =
      handle_control(b.modem, b.transcript, "wait pattern=" + hex_encode("AT+CMGS=*") + " timeout=500 count=2", 1000);
  ASSERT_TRUE(a.wait);
  EXPECT_TRUE(a.reply.empty());
  b.modem.feed("AT+CMGS=1\r\x1B", 1100);
  EXPECT_FALSE(wait_reply(b.modem, *a.wait, 1100)) << "one of two";
  b.modem.feed("at+cmgs=2\r", 1200);
  EXPECT_EQ(wait_reply(b.modem, *a.wait, 1200), "ok i=6 ms=1200 line=" + hex_encode("at+cmgs=2") + " fault=");

  // From a position on, and the time-out.
  a = handle_control(b.modem, b.transcript, "wait pattern=" + cnmi + " timeout=50 from=4", 2000);
  ASSERT_TRUE(a.wait);
  EXPECT_FALSE(wait_reply(b.modem, *a.wait, 2049));
  EXPECT_EQ(wait_reply(b.modem, *a.wait, 2050), "error timeout");
  EXPECT_EQ(b.control("wait pattern=" + cnmi + " timeout=0 from=4"), "error timeout");

  // A reset while waiting: positions count from the new start.
  a = handle_control(b.modem, b.transcript, "wait pattern=" + hex_encode("AT") + " timeout=500 from=1", 3000);
  ASSERT_TRUE(a.wait);
  EXPECT_FALSE(wait_reply(b.modem, *a.wait, 3000));
  EXPECT_EQ(b.control("reset"), "ok");
  b.modem.feed(
      "\x1B"
      "AT\rAT\r",
      3001);  // ESC ends the text of the last AT+CMGS
  EXPECT_EQ(wait_reply(b.modem, *a.wait, 3001), "ok i=1 ms=3001 line=" + hex_encode("AT") + " fault=");
}

// The pattern has to cover the whole text, without regard to case: '*' stands for any run, even an
// empty one, and '?' for one character.
TEST(Control, GlobMatch) {
  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      // clang-format off
      {"AT+CMGS=*", "AT+CMGS=+41", true},   {"at+cmgs=*", "AT+CMGS=", true},
      {"AT+CMGS=*", "AT+CMGSX", false},     {"AT", "AT", true},
      {"AT", "ATE0", false},                {"AT+CSCS=\"?EX\"", "AT+CSCS=\"HEX\"", true},
      {"*CMGD=1,4", "AT+CMGD=1,4", true},   {"*a*b*c*", "xaybzc", true},
      {"*a*b*c*", "xaybz", false},          {"", "", true},
      {"*", "", true},                      {"<ctrl-z>", "<CTRL-Z>", true},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
  // The final 'b' is never found, so a matcher that tried every split between the 2000 stars would
  // not finish.
  EXPECT_FALSE(glob_match(std::string(2000, '*') + "b", std::string(5000, 'a'))) << "no blow-up";
}

TEST(Transcript, EscapesAndBounds) {
  EXPECT_EQ(escape_bytes(std::string("AT\r\n\x1A\\\t\x00\xFF", 9)), "AT\\r\\n\\x1A\\\\\\t\\x00\\xFF");
  EXPECT_EQ(transcript_line(Piece{12345, true, "AT\r"}), "12.345 >> AT\\r");
  EXPECT_EQ(transcript_line(Piece{7, false, "\r\nOK\r\n"}), "0.007 << \\r\\nOK\\r\\n");

  // The bound is 10 bytes. 5 + 4 fit, the empty piece is not kept, and adding 3 makes 12, so the
  // oldest piece goes and 7 bytes remain.
  Transcript t(10);
  t.add(1, true, "12345");
  t.add(2, false, "");
  t.add(3, false, "6789");
  t.add(4, true, "abc");
  ASSERT_EQ(t.pieces().size(), 2u);
  EXPECT_EQ(t.dropped(), 1u);
  EXPECT_EQ(t.pieces().front().bytes, "6789");
}

}  // namespace
}  // namespace modem_sim
