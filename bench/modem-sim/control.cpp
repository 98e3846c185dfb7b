/*
 * Carries out one control request per call: the line is split into bare words and key=value words,
 * the first bare word picks a handler, and the handler works on the modem, its faults and
 * settings, or the transcript. Each reply is one line that starts with "ok" or "error". The time
 * is passed in and no handler blocks. A "wait" that cannot be answered yet is handed back as a
 * Wait, and wait_reply() is then called with it again until it gives a reply.
 */
#include "bench/modem-sim/control.h"

#include <algorithm>
#include <cctype>
#include <variant>

#include "bench/modem-sim/charset.h"
#include "bench/modem-sim/wire.h"

namespace modem_sim {
namespace {

// toupper() is undefined for negative values, so bytes from 0x80 up must pass through unsigned
// char first.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string error(const std::string& why) { return "error " + why; }

// A hexadecimal value of the request, decoded.
std::optional<std::string> hex_value(const Words& w, const std::string& key) {
  // A missing word and a malformed one both give nullopt. Callers for which the word is optional
  // ask has() first.
  if (!w.has(key)) return std::nullopt;
  return hex_decode(w.get(key));
}

// "count=N" (or "forever" / N < 0 for forever), default `fallback`.
std::optional<int> count_value(const Words& w, int fallback) {
  // A missing word gives the fallback, while nullopt means a bad value. Negative numbers all
  // become -1, so "-5" and "forever" are the same, and the upper limit keeps the value within an
  // int.
  if (!w.has("count")) return fallback;
  const std::string v = w.get("count");
  if (v == "forever") return -1;
  const auto n = to_integer(v);
  if (!n || *n > 1'000'000'000) return std::nullopt;
  return static_cast<int>(std::max<std::int64_t>(*n, -1));
}

// Both ends of the range, 0 and kMaxWaitMs, are allowed. The upper end also limits how long a
// "wait" request can be held.
std::optional<std::int64_t> ms_value(const Words& w, const std::string& key) {
  const auto n = to_integer(w.get(key));
  if (!n || *n < 0 || *n > kMaxWaitMs) return std::nullopt;
  return *n;
}

// Lenient, unlike the other readers: a negative or unreadable position counts as 0, so the list
// starts at the beginning instead of the request failing.
std::size_t from_value(const Words& w) {
  const auto n = to_integer(w.get("from", "0"));
  return n && *n > 0 ? static_cast<std::size_t>(*n) : 0;
}

// Begins with a space so that it can follow "ok" or " |" directly. The line is in hexadecimal
// because a command may contain spaces; "AT" at position 4 gives " i=4 ms=120 line=4154 fault="
// when the time is 120 and there was no fault.
std::string command_record(std::size_t index, const LoggedCommand& c) {
  return " i=" + std::to_string(index) + " ms=" + std::to_string(c.ms) + " line=" + hex_encode(c.line) +
         " fault=" + c.fault;
}

// An optional hexadecimal value into to; false when it is there but not
// hexadecimal.
template <class Text>
bool take_hex(const Words& w, const std::string& key, Text& to) {
  // A missing word leaves the target at its default. The target type is a template parameter
  // because raw is an optional string while the other fields are plain ones.
  if (!w.has(key)) return true;
  const auto value = hex_value(w, key);
  if (!value) return false;
  to = *value;
  return true;
}

// Only the exact lower-case words count. Anything else gives nullopt, so that a typing error is
// refused and not replaced by the default.
std::optional<ScaForm> sca_form_of(const std::string& form) {
  if (form == "present") return ScaForm::present;
  if (form == "empty") return ScaForm::empty;
  if (form == "absent") return ScaForm::absent;
  return std::nullopt;
}

std::optional<Delivery> delivery_of(const std::string& delivery) {
  if (delivery == "auto") return Delivery::automatic;
  if (delivery == "direct") return Delivery::direct;
  if (delivery == "stored") return Delivery::stored;
  if (delivery == "announced") return Delivery::announced;
  return std::nullopt;
}

// The message of an "sms" request; its error text when a word is bad.
std::variant<IncomingSms, std::string> sms_of(const Words& w) {
  // The first bad word decides the error text. The message is handed on only when every word was
  // good, so a malformed request does not reach the modem.
  IncomingSms sms;
  const auto from = hex_value(w, "from");
  const auto text = hex_value(w, "text");
  if (!from || !text) return error("sms needs from=<hex> and text=<hex>");
  sms.sender = *from;
  sms.text = *text;
  if (!take_hex(w, "raw", sms.raw)) return error("raw is not hexadecimal");
  if (w.has("dcs")) {
    const auto dcs = to_integer(w.get("dcs"));
    // The data coding scheme is a single octet on the wire.
    if (!dcs || *dcs < 0 || *dcs > 255) return error("dcs must be 0..255");
    sms.dcs = static_cast<int>(*dcs);
  }
  if (!take_hex(w, "ts", sms.timestamp)) return error("ts is not hexadecimal");
  if (!take_hex(w, "sca", sms.sca)) return error("sca is not hexadecimal");
  const auto form = sca_form_of(w.get("scaform", "present"));
  if (!form) return error("scaform must be present, empty or absent");
  sms.sca_form = *form;
  const auto delivery = delivery_of(w.get("delivery", "auto"));
  if (!delivery) return error("delivery must be auto, direct, stored or announced");
  sms.delivery = *delivery;
  return sms;
}

std::string handle_sms(Modem& modem, const Words& w, std::int64_t now) {
  const auto read = sms_of(w);
  // The string alternative is a complete "error ..." reply and is returned as it stands. The modem
  // can still refuse a well-formed message below, with its own reason.
  if (const auto* why = std::get_if<std::string>(&read)) return *why;
  const IncomingSms& sms = std::get<IncomingSms>(read);
  const InjectOutcome outcome = modem.inject(sms, sms.delivery, now);
  if (!outcome.ok) return error(outcome.error);
  if (outcome.direct) return "ok direct";
  return "ok stored index=" + std::to_string(outcome.index);
}

// "fault silence|error [count=N] [prefix=<hex>]" (error: [reply=<hex>]).
std::string counted_fault(Faults& f, const std::string& kind, const Words& w) {
  const auto count = count_value(w, 1);
  if (!count) return error("bad count");
  // Without the word the prefix is empty, which stands for every command line.
  const auto prefix = w.has("prefix") ? hex_value(w, "prefix") : std::optional<std::string>("");
  if (!prefix) return error("prefix is not hexadecimal");
  // There is one slot per kind, so a new request replaces the earlier fault of that kind.
  CountedFault& target = kind == "silence" ? f.silence : f.error;
  target.remaining = *count;
  // Stored in upper case because prefixes are compared without regard to case: "at+cmgs" becomes
  // "AT+CMGS".
  target.prefix = upper(*prefix);
  if (kind == "error") {
    // Only an error fault has a reply text; without the word it is the modem's usual
    // final_error().
    const auto reply = w.has("reply") ? hex_value(w, "reply") : std::optional<std::string>(final_error());
    if (!reply) return error("reply is not hexadecimal");
    target.reply = *reply;
  }
  return "ok";
}

// All three values are read and checked before the first is stored, so a bad request leaves the
// previous setting whole. A size of 0 is refused because chunks of no bytes would never get the
// output written. Without a count the fault stays until it is cleared.
std::string split_fault(Faults& f, const Words& w) {
  const auto size = to_integer(w.get("size"));
  const auto gap = ms_value(w, "gap");
  const auto count = count_value(w, -1);
  if (!size || *size < 1 || *size > 65536 || !gap || !count) return error("split needs size=1.. gap=<ms>");
  f.split_size = static_cast<std::size_t>(*size);
  f.split_gap_ms = *gap;
  f.split_remaining = *count;
  return "ok";
}

std::string slow_fault(Faults& f, const Words& w) {
  const auto delay = ms_value(w, "delay");
  const auto count = count_value(w, -1);
  if (!delay || !count) return error("slow needs delay=<ms>");
  f.slow_delay_ms = *delay;
  f.slow_remaining = *count;
  return "ok";
}

// Without a count this applies once, unlike split and slow, which then stay on.
std::string garbage_fault(Faults& f, const Words& w) {
  const auto bytes = hex_value(w, "bytes");
  const auto count = count_value(w, 1);
  if (!bytes || !count) return error("garbage needs bytes=<hex>");
  f.garbage = *bytes;
  f.garbage_remaining = *count;
  return "ok";
}

std::string noready_fault(Faults& f, const Words& w) {
  // The words are "fault", "noready" and the switch, so the size must be known to be 3 before the
  // third is read.
  if (w.bare.size() < 3 || (w.bare[2] != "on" && w.bare[2] != "off")) return error("noready on|off");
  f.no_ready = w.bare[2] == "on";
  return "ok";
}

std::string handle_fault(Modem& modem, const Words& w) {
  if (w.bare.size() < 2) return error("fault needs a kind");
  const std::string& kind = w.bare[1];
  // A reference to the modem's own faults, so the functions below change them in place.
  Faults& f = modem.faults();
  if (kind == "silence" || kind == "error") return counted_fault(f, kind, w);
  if (kind == "split") return split_fault(f, w);
  if (kind == "slow") return slow_fault(f, w);
  if (kind == "garbage") return garbage_fault(f, w);
  if (kind == "noready") return noready_fault(f, w);
  return error("unknown fault " + kind);
}

std::string handle_clear(Modem& modem, const Words& w) {
  // "clear" on its own clears everything.
  const std::string which = w.bare.size() > 1 ? w.bare[1] : "all";
  Faults& f = modem.faults();
  // For split, slow and garbage only the count is set to 0. Their size, delay or bytes stay
  // behind, which does no harm because the next request for such a fault sets all its values
  // again.
  if (which == "all")
    f = Faults{};
  else if (which == "silence")
    f.silence = CountedFault{};
  else if (which == "error")
    f.error = CountedFault{};
  else if (which == "split")
    f.split_remaining = 0;
  else if (which == "slow")
    f.slow_remaining = 0;
  else if (which == "garbage")
    f.garbage_remaining = 0;
  else if (which == "noready")
    f.no_ready = false;
  else
    return error("unknown fault " + which);
  return "ok";
}

// One "key=value" of a "set" request applied to next; "" when it was, else
// the error text.
std::string apply_setting(Config& next, const Words& w, const std::string& key, const std::string& value) {
  if (key == "csq") {
    const std::size_t comma = value.find(',');
    const auto rssi = to_integer(value.substr(0, comma));
    // The second number may be left out: "csq=17" sets rssi 17 and ber 99. "csq=17," has a comma
    // with nothing after it to read and is refused.
    const auto ber = comma == std::string::npos ? std::optional<std::int64_t>(99) : to_integer(value.substr(comma + 1));
    if (!rssi || !ber || *rssi < 0 || *rssi > 99 || *ber < 0 || *ber > 99) return error("csq=<rssi>,<ber>");
    next.rssi = static_cast<int>(*rssi);
    next.ber = static_cast<int>(*ber);
    return "";
  }
  // The conditional below yields the chosen field itself, so *ms is assigned to it. A further
  // delay key has to be added both to this test and to that chain; otherwise the last branch would
  // store it as the network delay.
  if (key == "ready_delay" || key == "reply_delay" || key == "network_delay") {
    const auto ms = ms_value(w, key);
    if (!ms) return error(key + "=<ms>");
    (key == "ready_delay"   ? next.ready_delay_ms
     : key == "reply_delay" ? next.reply_delay_ms
                            : next.network_delay_ms) = *ms;
    return "";
  }
  if (key == "length_check") {
    if (value != "0" && value != "1") return error("length_check=0|1");
    next.length_check = value == "1";
    return "";
  }
  return error("unknown setting " + key);
}

std::string handle_set(Modem& modem, const Words& w) {
  Config& c = modem.config();
  if (w.values.empty()) return error("set needs key=value");
  // Check everything first, so that a bad word changes nothing.
  Config next = c;
  for (const auto& [key, value] : w.values)
    if (std::string why = apply_setting(next, w, key, value); !why.empty()) return why;
  // next began as a copy, so settings that the request does not name keep their values.
  c = next;
  return "ok";
}

// The keys are the ones Client::status() reads. The cnmi and csmp values go out unencoded, so they
// must not contain spaces.
std::string handle_status(const Modem& m) {
  return std::string("ok echo=") + (m.echo() ? "1" : "0") + " cmee=" + std::to_string(m.cmee()) +
         " cmgf=" + std::to_string(m.cmgf()) + " csdh=" + std::to_string(m.csdh()) + " cnmi=" + m.cnmi() +
         " cscs=" + charset_name(m.charset()) + " csmp=" + m.csmp() + " sim=" + (m.sim_present() ? "1" : "0") +
         " ready=" + (m.ready() ? "1" : "0") + " rssi=" + std::to_string(m.config().rssi) +
         " ber=" + std::to_string(m.config().ber) + " stored=" + std::to_string(m.stored_count()) +
         " reference=" + std::to_string(m.next_reference()) + " text=" + (m.in_text() ? "1" : "0") +
         " network_delay=" + std::to_string(m.config().network_delay_ms);
}

std::string handle_storage(Modem& modem, const Words& w) {
  if (w.bare.size() > 1) {
    if (w.bare[1] != "clear") return error("storage [clear]");
    modem.clear_storage();
    return "ok";
  }
  std::string reply;
  int n = 0;
  const auto& slots = modem.storage();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Free slots are skipped without renumbering, and indexes count from 1: with the first and
    // third slots in use the reply is "ok n=2 | index=1 ... | index=3 ...".
    if (!slots[i].used) continue;
    ++n;
    const IncomingMessage& m = slots[i].message;
    reply += " | index=" + std::to_string(i + 1) + " status=" + (slots[i].read ? "read" : "unread") +
             " from=" + hex_encode(m.sender) + " ts=" + hex_encode(m.timestamp) + " dcs=" + std::to_string(m.dcs);
  }
  // The count stands in front of the records but is known only after the loop, so the records are
  // collected in a string of their own.
  return "ok n=" + std::to_string(n) + reply;
}

std::string handle_sent(const Modem& modem, const Words& w) {
  const std::size_t from = from_value(w);
  const auto& sent = modem.sent();
  std::string reply;
  std::size_t n = 0;
  // Positions count from the last reset, and entries dropped from the front still count. With 100
  // dropped, from=103 starts at i = 3 and reports position 103, while from=40 starts at i = 0 and
  // reports 100. The comparison keeps the unsigned subtraction from wrapping round. A from past
  // the end gives "ok n=0".
  for (std::size_t i = from > modem.sent_dropped() ? from - modem.sent_dropped() : 0; i < sent.size(); ++i) {
    const std::size_t index = modem.sent_dropped() + i;
    const SentRecord& s = sent[i];
    ++n;
    reply += " | i=" + std::to_string(index) + " ms=" + std::to_string(s.ms) + " number=" + hex_encode(s.number) +
             " raw=" + hex_encode(s.raw) + " text=" + hex_encode(s.text) + " cscs=" + s.charset + " csmp=" + s.csmp +
             " outcome=" + s.outcome + " ref=" + std::to_string(s.reference) + " reply=" + hex_encode(s.reply);
  }
  return "ok n=" + std::to_string(n) + reply;
}

std::string handle_commands(const Modem& modem, const Words& w) {
  const std::size_t from = from_value(w);
  const auto& log = modem.commands();
  std::string reply;
  std::size_t n = 0;
  // Positions work as in handle_sent(). A caller can follow the log by asking next for the last i
  // it saw plus 1.
  for (std::size_t i = from > modem.commands_dropped() ? from - modem.commands_dropped() : 0; i < log.size(); ++i) {
    const std::size_t index = modem.commands_dropped() + i;
    ++n;
    reply += " |" + command_record(index, log[i]);
  }
  return "ok n=" + std::to_string(n) + reply;
}

std::string handle_transcript(const Transcript& t, const Words& w) {
  const std::size_t from = from_value(w);
  std::string reply;
  std::size_t n = 0;
  const auto& pieces = t.pieces();
  // The transcript counts its dropped pieces separately from the command log and the sent list, so
  // a position from one list means nothing in another.
  for (std::size_t i = from > t.dropped() ? from - t.dropped() : 0; i < pieces.size(); ++i) {
    const std::size_t index = t.dropped() + i;
    ++n;
    reply += " | i=" + std::to_string(index) + " us=" + std::to_string(pieces[i].us) +
             " dir=" + (pieces[i].to_modem ? "in" : "out") + " bytes=" + hex_encode(pieces[i].bytes);
  }
  return "ok n=" + std::to_string(n) + reply;
}

}  // namespace

// Compares from left to right and remembers only the latest '*': star is its place in the pattern,
// mark the end of the text it covers so far. On a mismatch that '*' takes one more character and
// matching resumes behind it. "A*B" on "AXBB": the '*' first covers nothing, then "X", and when a
// "B" is left over, "XB", which matches. Going back to an earlier '*' could not help, as the
// latest one can cover the same characters.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matching with one backtrack point: linear in practice, no
  // recursion whatever the input.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  const auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  while (t < text.size()) {
    // A '*' in the pattern is kept out of the literal comparison; otherwise it would use up a '*'
    // in the text as a single ordinary character.
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], text[t])))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The '*' starts out covering nothing; the text position does not move.
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // With the text used up, only further '*' may remain. "AT?" does not match "AT", because the '?'
  // still needs a character.
  return p == pattern.size();
}

