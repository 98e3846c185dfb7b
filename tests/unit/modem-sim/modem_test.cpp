/*
 * Drives the simulated modem through a line whose clock moves only when told, so replies are
 * compared byte for byte and delays to the millisecond without sleeping. Bytes go in with the
 * current time, the modem queues its output with due times, and advancing the clock collects it.
 * Nearly all tests initialise the line first, which turns echo off and text mode on; the expected
 * replies depend on that. Records, faults and configuration are reached directly on the modem. The
 * last two tests feed repeatable pseudo-random input.
 */
#include "bench/modem-sim/modem.h"

#include "bench/modem-sim/control.h"
#include "tests/unit/modem-sim/line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace modem_sim {
namespace {

TEST(Modem, AnnouncesTheSimAtPowerOnAndAfterRestarts) {
  Line line;
  // The first announcement is due at 0 and the second at the 50 ms ready delay, so 49 stops one
  // short of it.
  EXPECT_EQ(line.advance(49), "\r\n+WIND: 1\r\n");
  EXPECT_FALSE(line.modem.ready());
  EXPECT_EQ(line.advance(1), "\r\n+WIND: 4\r\n");
  EXPECT_TRUE(line.modem.ready());

  line.initialise();
  // A restart answers OK first, then starts over; a command in between is
  // answered at once, not held back until the SIM is ready.
  EXPECT_EQ(line.command("AT+CFUN=0"), "\r\nOK\r\n\r\n+WIND: 1\r\n");
  EXPECT_FALSE(line.modem.ready());
  line.advance(10);
  // The echo is "AT" with its CR, and the reply then opens with its own CR LF, hence two CRs in a
  // row. The LF that ended the command is not echoed.
  EXPECT_EQ(line.command("AT"), "AT\r\r\nOK\r\n") << "echo is back on after a restart";
  EXPECT_EQ(line.command("AT+CMGF?"), "AT+CMGF?\r\r\n+CMGF: 0\r\n\r\nOK\r\n") << "settings back to power-on";
  // 10 ms have already passed since the restart, so 40 more reach the 50 ms delay exactly.
  EXPECT_EQ(line.advance(40), "\r\n+WIND: 4\r\n");

  // A second restart before the first is ready announces +WIND: 4 once.
  line.command("AT+CFUN=1");
  line.advance(20);
  EXPECT_EQ(line.command("AT+CFUN=1"), "AT+CFUN=1\r\r\nOK\r\n\r\n+WIND: 1\r\n");
  // The first restart would have become ready 30 ms from here. Silence up to 49 shows that the
  // second one replaced its timer instead of adding another.
  EXPECT_EQ(line.advance(49), "");
  EXPECT_EQ(line.advance(100), "\r\n+WIND: 4\r\n");
}

TEST(Modem, PowerOnWithoutSimAndWithoutIndications) {
  Config no_sim = Line::quick();
  no_sim.sim_present = false;
  Line line(no_sim);
  // Without a SIM even the first announcement is missing, however long the wait.
  EXPECT_EQ(line.advance(1000), "");
  EXPECT_FALSE(line.modem.ready());
  // The caller passes the time, and the ready delay counts from this insertion, not from power-on.
  line.modem.insert_sim(line.now);
  EXPECT_EQ(line.advance(1000), "\r\n+WIND: 1\r\n\r\n+WIND: 4\r\n");

  Config silent = Line::quick();
  // A zero mask suppresses the announcements, not the change of state behind them.
  silent.wind_mask = 0;
  Line quiet(silent);
  EXPECT_EQ(quiet.advance(1000), "");
  EXPECT_TRUE(quiet.modem.ready()) << "ready all the same";
}

TEST(Modem, RepliesToTheInitialisationAndQueries) {
  Line line;
  line.initialise();
  // The rows run in order on one modem and build on each other, so they cannot be shuffled. The
  // refused "UCS2" leaves "GSM" in force for the query after it, the refused AT+CMEE=3 leaves
  // error codes on, and AT+CMEE=0 turns the same refusal of "UCS2" into a plain ERROR.
  const struct {
    const char* command;
    const char* reply;
  } cases[] = {
      // clang-format off
      {"AT", "\r\nOK\r\n"},
      {"at", "\r\nOK\r\n"},
      {"AT+CSMS=0", "\r\n+CSMS: 1,1,1\r\n\r\nOK\r\n"},
      {"AT+CNMI?", "\r\n+CNMI: 2,2,0,0,0\r\n\r\nOK\r\n"},
      {"AT+CSQ", "\r\n+CSQ: 17,99\r\n\r\nOK\r\n"},
      {"AT+CSCS?", "\r\n+CSCS: \"PCCP437\"\r\n\r\nOK\r\n"},
      {"AT+CSCS=\"HEX\"", "\r\nOK\r\n"},
      {"AT+CSCS?", "\r\n+CSCS: \"HEX\"\r\n\r\nOK\r\n"},
      {"AT+CSCS=\"gsm\"", "\r\nOK\r\n"},
      {"AT+CSCS=\"UCS2\"", "\r\n+CME ERROR: 3\r\n"},
      {"AT+CSCS?", "\r\n+CSCS: \"GSM\"\r\n\r\nOK\r\n"},
      {"AT+CSMP=1,167,0,8", "\r\nOK\r\n"},
      {"AT+CSMP?", "\r\n+CSMP: 1,167,0,8\r\n\r\nOK\r\n"},
      {"AT+CSMP=1,167,0,256", "\r\n+CMS ERROR: 305\r\n"},
      {"AT+CMEE=3", "\r\n+CME ERROR: 3\r\n"},
      {"AT+CNMI=2,4,0,0,0", "\r\n+CME ERROR: 3\r\n"},
      {"AT+CFUN=7", "\r\n+CME ERROR: 3\r\n"},
      {"AT+CGMI", "\r\nERROR\r\n"},
      {"ATD123;", "\r\nERROR\r\n"},
      {"hello", "\r\nERROR\r\n"},
      {"AT+CMEE=0", "\r\nOK\r\n"},
      {"AT+CSCS=\"UCS2\"", "\r\nERROR\r\n"},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(line.command(c.command), c.reply) << c.command;
}

TEST(Modem, LineEndsAndLongLines) {
  Line line;
  line.initialise();
  // CR completes a command at once, without waiting to see whether an LF follows. The modem
  // therefore has to remember the CR and swallow an LF that arrives in a later write.
  EXPECT_EQ(line.write("AT\r"), "\r\nOK\r\n") << "CR alone";
  EXPECT_EQ(line.write("\n"), "") << "the LF of that CR LF is no empty command";
  EXPECT_EQ(line.write("AT\n"), "\r\nOK\r\n") << "LF alone";
  EXPECT_EQ(line.write("\r\n\r\n  \r\n"), "") << "empty lines ignored";
  EXPECT_EQ(line.write("AT+CSQ\r\nAT\r\n"), "\r\n+CSQ: 17,99\r\n\r\nOK\r\n\r\nOK\r\n") << "two in one write";
  EXPECT_EQ(line.write("A"), "");
  EXPECT_EQ(line.write("T+CS"), "");
  EXPECT_EQ(line.write("Q\r"), "\r\n+CSQ: 17,99\r\n\r\nOK\r\n") << "a command in pieces";
  // The backspace removes the X, leaving ATE0. Without that the line would be an unknown command.
  EXPECT_EQ(line.write("ATX\bE0\r"), "\r\nOK\r\n") << "backspace";
  // An over-long line gives a single ERROR when it ends. Its surplus must not be taken for the
  // start of another command.
  EXPECT_EQ(line.command(std::string(kMaxCommandLine + 10, 'A')), "\r\nERROR\r\n");
  EXPECT_EQ(line.command("AT"), "\r\nOK\r\n") << "and the next line is whole again";
}

TEST(Modem, SendsAMessageAndRecordsIt) {
  Line line;
  line.initialise();
  // Set explicitly because the record of each message keeps the parameters in force, checked below
  // as "1,167,0,0".
  line.command("AT+CSMP=1,167,0,0");
  EXPECT_EQ(line.command("AT+CMGS=+41791234567"), "\r\n> ");
  EXPECT_TRUE(line.modem.in_text());
  // The CR LF the daemon writes after the command is not part of the text.
  EXPECT_EQ(line.write("Gr\x81"
                       "ezi\r\nline 2"),
            "");
  EXPECT_EQ(line.write("\x1A"), "\r\n+CMGS: 1\r\n\r\nOK\r\n");
  line.command("AT+CMGS=+41791234567");
  EXPECT_EQ(line.write("again\x1A"), "\r\n+CMGS: 2\r\n\r\nOK\r\n") << "references count up";
  line.command("AT+CMGS=\"+4179\"");
  EXPECT_EQ(line.write("never mind\x1B"), "\r\nOK\r\n") << "ESC cancels";

  const auto& sent = line.modem.sent();
  // The cancelled message is recorded as well, so two sent and one cancelled make three.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].number, "+41791234567");
  // The raw field keeps the bytes as written, while the text field is converted from CP437 to
  // ISO-8859-1: 0x81 becomes 0xFC.
  EXPECT_EQ(sent[0].raw,
            "Gr\x81"
            "ezi\r\nline 2");
  EXPECT_EQ(sent[0].text,
            "Gr\xFC"
            "ezi\r\nline 2");
  EXPECT_EQ(sent[0].charset, "PCCP437");
  EXPECT_EQ(sent[0].csmp, "1,167,0,0");
  EXPECT_EQ(sent[0].outcome, "sent");
  EXPECT_EQ(sent[0].reference, 1);
  // The number is recorded as written, quotes included.
  EXPECT_EQ(sent[2].number, "\"+4179\"");
  EXPECT_EQ(sent[2].outcome, "cancelled");
  // A cancelled message gets no reference, and -1 marks that.
  EXPECT_EQ(sent[2].reference, -1);

  const auto& log = line.modem.commands();
  // The size is checked first because the indexes below count back from the end, and an unsigned
  // subtraction would wrap on a short log.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 1].line, "<esc>");
  // The end of a text is logged as an entry of its own. Counting back: <esc>, the AT+CMGS before
  // it, then the <ctrl-z> of the second message.
  EXPECT_EQ(log[log.size() - 3].line, "<ctrl-z>");
}

TEST(Modem, UnicodeMessageInHex) {
  Line line;
  line.initialise();
  line.command("AT+CSMP=1,167,0,8");
  line.command("AT+CSCS=\"HEX\"");
  line.command("AT+CMGS=123");
  EXPECT_EQ(line.write("004100e4\x1A"), "\r\n+CMGS: 1\r\n\r\nOK\r\n");
  ASSERT_EQ(line.modem.sent().size(), 1u);
  // The raw digits keep their lower case; only the decoded text is put in upper case.
  EXPECT_EQ(line.modem.sent()[0].raw, "004100e4");
  EXPECT_EQ(line.modem.sent()[0].text, "004100E4");
  EXPECT_EQ(line.modem.sent()[0].charset, "HEX");
}

TEST(Modem, RefusesWhatARealModemRefuses) {
  struct Case {
    const char* name;
    std::vector<std::string> setup;  // commands before AT+CMGS
    std::string number;
    std::string text;  // empty: no text phase expected
    std::string reply;
  };
  const std::string too_long(161, 'a');
  // The sizes sit just past the limits. 284 hex digits are 71 UCS-2 characters, or 142 bytes
  // against 140 allowed; 141 bytes is one too many for 8-bit data; 160 and 161 characters lie on
  // either side of the default alphabet's limit.
  const std::vector<Case> cases = {
      // clang-format off
      {"PDU mode", {"AT+CMGF=0"}, "123", "", "\r\n+CMS ERROR: 302\r\n"},
      {"bad number", {}, "12a", "", "\r\n+CMS ERROR: 305\r\n"},
      {"empty number", {}, "", "", "\r\n+CMS ERROR: 305\r\n"},
      {"161 characters", {}, "123", too_long, "\r\n+CMS ERROR: 305\r\n"},
      {"160 characters", {}, "123", std::string(160, 'a'), "\r\n+CMGS: 1\r\n\r\nOK\r\n"},
      {"UCS-2 over 70 characters", {"AT+CSMP=1,167,0,8", "AT+CSCS=\"HEX\""}, "123", std::string(284, '0'),
       "\r\n+CMS ERROR: 305\r\n"},
      {"8-bit over 140 bytes", {"AT+CSMP=1,167,0,4", "AT+CSCS=\"GSM\""}, "123", std::string(141, 'b'),
       "\r\n+CMS ERROR: 305\r\n"},
      {"bad hex", {"AT+CSCS=\"HEX\""}, "123", "414", "\r\n+CMS ERROR: 305\r\n"},
      // clang-format on
  };
  for (const auto& c : cases) {
    // Each case gets a fresh modem, so settings do not leak into the next one and the accepted
    // message has reference 1.
    Line line;
    line.initialise();
    for (const auto& s : c.setup) line.command(s);
    const std::string prompt = line.command("AT+CMGS=" + c.number);
    // A refusal of the command itself comes instead of the prompt, and the modem must then not be
    // waiting for text. The other cases get the prompt and are judged only at Ctrl-Z.
    if (c.text.empty()) {
      EXPECT_EQ(prompt, c.reply) << c.name;
      EXPECT_FALSE(line.modem.in_text()) << c.name;
      continue;
    }
    EXPECT_EQ(prompt, "\r\n> ") << c.name;
    EXPECT_EQ(line.write(c.text + "\x1A"), c.reply) << c.name;
  }

  Line lenient;
  // The configuration is changed on the live modem. The same 161 characters that were refused
  // above are now accepted.
  lenient.modem.config().length_check = false;
  lenient.initialise();
  lenient.command("AT+CMGS=123");
  EXPECT_EQ(lenient.write(too_long + "\x1A"), "\r\n+CMGS: 1\r\n\r\nOK\r\n");
}

// The network's delay holds back the reply to a sent message, and what the
// daemon writes meanwhile is answered after it, in order; a text refused by
// the modem itself is answered at once.
TEST(Modem, NetworkDelayBeforeTheSendReply) {
  Config c = Line::quick();
  c.network_delay_ms = 2000;
  Line line(c);
  line.initialise();
  line.command("AT+CMGS=123");
  // One millisecond short of the delay, so even an early reply would show up here.
  EXPECT_EQ(line.write("Hi\x1A", 1999), "");
  EXPECT_EQ(line.command("AT+CSQ", 0), "") << "held behind the delayed reply";
  EXPECT_EQ(line.advance(1), "\r\n+CMGS: 1\r\n\r\nOK\r\n\r\n+CSQ: 17,99\r\n\r\nOK\r\n");
  ASSERT_EQ(line.modem.sent().size(), 1u);
  // The clock now stands 2000 ms after the Ctrl-Z, so the record carries the time of submission
  // and not that of the reply.
  EXPECT_EQ(line.modem.sent()[0].ms, line.now - 2000) << "recorded when the text ended";

  line.command("AT+CMGS=123");
  // The network delay is still 2000 ms here, yet the refusal arrives without advancing the clock.
  EXPECT_EQ(line.write(std::string(161, 'a') + "\x1A"), "\r\n+CMS ERROR: 305\r\n");
  line.command("AT+CMGS=123");
  EXPECT_EQ(line.write("Hi\x1B"), "\r\nOK\r\n") << "a cancelled text is not sent";

  // The delay is the network's: it adds to the modem's own reply delay, and
  // a change applies to the next message.
  line.modem.config().reply_delay_ms = 100;
  line.modem.config().network_delay_ms = 0;
  // The prompt is a reply too and waits for the 100 ms reply delay, so the clock has to move
  // before the text is written.
  line.command("AT+CMGS=123", 100);
  EXPECT_EQ(line.write("Hi\x1A", 99), "");
  // The reference is 2: the refused and the cancelled message in between used none up.
  EXPECT_EQ(line.advance(1), "\r\n+CMGS: 2\r\n\r\nOK\r\n");
}

TEST(Modem, SimRemovedAndBack) {
  Line line;
  line.initialise();
  line.modem.remove_sim(line.now);
  // Advancing by 0 collects what is due at this very moment.
  EXPECT_EQ(line.advance(0), "\r\n+WIND: 0\r\n");
  EXPECT_EQ(line.command("AT+CMGS=123"), "\r\n+CMS ERROR: 310\r\n");
  EXPECT_EQ(line.command("AT+CMGL=\"REC UNREAD\""), "\r\n+CMS ERROR: 310\r\n");
  EXPECT_EQ(line.command("AT+CSQ"), "\r\n+CSQ: 17,99\r\n\r\nOK\r\n") << "the modem itself still answers";

  line.modem.insert_sim(line.now);
  // 10 ms is enough for the first announcement but stays inside the 50 ms ready delay, which the
  // next command relies on.
  EXPECT_EQ(line.advance(10), "\r\n+WIND: 1\r\n");
  EXPECT_EQ(line.command("AT+CMGS=123"), "\r\n+CME ERROR: 515\r\n") << "not ready yet";
  EXPECT_EQ(line.advance(100), "\r\n+WIND: 4\r\n");
  EXPECT_EQ(line.command("AT+CMGS=123"), "\r\n> ");

  // The SIM goes while the text is being written.
  line.write("abc");
  line.modem.remove_sim(line.now);
  // The removal was announced but not yet collected, so it comes out ahead of the refusal. The
  // modem stays in the text phase after the removal and refuses only at Ctrl-Z.
  EXPECT_EQ(line.write("\x1A"), "\r\n+WIND: 0\r\n\r\n+CMS ERROR: 310\r\n");
  ASSERT_EQ(line.modem.sent().size(), 1u);
  EXPECT_EQ(line.modem.sent()[0].outcome, "refused");
}

// Sender, timestamp and service centre keep the defaults of the struct; they show up in the
// expected headers below, for example as "+123".
IncomingSms sms(std::string text, Delivery delivery = Delivery::automatic) {
  IncomingSms m;
  m.text = std::move(text);
  m.delivery = delivery;
  return m;
}

TEST(Modem, IncomingMessagesByDeliveryMode) {
  Line line;
  line.initialise();
  // With AT+CNMI=2,2 an SMS comes at once as +CMT:, in the charset in force.
  ASSERT_TRUE(line.modem.inject(sms("\xC4"), Delivery::automatic, line.now).direct);
  // The ISO-8859-1 byte 0xC4 leaves as 0x8E, its place in CP437, and counts as one character.
  EXPECT_EQ(line.advance(0),
            "\r\n+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+447785016005\",145,1\r\n\x8E\r\n");
  line.command("AT+CSCS=\"HEX\"");
  line.modem.inject(sms("Hi"), Delivery::direct, line.now);
  // In HEX the two characters take four digits on the wire, but the header still says 2.
  EXPECT_EQ(line.advance(0),
            "\r\n+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+447785016005\",145,2\r\n4869\r\n");
  line.command("AT+CSCS=\"PCCP437\"");

  IncomingSms no_sca = sms("x");
  no_sca.sca_form = ScaForm::absent;
  line.modem.inject(no_sca, Delivery::direct, line.now);
  EXPECT_EQ(line.advance(0), "\r\n+CMT: \"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,,129,1\r\nx\r\n");

  // mt=1: stored and announced; mt=0: stored silently.
  line.command("AT+CNMI=2,1,0,0,0");
  const InjectOutcome announced = line.modem.inject(sms("one"), Delivery::automatic, line.now);
  EXPECT_FALSE(announced.direct);
  // Slots are numbered from 1, and the outcome names the same slot as the +CMTI announcement.
  EXPECT_EQ(announced.index, 1);
  EXPECT_EQ(line.advance(0), "\r\n+CMTI: \"SM\",1\r\n");
  line.command("AT+CNMI=0,0,0,0,0");
  EXPECT_EQ(line.modem.inject(sms("two"), Delivery::automatic, line.now).index, 2);
  EXPECT_EQ(line.advance(0), "");
  // Only the last two messages were stored. The three delivered directly before them took no slot.
  EXPECT_EQ(line.modem.stored_count(), 2);

  // A bad UCS-2 text is refused without side effects.
  IncomingSms bad = sms("12345");
  bad.dcs = 8;
  // Five digits are not a multiple of four. The check comes before any output, so nothing may
  // appear on the line.
  EXPECT_FALSE(line.modem.inject(bad, Delivery::direct, line.now).ok);
  EXPECT_EQ(line.advance(0), "");
}

TEST(Modem, StorageFullAndNoSim) {
  Config small = Line::quick();
  small.storage_slots = 2;
  Line line(small);
  line.initialise();
  EXPECT_TRUE(line.modem.inject(sms("a"), Delivery::stored, line.now).ok);
  EXPECT_TRUE(line.modem.inject(sms("b"), Delivery::stored, line.now).ok);
  // Both slots are taken. The third message is refused with a reason, and the stored ones are not
  // overwritten.
  const InjectOutcome full = line.modem.inject(sms("c"), Delivery::stored, line.now);
  EXPECT_FALSE(full.ok);
  EXPECT_EQ(full.error, "storage full");
  line.modem.remove_sim(line.now);
  // Direct delivery needs no slot, but it still needs a SIM.
  EXPECT_FALSE(line.modem.inject(sms("d"), Delivery::direct, line.now).ok);
}

TEST(Modem, SweepOfStoredMessages) {
  Line line;
  line.initialise();
  IncomingSms first = sms("first");
  IncomingSms second = sms("0041", Delivery::stored);
  second.dcs = 8;
  second.sender = "0791";
  line.modem.inject(first, Delivery::stored, line.now);
  line.modem.inject(second, Delivery::stored, line.now);
  // Frees slot 1 while slot 2 stays occupied, so that the next message shows a gap being reused.
  line.command("AT+CMGD=1");
  line.modem.inject(sms("third"), Delivery::stored, line.now);  // takes the free slot 1

  // The listing goes by slot and not by arrival: the third message sits in slot 1 and comes before
  // the second. The one CR LF in front belongs to the whole list, not to each entry.
  EXPECT_EQ(line.command("AT+CMGL=\"REC UNREAD\""),
            "\r\n+CMGL: 1,\"REC UNREAD\",\"+123\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+447785016005\",145,5\r\n"
            "third\r\n"
            "+CMGL: 2,\"REC UNREAD\",\"0791\",,\"21/03/05,10:11:12+04\",129,4,0,8,\"+447785016005\",145,1\r\n"
            "0041\r\n"
            "\r\nOK\r\n");
  EXPECT_EQ(line.command("AT+CMGL=\"REC UNREAD\""), "\r\nOK\r\n") << "listing marked them read";
  EXPECT_EQ(line.command("AT+CMGR=2"),
            "\r\n+CMGR: \"REC READ\",\"0791\",,\"21/03/05,10:11:12+04\",129,4,0,8,\"+447785016005\",145,1\r\n"
            "0041\r\n\r\nOK\r\n");
  EXPECT_EQ(line.command("AT+CMGR=3"), "\r\n+CMS ERROR: 321\r\n") << "empty slot";
  EXPECT_EQ(line.command("AT+CMGR=0"), "\r\n+CMS ERROR: 321\r\n");
  // The index does not fit in 32 bits and must be refused like a slot that is merely empty, not
  // wrap round to a valid one.
  EXPECT_EQ(line.command("AT+CMGR=99999999999"), "\r\n+CMS ERROR: 321\r\n");
  EXPECT_EQ(line.command("AT+CMGD=2"), "\r\nOK\r\n");
  EXPECT_EQ(line.command("AT+CMGR=2"), "\r\n+CMS ERROR: 321\r\n");
  line.modem.inject(sms("unread"), Delivery::stored, line.now);
  // Slot 1 holds the third message, read by the listing, and the new unread one went to the freed
  // slot 2. Flag 1 removes the former.
  EXPECT_EQ(line.command("AT+CMGD=1,1"), "\r\nOK\r\n") << "deletes the read one only";
  EXPECT_EQ(line.modem.stored_count(), 1);
  // Flag 4 clears the unread message in slot 2 as well, although the index given is 1.
  EXPECT_EQ(line.command("AT+CMGD=1,4"), "\r\nOK\r\n");
  EXPECT_EQ(line.modem.stored_count(), 0);

  // This shortens the header of AT+CMGR too: it ends after the timestamp.
  line.command("AT+CSDH=0");
  line.modem.inject(sms("short"), Delivery::stored, line.now);
  EXPECT_EQ(line.command("AT+CMGR=1"),
            "\r\n+CMGR: \"REC UNREAD\",\"+123\",,\"21/03/05,10:11:12+04\"\r\nshort\r\n\r\nOK\r\n");
}

TEST(Modem, SilenceAndErrorFaults) {
  Line line;
  line.initialise();
  // A reference into the modem, so each assignment below takes effect from the next command.
  Faults& f = line.modem.faults();
  // The fault applies to two commands with this prefix. The plain AT that follows does not match,
  // so it uses up none of the two.
  f.silence = CountedFault{2, "AT+CSMS", ""};
  EXPECT_EQ(line.command("AT"), "\r\nOK\r\n") << "other commands answered";
  EXPECT_EQ(line.command("AT+CSMS=0", 1000), "");
  EXPECT_EQ(line.command("at+csms=0", 1000), "") << "prefix matched without case";
  EXPECT_EQ(line.command("AT+CSMS=0"), "\r\n+CSMS: 1,1,1\r\n\r\nOK\r\n") << "count used up";

  // A count of -1 never runs out; the fault stays until it is replaced, as happens below with an
  // empty one.
  f.error = CountedFault{-1, "AT+CMGS", "\r\n+CMS ERROR: 500\r\n"};
  EXPECT_EQ(line.command("AT+CMGS=123"), "\r\n+CMS ERROR: 500\r\n");
  EXPECT_FALSE(line.modem.in_text()) << "a failed command is not carried out";
  EXPECT_EQ(line.command("AT+CMGS=123"), "\r\n+CMS ERROR: 500\r\n") << "until cleared";
  f.error = CountedFault{};

  // Silence for the reply to the text: the message goes nowhere.
  f.silence = CountedFault{1, "<CTRL-Z>", ""};
  EXPECT_EQ(line.command("AT+CMGS=123"), "\r\n> ");
  EXPECT_EQ(line.write("text\x1A", 60'000), "");
  ASSERT_EQ(line.modem.sent().size(), 1u);
  EXPECT_EQ(line.modem.sent()[0].outcome, "silenced");
  EXPECT_FALSE(line.modem.in_text());

  const auto& log = line.modem.commands();
  std::vector<std::string> faults;
  // The log keeps commands as typed and tags those a fault caught, so this filter shows that the
  // untouched ones carry no tag.
  for (const auto& c : log)
    if (!c.fault.empty()) faults.push_back(c.line + " " + c.fault);
  EXPECT_EQ(faults, (std::vector<std::string>{"AT+CSMS=0 silence", "at+csms=0 silence", "AT+CMGS=123 error",
                                              "AT+CMGS=123 error", "<ctrl-z> silence"}));
}

TEST(Modem, SplitSlowAndGarbageReplies) {
  Line line;
  line.initialise();
  Faults& f = line.modem.faults();
  f.split_remaining = 1;
  f.split_size = 4;
  f.split_gap_ms = 30;
  line.modem.feed("AT+CSQ\r\n", line.now);
  // "\r\n+CSQ: 17,99\r\n\r\nOK\r\n" is 21 bytes: six chunks, 30 ms apart.
  EXPECT_EQ(line.advance(0), "\r\n+C");
  EXPECT_EQ(line.advance(29), "");
  EXPECT_EQ(line.advance(1), "SQ: ");
  // Four chunks are left after the first two, 30 ms apart: 4 x 30 = 120 ms.
  EXPECT_EQ(line.advance(120), "17,99\r\n\r\nOK\r\n");
  EXPECT_EQ(line.command("AT"), "\r\nOK\r\n") << "one reply only";

  // -1 slows each reply until the count is set back to 0 further down.
  f.slow_remaining = -1;
  f.slow_delay_ms = 200;
  line.modem.feed("AT\r\n", line.now);
  EXPECT_EQ(line.advance(199), "");
  // An indication behind a slow reply waits for it: the line keeps order.
  line.modem.emit("\r\n+WIND: 7\r\n", line.now);
  EXPECT_EQ(line.advance(1), "\r\nOK\r\n\r\n+WIND: 7\r\n");
  f.slow_remaining = 0;

  // The explicit size keeps the NUL in the middle. Garbage goes in front of the reply, so 3 bytes
  // and the 6 of the OK make the 9 expected.
  f.garbage = std::string("\xFF\x00#", 3);
  f.garbage_remaining = 1;
  EXPECT_EQ(line.command("AT"), std::string("\xFF\x00#\r\nOK\r\n", 9));
  EXPECT_EQ(line.command("AT"), "\r\nOK\r\n");
}

TEST(Modem, NoReadyFaultAndRecordsReset) {
  Line line;
  line.initialise();
  line.modem.faults().no_ready = true;
  EXPECT_EQ(line.command("AT+CFUN=1", 10'000), "\r\nOK\r\n\r\n+WIND: 1\r\n");
  EXPECT_TRUE(line.modem.ready()) << "the modem is ready, it only does not say so";

  // The restart put echo and text mode back to their power-on values, and AT+CMGS needs text mode.
  line.initialise();
  line.command("AT+CMGS=1");
  line.write("x\x1A");
  ASSERT_FALSE(line.modem.sent().empty());
  line.modem.reset_records();
  EXPECT_TRUE(line.modem.sent().empty());
  EXPECT_TRUE(line.modem.commands().empty());
  // Works without another initialisation: resetting the records restarts the references but leaves
  // the modem's settings alone.
  line.command("AT+CMGS=1");
  EXPECT_EQ(line.write("x\x1A"), "\r\n+CMGS: 1\r\n\r\nOK\r\n") << "references start again";
}

TEST(Modem, ReferencesWrapAndTextIsBounded) {
  Config c = Line::quick();
  // A reference fits in one byte, so the one after 255 is 0.
  c.first_reference = 255;
  c.length_check = false;
  Line line(c);
  line.initialise();
  line.command("AT+CMGS=1");
  EXPECT_EQ(line.write("a\x1A"), "\r\n+CMGS: 255\r\n\r\nOK\r\n");
  line.command("AT+CMGS=1");
  EXPECT_EQ(line.write("a\x1A"), "\r\n+CMGS: 0\r\n\r\nOK\r\n");
  line.command("AT+CMGS=1");
  // With the length check off, only the fixed bound on the text can cause this refusal. The
  // surplus is dropped, but the Ctrl-Z behind it still has to end the text, or the AT below would
  // be swallowed as more text.
  EXPECT_EQ(line.write(std::string(kMaxSmsText + 100, 'z') + "\x1A"), "\r\n+CMS ERROR: 305\r\n");
  EXPECT_EQ(line.modem.sent().back().raw.size(), kMaxSmsText);
  EXPECT_EQ(line.command("AT"), "\r\nOK\r\n");
}

TEST(Modem, SurvivesArbitraryBytes) {
  // Pieces of real traffic and noise, in random order and random cuts.
  const std::vector<std::string> words = {// clang-format off
      "AT",   "+CMGS=", "+CMGR=", "+CMGL=\"", "+CMGD=1,", "+CSCS=\"HEX\"", "+CFUN=0", "+CSMP=1,167,0,8",
      "+CMGF=1", "\r", "\n", "\x1A", "\x1B", "\"", ",", "=?", "?", "99999999999999999999", "-1",
      std::string(600, 'A'), std::string("\0\xFF\x08", 3)};
  // clang-format on
  std::uint32_t seed = 12345;
  // A fixed seed gives the same sequence on each run, so a failure can be repeated. The low eight
  // bits are dropped because in this kind of generator they repeat after a few steps.
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  Line line;
  line.initialise();
  for (int i = 0; i < 20000; ++i) {
    std::string piece;
    // About one piece in four is noise of 0 to 7 bytes; the rest are whole words that together can
    // form valid commands.
    if (next() % 4 == 0) {
      for (std::uint32_t n = next() % 8; n > 0; --n) piece.push_back(static_cast<char>(next() & 0xFF));
    } else {
      piece = words[next() % words.size()];
    }
    // The outcome is ignored on purpose, since the storage may be full or the SIM not ready.
    if (next() % 50 == 0) line.modem.inject(sms(piece), Delivery::stored, line.now);
    line.write(piece, next() % 3);
  }
  // Brings the modem to a known state: ESC leaves a text phase, CR LF ends a half-written command,
  // and the second lets a pending restart finish. ATE0 follows because a random AT+CFUN may have
  // turned echo back on.
  line.write("\x1B\r\n", 1000);
  line.command("ATE0", 1000);
  EXPECT_EQ(line.command("AT"), "\r\nOK\r\n");
}

TEST(Modem, ControlSurvivesArbitraryRequests) {
  Transcript transcript;
  Line line;
  line.initialise();
  std::uint32_t seed = 777;
  const std::string verbs[] = {"sms", "fault", "set", "wait", "sent", "commands", "clear", "emit", "sim", "x"};
  const std::string words[] = {
      "from=",   "text=", "count=", "prefix=", "size=", "gap=", "timeout=", "pattern=", "2A",  "-5",
      "forever", "0",     "ZZ",     "=",       "==",    "csq=", "silence",  "split",    "slow"};
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::string request = verbs[(seed >> 8) % 10];
    for (int w = 0; w < 4; ++w) {
      seed = seed * 1103515245u + 12345u;
      // Words with an even index get a space in front and odd ones are glued on, so pairs such as
      // " csq=0 gap=-5" can arise. The divisors 10 and 19 must match the sizes of the two arrays.
      request += (w % 2 == 0 ? " " : "") + words[(seed >> 8) % 19];
    }
    const ControlAnswer a = handle_control(line.modem, transcript, request, line.now);
    // A request may be put off or answered, but an answer has to start with one of the two words a
    // client can parse. Faults and settings from earlier requests stay in force throughout.
    EXPECT_TRUE(a.wait || a.reply.rfind("ok", 0) == 0 || a.reply.rfind("error ", 0) == 0) << request;
  }
}

}  // namespace
}  // namespace modem_sim
