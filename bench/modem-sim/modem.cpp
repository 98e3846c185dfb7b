/*
 * Simulates a GSM modem on a serial line, with time supplied by the caller. feed collects bytes
 * into command lines or, after AT+CMGS, into message text; execute and submit_text turn these into
 * answers. Answers, echo and unsolicited lines go through enqueue into one ordered queue, which
 * take_due drains up to a given time while it also fires the SIM-ready timers. inject plays the
 * network and puts a message on the line or into storage, where +CMGL, +CMGR and +CMGD find it.
 */
#include "bench/modem-sim/modem.h"

#include <algorithm>

#include "bench/modem-sim/at_args.h"

namespace modem_sim {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr char kEsc = 0x1B;
constexpr char kBackspace = 0x08;
constexpr int kWindSimBit = 1;    // "+WIND: 0" / "+WIND: 1"
constexpr int kWindReadyBit = 8;  // "+WIND: 4"
constexpr char kPrompt[] = "\r\n> ";

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The coding scheme is the fourth field: "17,167,0,8" gives 8. A short list or a field that does
// not parse counts as 0.
int dcs_of_csmp(const std::string& csmp) {
  const auto parts = split_args(csmp);
  if (parts.size() < 4) return 0;
  return parse_int(parts[3]).value_or(0);
}

}  // namespace

std::string final_ok() { return "\r\nOK\r\n"; }
std::string final_error() { return "\r\nERROR\r\n"; }
std::string info_line(std::string_view line) { return "\r\n" + std::string(line) + "\r\n"; }

// With a SIM, the modem may announce it at once but becomes ready only after the ready delay;
// without one, nothing is queued. The clamps leave at least one storage slot and a reference
// between 0 and 255.
Modem::Modem(const Config& config, std::int64_t now_ms) : config_(config) {
  wind_mask_ = config_.wind_mask;
  sim_present_ = config_.sim_present;
  reference_ = std::clamp(config_.first_reference, 0, 255);
  storage_.resize(static_cast<std::size_t>(std::clamp(config_.storage_slots, 1, kMaxStorage)));
  power_on_settings();
  if (sim_present_) {
    if ((wind_mask_ & kWindSimBit) != 0) unsolicited("\r\n+WIND: 1\r\n", now_ms);
    schedule_ready(now_ms);
  }
}

// Shared by the constructor, ATZ and restart. It drops a half-entered line or text and leaves text
// mode, but keeps the +WIND mask, stored messages, reference counter and queued output.
// swallow_lf_ is kept too, so the LF after the CR of AT+CFUN=1 is still dropped.
void Modem::power_on_settings() {
  echo_ = config_.echo;
  cmee_ = 0;
  cmgf_ = 0;
  csdh_ = 0;
  wuss_ = 0;
  csms_ = 0;
  cnmi_ = "0,0,0,0,0";
  cnmi_mt_ = 0;
  charset_ = config_.charset;
  csmp_ = "17,167,0,0";
  csmp_dcs_ = 0;
  queries_ = QuerySettings{};
  mode_ = Mode::command;
  line_.clear();
  line_overflow_ = false;
  text_.clear();
  text_overflow_ = false;
}

// ---------------------------------------------------------------------------
// The serial line