// Called repeatedly with the same Wait, which it updates: scanned is the next log position to look
// at and found the number of matches so far. Each command is therefore tested once, however often
// the caller asks. nullopt means keep waiting.
std::optional<std::string> wait_reply(const Modem& modem, Wait& wait, std::int64_t now_ms) {
  // A changed epoch means the saved position and count no longer belong to the present log, so the
  // search starts over. The second condition moves a fresh Wait up to its starting position.
  if (wait.epoch != modem.records_epoch() || wait.scanned < wait.from) {
    wait.epoch = modem.records_epoch();
    wait.scanned = wait.from;
    wait.found = 0;
  }
  const auto& log = modem.commands();
  const std::size_t first = modem.commands_dropped();
  // Commands dropped before they were scanned can no longer be tested, so the scan goes on with
  // the oldest one still held. Subtracting first turns a log position into a place in the list.
  for (std::size_t index = std::max(wait.scanned, first); index < first + log.size(); ++index) {
    wait.scanned = index + 1;
    const LoggedCommand& c = log[index - first];
    // found goes up only on a match, so with a count of 3 the first two matches are just counted
    // and the third is the one returned.
    if (glob_match(wait.pattern, c.line) && ++wait.found >= wait.count) return "ok" + command_record(index, c);
  }
  // Checked after the scan, so a matching command already in the log wins even when the deadline
  // has been reached.
  if (now_ms >= wait.deadline_ms) return std::string("error timeout");
  return std::nullopt;
}

