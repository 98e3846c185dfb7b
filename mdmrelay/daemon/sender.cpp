#include "mdmrelay/daemon/sender.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon/files.h"
#include "mdmrelay/wire/charset.h"
#include "mdmrelay/wire/text.h"

namespace mdmrelay {

// Keeps the digits and a "+" in first place, and drops the rest: "+49 (0)12-3" becomes "+490123"
// with 6 digits. A "+" after a leading blank is dropped too.
CheckedNumber check_number(std::string_view number, int max_digits) {
  CheckedNumber c;
  for (std::size_t i = 0; i < number.size(); ++i) {
    const char ch = number[i];
    if (i == 0 && ch == '+') {
      c.number.push_back(ch);
    } else if (ch >= '0' && ch <= '9') {
      c.number.push_back(ch);
      ++c.digits;
    }
  }
  // A limit of 0 means no limit. The "+" is not counted, so "+490123" passes a limit of 6.
  c.refused = max_digits != 0 && c.digits > max_digits;
  return c;
}

namespace {

enum class Arrival { read, silent, port_failed };

constexpr int send_attempts = 3;

bool is_hex_encoding(int encoding) { return encoding >= 2; }

// An empty text passes; callers that must not send nothing check the length themselves.
bool all_hex_digits(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// Ctrl-Z would end the text entry early (the rest becoming a command line)
// and ESC would cancel it: both are replaced. True when one was there.
bool replace_text_breakers(std::string& text) {
  bool replaced = false;
  for (char& c : text)
    if (c == ctrl_z || c == esc) {
      c = text_breaker_stand_in;
      replaced = true;
    }
  return replaced;
}

int result_number(SendResult r) { return static_cast<int>(r); }

// A reply after AT+CMGS or the text: read, the modem stayed silent for the
// send time-out, or the port failed.
Arrival wait_for_send_reply(AtLink& link, std::string& reply, ReplyEnd end) {
  for (;;) {
    const ModemLine::Wait w = link.wait_for_reply_start(Delay::send_timeout);
    if (w == ModemLine::Wait::error) return Arrival::port_failed;
    if (w == ModemLine::Wait::timeout) return Arrival::silent;
    link.pause_before_reply(Delay::reply_settle);
    auto r = link.read_reply_now(general_reply_max, end);
    // Reply is assigned only when something was read; on silence or a port failure it keeps what
    // it held before.
    if (!r) return Arrival::port_failed;
    // Input was announced but nothing came: the wait starts again with the full time-out.
    if (r->empty()) continue;
    reply = std::move(*r);
    return Arrival::read;
  }
}

}  // namespace

void Sender::read_rest_of_send_reply(std::string& reply) {
  // The message reference came, its OK not yet: it is waited for (the send
  // counts only with both), within the send time-out.
  const auto deadline = link_.now() + link_.times().duration(Delay::send_timeout);
  // Each piece is appended and the whole judged again, since the reference and its OK may come in
  // different reads. The size limit ends the loop when the modem keeps talking without a result.
  while (reply.size() < message_read_max) {
    const SendReply r = classify_send_reply(reply);
    if (!r.reference || r.ok_after_reference || r.error) return;
    const auto now = link_.now();
    if (now >= deadline) return;
    if (link_.line().wait_readable(deadline - now) != ModemLine::Wait::ready) return;
    link_.pause_before_reply(Delay::reply_settle);
    const auto more = link_.read_reply_now(general_reply_max, ReplyEnd::final_result);
    if (!more || more->empty()) return;
    reply += *more;
  }
}

std::optional<OutgoingText> Sender::prepare_text(std::string number, std::string text, int encoding,
                                                 CharsetState switched) {
  const CheckedNumber checked = check_number(number, state_.max_digits);
  number = checked.number;
  if (checked.refused) {
    link_.write_smslog(number, SmsEvent::failed_to, international_refusal);
    return std::nullopt;
  }
  if (checked.digits == 0) return std::nullopt;
  if (is_hex_encoding(encoding) && !all_hex_digits(text)) {
    link_.write_smslog(number, SmsEvent::failed_to, not_hex_refusal);
    return std::nullopt;
  }
  if (const auto c = receiver_.mung_character("mung_outgoing_sms_plus")) replace_all(text, '+', *c);
  replace_all(text, '\r', '\n');
  if (!is_hex_encoding(encoding) && replace_text_breakers(text))
    link_.host().warn(
        format("mdmrelay: Ctrl-Z or ESC in the text to %s replaced by \"%c\"", number.c_str(), text_breaker_stand_in));
  OutgoingText out;
  out.command = format("%.*s=%s", static_cast<int>(send_command.size()), send_command.data(), number.c_str());
  out.number = std::move(number);
  out.text = std::move(text);
  out.encoding = encoding;
  out.switched = switched;
  return out;
}

std::optional<SendAttempt> Sender::request_prompt(const OutgoingText& out) {
  if (!link_.write_at_command(out.command)) return SendAttempt::port_failed;
  link_.write_livelog(out.command, Direction::send);
  link_.pause_before_reply(Delay::reply_settle);
  std::string reply;
  const Arrival got = wait_for_send_reply(link_, reply, ReplyEnd::prompt_or_error);
  if (got == Arrival::port_failed) return SendAttempt::port_failed;
  if (got == Arrival::silent) return SendAttempt::silent;
  link_.write_livelog(reply, Direction::recv);
  events_.sim_state_text(reply);
  // An SMS delivered while the modem answers the command is not lost.
  if (contains(reply, "+CMT:")) receiver_.report_messages_in(reply, true);
  if (!state_.sim_ready) return SendAttempt::sim_lost;
  if (!has_prompt(reply)) return SendAttempt::refused;
  return std::nullopt;
}

SendAttempt Sender::send_after_prompt(const OutgoingText& out) {
  std::string payload = out.encoding == 0 ? iso_to_pcc(out.text) : out.text;
  replace_text_breakers(payload);  // none left, whatever the conversion gave
  payload.push_back(ctrl_z);
  if (!link_.write_text(payload)) return SendAttempt::port_failed;
  link_.write_livelog(out.text, Direction::send);
  link_.pause_before_reply(Delay::reply_settle);
  std::string reply;
  const Arrival got = wait_for_send_reply(link_, reply, ReplyEnd::send_result);
  if (got == Arrival::port_failed) return SendAttempt::port_failed;
  if (got == Arrival::silent) return SendAttempt::silent;
  read_rest_of_send_reply(reply);
  if (const auto index = parse_cmti(reply)) receiver_.read_stored_message(*index);
  if (contains(reply, "+CMT:")) receiver_.report_messages_in(reply, true);
  link_.write_livelog(reply, Direction::recv);
  return link_.check_send_reply(reply) == ReplyCode::accepted ? SendAttempt::sent : SendAttempt::refused;
}

SendAttempt Sender::attempt_send(const OutgoingText& out) {
  // A reset in an earlier attempt put the modem back into its default set.
  if (charset_.holds_other_than(out.encoding))
    charset_.switch_to(out.encoding, charset_.state_for(out.encoding, out.switched));
  if (const auto ended = request_prompt(out)) return *ended;
  return send_after_prompt(out);
}

void Sender::reset_after_silence() {
  // A prompt that comes too late leaves the modem waiting for text: that
  // entry is ended first, so the reset command is not sent as a message.
  setup_.end_text_entry();
  setup_.reset_modem(default_reset_command);
}

SendResult Sender::send_text(std::string number, std::string text, int encoding, CharsetState switched) {
  const std::optional<OutgoingText> out = prepare_text(std::move(number), std::move(text), encoding, switched);
  if (!out) return SendResult::failed;
  Busy busy(state_, events_);
  int failures = 0;
  for (;;) {
    if (failures >= send_attempts) {
      setup_.reset_modem(default_reset_command);
      return SendResult::failed;
    }
    if (!state_.sim_ready) return SendResult::sim_not_ready;
    switch (attempt_send(*out)) {
      case SendAttempt::sent:
        stats_.count_sent();
        link_.write_smslog(out->number, SmsEvent::sent_to, out->text);
        return SendResult::sent;
      case SendAttempt::port_failed:
        return SendResult::failed;
      case SendAttempt::sim_lost:
        return SendResult::sim_not_ready;
      case SendAttempt::silent:
        // A silent modem is reset; the next attempt waits for what it says first.
        ++failures;
        reset_after_silence();
        break;
      case SendAttempt::refused:
        if (++failures >= send_attempts) {
          link_.write_smslog(out->number, SmsEvent::failed_to, out->text);
          setup_.reset_modem(default_reset_command);
          return SendResult::failed;
        }
        if (!state_.sim_ready) return SendResult::sim_not_ready;
        break;
    }
    receiver_.wait_for_output(Delay::cmt_wait);
  }
}

void Sender::after_part() {
  // What follows the reply is the modem's own output (a received SMS, say),
  // read as the main loop reads it, never discarded.
  if (link_.line().wait_readable(std::chrono::microseconds(0)) == ModemLine::Wait::ready)
    receiver_.read_unsolicited_output();
}

void Sender::serve_queue_head() {
  if (jobs_.empty()) return;
  CurrentJob& job = jobs_.job();
  if (!job.open) {
    if (jobs_.head().marker()) {
      receiver_.signal_strength_query();
      jobs_.pop_marker();
      return;
    }
    if (!state_.sim_ready) return;
    // A number of this job still has parts pending: they go first.
    if (jobs_.pending_for_job(jobs_.head().serial)) return;
    if (!jobs_.open_head_job()) return;
  }
  if (!state_.sim_ready || jobs_.pending_for_job(job.serial)) return;

  const std::string record = job.file.read_at(job.next_record, number_record_size);
  if (record.empty()) {
    jobs_.end_job();
    return;
  }
  const std::string number = number_from_record(record);
  const std::uint64_t after_number = job.next_record + record.size();
  job.next_record = after_number;

  for (int part = 1; part <= job.plan.parts; ++part) {
    const CharsetState s = charset_.state();
    const bool by_state =
        (s == CharsetState::default_set || s == CharsetState::direct) && !charset_.is_default(job.encoding);
    if (charset_.needs_switch(job.encoding, by_state))
      charset_.switch_to(job.encoding, charset_.state_for(job.encoding, CharsetState::job));
    const SendResult result =
        send_text(number, build_part(job.encoding, job.plan, part, job.text), job.encoding, CharsetState::job);
    QueueNode& head = jobs_.head();
    if (result == SendResult::sim_not_ready) {
      PendingMessage p;
      p.number = number;
      p.text = job.text;
      p.encoding = job.encoding;
      p.plan = job.plan;
      p.next_part = part;
      p.job_id = job.job_id;
      p.job_serial = job.serial;
      p.resume_offset = static_cast<std::uint32_t>(after_number);
      jobs_.pending().push_back(std::move(p));
      return;
    }
    JobQueue::note_api_result(&head, result_number(result));
    if (part == job.plan.parts) jobs_.number_served(head, static_cast<std::uint32_t>(after_number));
    after_part();
    receiver_.run_due_sweep();
  }
}

SendResult Sender::send_parts(PendingMessage& p) {
  SendResult last = SendResult::failed;
  const bool job_open = jobs_.job().open;
  const CharsetState switched = job_open ? CharsetState::job : CharsetState::direct;
  for (; p.next_part <= p.plan.parts; ++p.next_part) {
    const bool by_state = charset_.state() == CharsetState::default_set && !charset_.is_default(p.encoding);
    if (charset_.needs_switch(p.encoding, by_state))
      charset_.switch_to(p.encoding, charset_.state_for(p.encoding, switched));
    last = send_text(p.number, build_part(p.encoding, p.plan, p.next_part, p.text), p.encoding, switched);
    if (last == SendResult::sim_not_ready) return last;
    if (p.job_serial != 0) JobQueue::note_api_result(jobs_.node_by_serial(p.job_serial), result_number(last));
  }
  return last;
}

void Sender::finish_pending(const PendingMessage& p, SendResult last) {
  // A job serial of 0 marks a direct message, whose result goes to the load distributor right
  // away.
  if (p.job_serial == 0) {
    ld_.job_result(result_number(last), p.job_id);
    return;
  }
  // The number of a job is served now: the job resumes after it.
  if (QueueNode* node = jobs_.node_by_serial(p.job_serial)) jobs_.number_served(*node, p.resume_offset);
}

void Sender::send_pending() {
  auto& pending = jobs_.pending();
  while (state_.sim_ready && !pending.empty()) {
    PendingMessage& p = pending.front();
    if (p.job_serial == 0) charset_.set_current_encoding(p.encoding);
    const SendResult result = send_parts(p);
    if (result == SendResult::sim_not_ready) return;  // the SIM went away again: the rest stays pending
    // Moved out before pop_front(), which destroys the element p refers to.
    const PendingMessage done = std::move(p);
    pending.pop_front();
    if (charset_.state() == CharsetState::direct_pending) charset_.set_state(CharsetState::direct);
    finish_pending(done, result);
  }
}

void Sender::hold(PendingMessage p, const DirectMessage& m) {
  // A full list refuses the new message and reports result 0 at once; those already waiting are
  // kept.
  if (jobs_.pending().size() >= max_pending_messages) {
    link_.write_smslog(m.number, SmsEvent::failed_to, "Too many messages wait for the SIM, message cannot be sent.");
    ld_.job_result(0, m.job_id);
    return;
  }
  jobs_.pending().push_back(std::move(p));
  if (charset_.state() == CharsetState::direct) charset_.set_state(CharsetState::direct_pending);
}

void Sender::send_direct_message(const DirectMessage& m) {
  state_.last_job_id = m.job_id;
  // Nothing to send is no success: a declared length of 0 or less, no
  // text, a text cut short of its declared length (the rest lost on the
  // way), or a hexadecimal text that is not one.
  std::string_view refusal;
  if (m.declared_length <= 0)
    refusal = no_length_refusal;
  else if (m.text.empty())
    refusal = no_text_refusal;
  else if (m.text.size() < static_cast<std::size_t>(m.declared_length))
    refusal = short_text_refusal;
  else if (is_hex_encoding(m.encoding) && !all_hex_digits(m.text))
    refusal = not_hex_refusal;
  if (!refusal.empty()) {
    link_.write_smslog(m.number, SmsEvent::failed_to, refusal);
    ld_.job_result(0, m.job_id);
    return;
  }
  charset_.set_current_encoding(m.encoding);
  PendingMessage p;
  p.number = m.number;
  p.text = m.text;
  p.encoding = m.encoding;
  p.plan = plan_split(m.encoding, static_cast<std::size_t>(m.declared_length), m.text.size());
  p.job_id = m.job_id;
  if (p.plan.too_long) {
    link_.write_smslog(m.number, SmsEvent::failed_to, "Message needs more than 255 parts, message cannot be sent.");
    ld_.job_result(0, m.job_id);
    return;
  }
  if (!state_.sim_ready) {
    hold(std::move(p), m);
    return;
  }
  SendResult result = SendResult::failed;
  for (; p.next_part <= p.plan.parts; ++p.next_part) {
    const bool by_state = charset_.state() == CharsetState::default_set && !charset_.is_default(m.encoding);
    if (charset_.needs_switch(m.encoding, by_state))
      charset_.switch_to(m.encoding, charset_.state_for(m.encoding, CharsetState::direct));
    result = send_text(m.number, build_part(m.encoding, p.plan, p.next_part, m.text), m.encoding, CharsetState::direct);
    if (result == SendResult::sim_not_ready) {
      hold(std::move(p), m);
      return;
    }
  }
  ld_.job_result(result_number(result), m.job_id);
  receiver_.run_due_sweep();
}

void Sender::send_loopback_message() {
  const auto number = read_setting(config_.initstrings, "sim_number", sim_number_max);
  if (!number || number->find_first_of("0123456789") == std::string::npos) return;
  if (charset_.modem_charset() != CharsetRow::pccp437) charset_.switch_for_loopback();
  send_text(*number, std::string(loopback_text), 0, CharsetState::job);
  if (charset_.modem_charset() == CharsetRow::gsm || charset_.modem_charset() == CharsetRow::hex)
    charset_.restore_default();
  charset_.set_state(CharsetState::default_set);
}

}  // namespace mdmrelay