void Modem::feed(std::string_view bytes, std::int64_t now) {
  for (const char c : bytes) {
    // The CR has already ended the line, so the LF of a CR LF pair is dropped before echo and mode
    // are considered. Otherwise the LF after an AT+CMGS line would become the first character of
    // the message. The flag outlives the call because the pair may arrive in two pieces.
    if (swallow_lf_) {
      swallow_lf_ = false;
      if (c == '\n') continue;
    }
    if (echo_) echo_pending_.push_back(c);
    if (mode_ == Mode::text) {
      if (c == kCtrlZ || c == kEsc) {
        // The queue keeps its order, so the echo must go in before the answer to what was typed.
        flush_echo(now);
        submit_text(c == kEsc, now);
      } else if (text_.size() < kMaxSmsText) {
        text_.push_back(c);
      } else {
        // Excess characters are dropped but remembered, and submit_text then refuses the message
        // instead of sending a shortened one.
        text_overflow_ = true;
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      swallow_lf_ = c == '\r';
      flush_echo(now);
      end_of_line(now);
    } else if (c == kBackspace) {
      if (!line_.empty()) line_.pop_back();
    } else if (line_.size() < kMaxCommandLine) {
      line_.push_back(c);
    } else {
      line_overflow_ = true;
    }
  }
  flush_echo(now);
}

void Modem::flush_echo(std::int64_t now) {
  if (echo_pending_.empty()) return;
  // Echo has no reply delay and neither suffers nor uses up the split fault, but it still waits
  // behind output already queued.
  enqueue(std::move(echo_pending_), now, false);
  echo_pending_.clear();
}

// A blank line gets no answer and no log entry. An overlong line is logged as far as it was kept
// and answered with ERROR without being executed, so it uses up no silence or error fault.
void Modem::end_of_line(std::int64_t now) {
  std::string line = std::move(line_);
  line_.clear();
  const bool overflow = line_overflow_;
  line_overflow_ = false;
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.erase(0, 1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  if (line.empty() && !overflow) return;
  if (overflow) {
    log_command(line, "", now);
    reply(final_error(), now);
    return;
  }
  execute(line, now);
}

// Works through pieces and ready timers in order of time; on a tie the piece goes first. The SIM
// becomes ready here, not in feed, so commands fed before this call are still answered as busy.
std::string Modem::take_due(std::int64_t now) {
  std::string out;
  for (;;) {
    auto timer = std::min_element(timers_.begin(), timers_.end(),
                                  [](const ReadyTimer& a, const ReadyTimer& b) { return a.due < b.due; });
    const bool piece_due = !out_.empty() && out_.front().due <= now;
    const bool timer_due = timer != timers_.end() && timer->due <= now;
    if (!piece_due && !timer_due) break;
    if (timer_due && (!piece_due || timer->due < out_.front().due)) {
      const ReadyTimer t = *timer;
      timers_.erase(timer);
      // A timer set before a SIM change or restart carries an older generation and is dropped
      // without effect.
      if (t.generation == generation_ && sim_present_ && !ready_) {
        ready_ = true;
        // Queued at the timer's own time, so the loop can still deliver it in this call. If the
        // timer is due at 500 and a piece is already queued for 700, the indication follows that
        // piece at 700. The no_ready fault hides only the indication; the SIM is ready all the
        // same.
        if ((wind_mask_ & kWindReadyBit) != 0 && !faults_.no_ready) enqueue("\r\n+WIND: 4\r\n", t.due, true);
      }
      continue;
    }
    out += out_.front().bytes;
    out_.pop_front();
  }
  return out;
}

// The result can be the time of an outdated timer, in which case take_due removes it without
// output. Looking at the front piece is enough because enqueue places each new piece no earlier
// than the last one queued.
std::optional<std::int64_t> Modem::next_due() const {
  std::optional<std::int64_t> due;
  if (!out_.empty()) due = out_.front().due;
  for (const ReadyTimer& t : timers_)
    if (!due || t.due < *due) due = t.due;
  return due;
}

void Modem::enqueue(std::string bytes, std::int64_t due, bool split) {
  if (bytes.empty()) return;
  // Keeps output in the order it was queued: a piece wanted at 100 behind one due at 250 is also
  // due at 250.
  if (!out_.empty()) due = std::max(due, out_.back().due);
  if (split && faults_.split_remaining != 0) {
    // A negative count never runs down, so the fault stays on; zero means off. The slow and
    // garbage counts in reply work the same way.
    if (faults_.split_remaining > 0) --faults_.split_remaining;
    // A step of 0 would never end the loop, hence the minimum of 1. With size 4 and gap 20, ten
    // bytes due at 100 become pieces of 4, 4 and 2 bytes at 100, 120 and 140.
    const std::size_t size = std::max<std::size_t>(faults_.split_size, 1);
    for (std::size_t at = 0; at < bytes.size(); at += size) {
      out_.push_back(Piece{due, bytes.substr(at, size)});
      due += faults_.split_gap_ms;
    }
    return;
  }
  out_.push_back(Piece{due, std::move(bytes)});
}

// The delays add up: at time 1000, with a reply delay of 50, 200 extra and a slow fault of 300,
// the answer is due at 1550. Garbage is put in front before queuing, so a split fault cuts through
// both.
void Modem::reply(std::string bytes, std::int64_t now, std::int64_t extra_ms) {
  std::int64_t due = now + config_.reply_delay_ms + std::max<std::int64_t>(extra_ms, 0);
  if (faults_.slow_remaining != 0) {
    if (faults_.slow_remaining > 0) --faults_.slow_remaining;
    due += faults_.slow_delay_ms;
  }
  if (faults_.garbage_remaining != 0) {
    if (faults_.garbage_remaining > 0) --faults_.garbage_remaining;
    bytes = faults_.garbage + bytes;
  }
  enqueue(std::move(bytes), due, true);
}

void Modem::unsolicited(std::string bytes, std::int64_t now) { enqueue(std::move(bytes), now, true); }

// The timer takes the current generation, so callers must raise generation_ before this call;
// raising it afterwards would cancel the new timer.
void Modem::schedule_ready(std::int64_t now) {
  timers_.push_back(ReadyTimer{now + std::max<std::int64_t>(config_.ready_delay_ms, 0), generation_});
}

// ---------------------------------------------------------------------------
// Records

void Modem::log_command(std::string line, std::string fault, std::int64_t now) {
  commands_.push_back(LoggedCommand{now, std::move(line), std::move(fault)});
  // The newest entries stay, and the counter tells how many older ones were dropped.
  if (commands_.size() > kMaxLoggedCommands) {
    commands_.pop_front();
    ++commands_dropped_;
  }
}

void Modem::record_sent(SentRecord record) {
  sent_.push_back(std::move(record));
  if (sent_.size() > kMaxSentRecords) {
    sent_.pop_front();
    ++sent_dropped_;
  }
}

// Storage, settings and pending output are left alone. The reference counter starts over, so the
// next sent message gets the first reference again, and the new epoch tells records before and
// after the reset apart.
void Modem::reset_records() {
  ++records_epoch_;
  commands_.clear();
  commands_dropped_ = 0;
  sent_.clear();
  sent_dropped_ = 0;
  reference_ = std::clamp(config_.first_reference, 0, 255);
}

int Modem::stored_count() const {
  return static_cast<int>(
      std::count_if(storage_.begin(), storage_.end(), [](const StoredMessage& s) { return s.used; }));
}

void Modem::clear_storage() {
  for (StoredMessage& s : storage_) s = StoredMessage{};
}

// ---------------------------------------------------------------------------
// Faults and errors

bool Modem::fault_takes(const std::string& name, std::int64_t now, std::string* fault) {
  // An empty prefix matches every command. Callers pass the name in upper case, so a prefix
  // written in lower case does not match.
  const auto matches = [&name](const CountedFault& f) {
    return f.active() && (f.prefix.empty() || starts_with(name, f.prefix));
  };
  // Silence is tried before error, so when both match, nothing is answered and the error fault is
  // not used.
  if (matches(faults_.silence)) {
    faults_.silence.use();
    *fault = "silence";
    return true;
  }
  if (matches(faults_.error)) {
    faults_.error.use();
    *fault = "error";
    reply(faults_.error.reply, now);
    return true;
  }
  return false;
}

std::string Modem::cms_error(int code) const {
  if (cmee_ == 0) return final_error();
  return info_line("+CMS ERROR: " + std::to_string(code));
}

std::string Modem::cme_error(int code) const {
  if (cmee_ == 0) return final_error();
  return info_line("+CME ERROR: " + std::to_string(code));
}

// An empty string means the SIM can be used. A missing SIM gives a +CMS error and one that is not
// ready a +CME error, whichever command asked.
std::string Modem::sim_refusal() const {
  if (!sim_present_) return cms_error(kCmsSimNotInserted);
  if (!ready_) return cme_error(kCmeBusy);
  return "";
}

// ---------------------------------------------------------------------------
// Commands

std::string Modem::at_int_setting(const char* name, int lo, int hi, const std::string& suffix, int* value) const {
  // The value is written only once it has parsed and is in range, so a refused command keeps the
  // old setting. The method can be const because the change goes through the caller's pointer.
  if (suffix == "?") return info_line(std::string(name) + ": " + std::to_string(*value)) + final_ok();
  if (suffix == "=?")
    return info_line(std::string(name) + ": (" + std::to_string(lo) + "-" + std::to_string(hi) + ")") + final_ok();
  if (suffix.size() < 2 || suffix.front() != '=') return cme_error(kCmeOperationNotAllowed);
  const auto v = parse_int(std::string_view(suffix).substr(1));
  if (!v || *v < lo || *v > hi) return cme_error(kCmeOperationNotAllowed);
  *value = *v;
  return final_ok();
}

std::string Modem::at_csms(const std::string& suffix) {
  if (suffix == "?") return info_line("+CSMS: " + std::to_string(csms_) + ",1,1,1") + final_ok();
  if (suffix == "=?") return info_line("+CSMS: (0,1)") + final_ok();
  const int before = csms_;
  std::string answer = at_int_setting("+CSMS", 0, 1, suffix, &csms_);
  // Only a successful set returns the bare OK, so this comparison separates it from an error.
  if (answer == final_ok()) return info_line("+CSMS: 1,1,1") + final_ok();
  csms_ = before;
  return answer;
}

// "=0" and "=1" restart the modem (execute answers them).
std::string Modem::at_cfun(const std::string& suffix) const {
  if (suffix == "?") return info_line("+CFUN: 1") + final_ok();
  if (suffix == "=?") return info_line("+CFUN: (0,1)") + final_ok();
  return cme_error(kCmeOperationNotAllowed);
}

std::string Modem::at_csq(const std::string& suffix) const {
  if (suffix.empty())
    return info_line("+CSQ: " + std::to_string(config_.rssi) + "," + std::to_string(config_.ber)) + final_ok();
  if (suffix == "=?") return info_line("+CSQ: (0-31,99),(0-7,99)") + final_ok();
  return final_error();
}

std::optional<std::string> Modem::basic_answer(const std::string& body) {
  if (body.empty()) return final_ok();
  if (body == "E0" || body == "E1" || body == "E") {
    // A bare ATE turns echo off like ATE0. The change affects later characters, since the echo of
    // this line is already queued.
    echo_ = body == "E1";
    return final_ok();
  }
  if (body == "Z") {
    // ATZ keeps the echo state, whereas restart lets it return to the configured value.
    const bool keep_echo = echo_;
    power_on_settings();
    echo_ = keep_echo;
    return final_ok();
  }
  if (body.front() != '+') return final_error();
  return std::nullopt;
}

std::string Modem::extended_answer(const std::string& name, const std::string& suffix, std::int64_t now) {
  if (name == "+CMEE") return at_int_setting("+CMEE", 0, 2, suffix, &cmee_);
  if (name == "+CMGF") return at_int_setting("+CMGF", 0, 1, suffix, &cmgf_);
  if (name == "+CSDH") return at_int_setting("+CSDH", 0, 1, suffix, &csdh_);
  if (name == "+WUSS") return at_int_setting("+WUSS", 0, 1, suffix, &wuss_);
  if (name == "+WIND") return at_int_setting("+WIND", 0, 65535, suffix, &wind_mask_);
  if (name == "+CSMS") return at_csms(suffix);
  if (name == "+CNMI") return at_cnmi(suffix);
  if (name == "+CFUN") return at_cfun(suffix);
  if (name == "+CSCS") return at_cscs(suffix);
  if (name == "+CSMP") return at_csmp(suffix);
  if (name == "+CSQ") return at_csq(suffix);
  if (name == "+CMGS") return at_cmgs(suffix, now);
  if (name == "+CMGL") return at_cmgl(suffix);
  if (name == "+CMGR") return at_cmgr(suffix);
  if (name == "+CMGD") return at_cmgd(suffix);
  if (std::string known = query(name, suffix); !known.empty()) return known;
  return final_error();
}

void Modem::execute(const std::string& line, std::int64_t now) {
  const std::string up = upper(line);
  std::string fault;
  // Faults come first, so they can also take lines that are not AT commands. An error fault has
  // already queued its reply when this returns.
  if (fault_takes(up, now, &fault)) {
    log_command(line, fault, now);
    return;
  }
  log_command(line, "", now);

  if (!starts_with(up, "AT")) {
    reply(final_error(), now);
    return;
  }
  const std::string body = up.substr(2);
  if (auto answer = basic_answer(body)) {
    reply(std::move(*answer), now);
    return;
  }
  const std::string raw_body = line.substr(2);
  const std::size_t cut = body.find_first_of("=?");
  const std::string name = body.substr(0, cut);
  // Arguments are cut from the line as typed, because upper case would alter quoted text. For
  // at+cscs="gsm" the name is +CSCS and the suffix is ="gsm".
  const std::string suffix = cut == std::string::npos ? "" : raw_body.substr(cut);
  if (name == "+CFUN" && (suffix == "=0" || suffix == "=1")) {
    // OK must be queued before restart runs. restart asks for +WIND: 1 without a reply delay, and
    // enqueue then holds it until OK is due.
    reply(final_ok(), now);
    restart(now);
    return;
  }
  reply(extended_answer(name, suffix, now), now);
}

// An empty result means no answer is known or queries are switched off; extended_answer turns it
// into ERROR.
std::string Modem::query(const std::string& name, const std::string& suffix) {
  if (!config_.answer_queries) return "";
  const QueryContext context{sim_present_, ready_, stored_count(), static_cast<int>(storage_.size())};
  const auto answer = answer_query(name, suffix, queries_, context);
  if (!answer) return "";
  switch (answer->kind) {
    case QueryAnswer::Kind::text:
      return answer->text;
    case QueryAnswer::Kind::cme_error:
      return cme_error(answer->code);
    case QueryAnswer::Kind::cms_error:
      return cms_error(answer->code);
  }
  return final_error();
}

std::string Modem::at_cnmi(const std::string& suffix) {
  if (suffix == "?") return info_line("+CNMI: " + cnmi_) + final_ok();
  if (suffix == "=?") return info_line("+CNMI: (0-3),(0-3),(0-3),(0-2),(0,1)") + final_ok();
  if (suffix.size() < 2 || suffix.front() != '=') return cme_error(kCmeOperationNotAllowed);
  const auto parts = split_args(std::string_view(suffix).substr(1));
  static constexpr int kMax[5] = {3, 3, 3, 2, 1};
  if (parts.size() > 5) return cme_error(kCmeOperationNotAllowed);
  // Omitted or empty fields become 0 instead of keeping their value: AT+CNMI=2,1 stores 2,1,0,0,0.
  // Collecting the values here first means a bad field leaves the setting unchanged.
  int values[5] = {0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    const auto v = parse_int(parts[i]);
    if (!v || *v < 0 || *v > kMax[i]) return cme_error(kCmeOperationNotAllowed);
    values[i] = *v;
  }
  cnmi_ = std::to_string(values[0]);
  for (int i = 1; i < 5; ++i) cnmi_ += "," + std::to_string(values[i]);
  cnmi_mt_ = values[1];
  return final_ok();
}

std::string Modem::at_cscs(const std::string& suffix) {
  if (suffix == "?") return info_line(std::string("+CSCS: \"") + charset_name(charset_) + "\"") + final_ok();
  if (suffix == "=?") return info_line("+CSCS: (\"GSM\",\"PCCP437\",\"HEX\")") + final_ok();
  if (suffix.size() < 2 || suffix.front() != '=') return cme_error(kCmeOperationNotAllowed);
  const auto set = charset_from_name(unquote(std::string_view(suffix).substr(1)));
  if (!set) return cme_error(kCmeOperationNotAllowed);
  charset_ = *set;
  return final_ok();
}

std::string Modem::at_csmp(const std::string& suffix) {
  if (suffix == "?") return info_line("+CSMP: " + csmp_) + final_ok();
  if (suffix == "=?") return final_ok();
  if (suffix.size() < 2 || suffix.front() != '=') return cme_error(kCmeOperationNotAllowed);
  const auto parts = split_args(std::string_view(suffix).substr(1));
  // Unlike in +CNMI, an empty or omitted field keeps its value: from 17,167,0,0, AT+CSMP=,,,8
  // gives 17,167,0,8. The work is done on a copy, so a bad field changes nothing.
  auto current = split_args(csmp_);
  if (parts.size() > 4) return cms_error(kCmsInvalidTextParameter);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    const auto v = parse_int(parts[i]);
    if (!v || *v < 0 || *v > 255) return cms_error(kCmsInvalidTextParameter);
    current[i] = std::to_string(*v);
  }
  csmp_ = current[0] + "," + current[1] + "," + current[2] + "," + current[3];
  // Must follow every change of csmp_, because submit_text decodes and measures the text by this
  // cached value.
  csmp_dcs_ = dcs_of_csmp(csmp_);
  return final_ok();
}

std::string Modem::at_cmgs(const std::string& suffix, std::int64_t now) {
  (void)now;
  if (suffix == "=?") return final_ok();
  if (cmgf_ != 1) return cms_error(kCmsOperationNotAllowed);
  if (suffix.size() < 2 || suffix.front() != '=') return cms_error(kCmsInvalidTextParameter);
  const auto parts = split_args(std::string_view(suffix).substr(1));
  if (parts.size() > 2 || !valid_destination(parts[0])) return cms_error(kCmsInvalidTextParameter);
  if (std::string refusal = sim_refusal(); !refusal.empty()) return refusal;
  // From here feed collects message text until Ctrl-Z or Esc. The prompt is the whole answer for
  // now; the final result comes from submit_text.
  mode_ = Mode::text;
  cmgs_number_ = parts[0];
  text_.clear();
  text_overflow_ = false;
  return kPrompt;
}

void Modem::submit_text(bool cancelled, std::int64_t now) {
  // Text mode ends before any return below, so even a silenced submission brings the modem back to
  // commands.
  mode_ = Mode::command;
  SentRecord record;
  record.ms = now;
  record.number = cmgs_number_;
  // The record must take its copy before text_ is cleared. Its decoded text stays empty when the
  // hexadecimal is bad.
  record.raw = text_;
  record.charset = charset_name(charset_);
  record.csmp = csmp_;
  const auto decoded = decode_submitted(text_, charset_, csmp_dcs_);
  record.text = decoded.value_or("");
  const bool overflow = text_overflow_;
  text_.clear();
  text_overflow_ = false;

  const std::string name = cancelled ? "<esc>" : "<ctrl-z>";
  std::string fault;
  // The closing key counts as a command named <CTRL-Z> or <ESC>, so a fault prefix can aim at the
  // submission and let AT+CMGS itself through.
  if (fault_takes(upper(name), now, &fault)) {
    log_command(name, fault, now);
    record.outcome = fault == "silence" ? "silenced" : "refused";
    if (fault == "error") record.reply = faults_.error.reply;
    record_sent(std::move(record));
    return;
  }
  log_command(name, "", now);

  std::string answer;
  std::int64_t network_delay = 0;
  if (cancelled) {
    record.outcome = "cancelled";
    answer = final_ok();
  } else if (std::string refusal = sim_refusal(); !refusal.empty()) {
    // The SIM is checked again because it may have been removed or the modem's state changed since
    // the prompt.
    record.outcome = "refused";
    answer = refusal;
  } else if (overflow || !decoded ||
             (config_.length_check &&
              submitted_units(*decoded, record.raw, charset_, csmp_dcs_) > single_sms_limit(csmp_dcs_))) {
    // Reached when the text overflowed, did not decode or, with length_check on, exceeds one SMS:
    // 160 septets pass and 161 are refused.
    record.outcome = "refused";
    answer = cms_error(kCmsInvalidTextParameter);
  } else {
    record.outcome = "sent";
    record.reference = reference_;
    // Only a sent message uses up a reference, and 255 is followed by 0.
    reference_ = (reference_ + 1) % 256;
    answer = info_line("+CMGS: " + std::to_string(record.reference)) + final_ok();
    network_delay = config_.network_delay_ms;
  }
  record.reply = answer;
  record_sent(std::move(record));
  reply(std::move(answer), now, network_delay);
}

// ---------------------------------------------------------------------------
// The message storage

int Modem::free_slot() const {
  for (std::size_t i = 0; i < storage_.size(); ++i)
    if (!storage_[i].used) return static_cast<int>(i);
  return -1;
}

// Formats one slot and marks it read. The status is taken before the mark, so a new message shows
// as unread once. The text follows the character set in force now, which may differ from the one
// at arrival.
std::string Modem::listing_entry(std::size_t slot, bool cmgl) {
  StoredMessage& s = storage_[slot];
  std::string why;
  auto text = wire_text(s.message, charset_, &why);
  if (!text) text = WireText{s.message.text, static_cast<int>(s.message.text.size())};
  const std::string status = s.read ? "REC READ" : "REC UNREAD";
  std::string entry =
      cmgl ? "+CMGL: " + std::to_string(slot + 1) + ",\"" + status + "\"," : "+CMGR: \"" + status + "\",";
  entry += header_fields(s.message, text->length, csdh_ == 1) + "\r\n" + text->bytes + "\r\n";
  s.read = true;
  return entry;
}

std::string Modem::at_cmgl(const std::string& suffix) {
  if (suffix == "=?")
    return info_line("+CMGL: (\"REC UNREAD\",\"REC READ\",\"STO UNSENT\",\"STO SENT\",\"ALL\")") + final_ok();
  if (cmgf_ != 1) return cms_error(kCmsOperationNotAllowed);
  std::string stat = "REC UNREAD";
  if (!suffix.empty()) {
    if (suffix.size() < 2 || suffix.front() != '=') return cms_error(kCmsOperationNotAllowed);
    stat = upper(unquote(std::string_view(suffix).substr(1)));
  }
  if (stat != "REC UNREAD" && stat != "REC READ" && stat != "STO UNSENT" && stat != "STO SENT" && stat != "ALL")
    return cms_error(kCmsOperationNotAllowed);
  if (std::string refusal = sim_refusal(); !refusal.empty()) return refusal;
  std::string listing;
  for (std::size_t i = 0; i < storage_.size(); ++i) {
    const StoredMessage& s = storage_[i];
    if (!s.used) continue;
    // The two STO states are accepted but match no slot, so their answer is a bare OK.
    const bool wanted = stat == "ALL" || (stat == "REC UNREAD" && !s.read) || (stat == "REC READ" && s.read);
    if (wanted) listing += listing_entry(i, true);
  }
  if (listing.empty()) return final_ok();
  return "\r\n" + listing + final_ok();
}

std::string Modem::at_cmgr(const std::string& suffix) {
  if (suffix == "=?") return final_ok();
  if (cmgf_ != 1) return cms_error(kCmsOperationNotAllowed);
  if (suffix.size() < 2 || suffix.front() != '=') return cms_error(kCmsInvalidIndex);
  if (std::string refusal = sim_refusal(); !refusal.empty()) return refusal;
  const auto index = parse_int(std::string_view(suffix).substr(1));
  // Indices start at 1 on the line and at 0 in storage_. An unused slot is refused like one out of
  // range.
  if (!index || *index < 1 || *index > static_cast<int>(storage_.size()) ||
      !storage_[static_cast<std::size_t>(*index - 1)].used)
    return cms_error(kCmsInvalidIndex);
  return "\r\n" + listing_entry(static_cast<std::size_t>(*index - 1), false) + final_ok();
}

std::string Modem::at_cmgd(const std::string& suffix) {
  if (suffix == "=?") return info_line("+CMGD: (1-" + std::to_string(storage_.size()) + "),(0-4)") + final_ok();
  if (suffix.size() < 2 || suffix.front() != '=') return cms_error(kCmsInvalidIndex);
  if (std::string refusal = sim_refusal(); !refusal.empty()) return refusal;
  const auto parts = split_args(std::string_view(suffix).substr(1));
  if (parts.size() > 2) return cms_error(kCmsInvalidIndex);
  const auto index = parse_int(parts[0]);
  int flag = 0;
  if (parts.size() == 2) {
    const auto f = parse_int(parts[1]);
    if (!f || *f < 0 || *f > 4) return cms_error(kCmsInvalidIndex);
    flag = *f;
  }
  const int slots = static_cast<int>(storage_.size());
  if (flag == 0) {
    if (!index || *index < 1 || *index > slots) return cms_error(kCmsInvalidIndex);
    // Deleting a slot that is already empty also succeeds.
    storage_[static_cast<std::size_t>(*index - 1)] = StoredMessage{};
    return final_ok();
  }
  // With a flag, the index is ignored; received messages are the only kind
  // stored here, so flags 1 to 3 delete the read ones and 4 deletes all.
  for (StoredMessage& s : storage_)
    if (s.used && (flag == 4 || s.read)) s = StoredMessage{};
  return final_ok();
}

// ---------------------------------------------------------------------------
// The network and the test

InjectOutcome Modem::inject(const IncomingMessage& message, Delivery delivery, std::int64_t now) {
  InjectOutcome outcome;
  std::string why;
  // Checked first, so a text that cannot be coded changes nothing. The direct path repeats the
  // call with the same message and character set, which is why it can use the result without
  // testing it.
  if (!wire_text(message, charset_, &why)) {
    outcome.error = why;
    return outcome;
  }
  if (delivery == Delivery::automatic) {
    // Direct delivery needs text mode as well as the +CNMI value 2. With +CMGF at 0, that value
    // falls through to storing without an announcement.
    if (cmgf_ == 1 && cnmi_mt_ == 2)
      delivery = Delivery::direct;
    else if (cnmi_mt_ == 1 || cnmi_mt_ == 3)
      delivery = Delivery::announced;
    else
      delivery = Delivery::stored;
  }
  // Comes after the choice above, so an automatic delivery is judged by the route it really takes.
  // Plain storing is allowed without a SIM.
  if (!sim_present_ && delivery != Delivery::stored) {
    outcome.error = "no SIM: nothing arrives from the network";
    return outcome;
  }
  if (delivery == Delivery::direct) {
    const auto text = wire_text(message, charset_, &why);
    unsolicited(cmt_indication(message, *text, csdh_ == 1), now);
    outcome.ok = true;
    outcome.direct = true;
    return outcome;
  }
  const int slot = free_slot();
  if (slot < 0) {
    outcome.error = "storage full";
    return outcome;
  }
  storage_[static_cast<std::size_t>(slot)] = StoredMessage{true, false, message};
  outcome.ok = true;
  outcome.index = slot + 1;
  if (delivery == Delivery::announced) unsolicited("\r\n+CMTI: \"SM\"," + std::to_string(outcome.index) + "\r\n", now);
  return outcome;
}

void Modem::emit(std::string_view bytes, std::int64_t now) { unsolicited(std::string(bytes), now); }

// The new generation disarms a pending timer: a SIM removed at 200 does not become ready at 500.
// Stored messages and an open text entry stay.
void Modem::remove_sim(std::int64_t now) {
  if (!sim_present_) return;
  sim_present_ = false;
  ready_ = false;
  ++generation_;
  if ((wind_mask_ & kWindSimBit) != 0) unsolicited("\r\n+WIND: 0\r\n", now);
}

void Modem::insert_sim(std::int64_t now) {
  if (sim_present_) return;
  sim_present_ = true;
  ++generation_;
  if ((wind_mask_ & kWindSimBit) != 0) unsolicited("\r\n+WIND: 1\r\n", now);
  schedule_ready(now);
}

// SIM presence, stored messages and queued output survive. The ready delay is counted anew from
// now; without a SIM the modem stays unready until insert_sim starts a timer.
void Modem::restart(std::int64_t now) {
  ++generation_;
  ready_ = false;
  power_on_settings();
  if (!sim_present_) return;
  if ((wind_mask_ & kWindSimBit) != 0) unsolicited("\r\n+WIND: 1\r\n", now);
  schedule_ready(now);
}

}  // namespace modem_sim