namespace {

std::string handle_emit(Modem& modem, const Words& w, std::int64_t now) {
  const auto bytes = hex_value(w, "bytes");
  if (!bytes) return error("emit needs bytes=<hex>");
  modem.emit(*bytes, now);
  return "ok";
}

std::string handle_sim(Modem& modem, const Words& w, std::int64_t now) {
  const std::string what = w.bare.size() > 1 ? w.bare[1] : "";
  if (what == "remove")
    modem.remove_sim(now);
  else if (what == "insert")
    modem.insert_sim(now);
  // A missing or unknown word has changed nothing by this point and gets the usage text.
  return what == "remove" || what == "insert" ? "ok" : error("sim remove|insert");
}

// "wait pattern=<hex> timeout=<ms> [from=N] [count=N]": answered at once
// when a command already matches (or the time-out is 0), else held.
ControlAnswer handle_wait(const Modem& modem, const Words& w, std::int64_t now) {
  ControlAnswer answer;
  const auto pattern = hex_value(w, "pattern");
  const auto timeout = ms_value(w, "timeout");
  const auto count = to_integer(w.get("count", "1"));
  if (!pattern || !timeout || !count || *count < 1) {
    answer.reply = error("wait needs pattern=<hex> timeout=<ms> [from=N] [count=N]");
    return answer;
  }
  Wait wait;
  wait.pattern = *pattern;
  wait.from = from_value(w);
  wait.count = static_cast<std::size_t>(*count);
  wait.deadline_ms = now + *timeout;
  // The first scan happens right here. With a time-out of 0 the deadline is now, so wait_reply()
  // gives either the match or "error timeout", and both are final.
  if (auto r = wait_reply(modem, wait, now); r && (r->rfind("ok", 0) == 0 || *timeout == 0)) {
    answer.reply = *r;
  } else {
    // The Wait keeps its scan position and count, so later calls look only at commands that arrive
    // from now on.
    answer.wait = std::move(wait);
  }
  return answer;
}

}  // namespace

// The answer holds either a finished reply or a Wait for the caller to keep and pass to
// wait_reply(). Words that a handler does not ask for are ignored in most requests, but "set"
// refuses settings it does not know.
ControlAnswer handle_control(Modem& modem, Transcript& transcript, std::string_view line, std::int64_t now) {
  ControlAnswer answer;
  const Words w = parse_words(line);
  if (w.bare.empty()) {
    answer.reply = error("empty request");
    return answer;
  }
  const std::string& verb = w.bare[0];
  if (verb == "ping") {
    answer.reply = "ok pong";
  } else if (verb == "status") {
    answer.reply = handle_status(modem);
  } else if (verb == "sms") {
    answer.reply = handle_sms(modem, w, now);
  } else if (verb == "emit") {
    answer.reply = handle_emit(modem, w, now);
  } else if (verb == "sim") {
    answer.reply = handle_sim(modem, w, now);
  } else if (verb == "restart") {
    modem.restart(now);
    answer.reply = "ok";
  } else if (verb == "set") {
    answer.reply = handle_set(modem, w);
  } else if (verb == "fault") {
    answer.reply = handle_fault(modem, w);
  } else if (verb == "clear") {
    answer.reply = handle_clear(modem, w);
  } else if (verb == "storage") {
    answer.reply = handle_storage(modem, w);
  } else if (verb == "sent") {
    answer.reply = handle_sent(modem, w);
  } else if (verb == "commands") {
    answer.reply = handle_commands(modem, w);
  } else if (verb == "transcript") {
    answer.reply = handle_transcript(transcript, w);
  } else if (verb == "reset") {
    // The transcript is held outside the modem, so it has to be cleared separately for both
    // records to start afresh together.
    modem.reset_records();
    transcript.clear();
    answer.reply = "ok";
  } else if (verb == "wait") {
    // The whole answer is replaced, not just its reply, because it may carry a Wait.
    answer = handle_wait(modem, w, now);
  } else {
    answer.reply = error("unknown command " + verb);
  }
  return answer;
}

}  // namespace modem_sim
