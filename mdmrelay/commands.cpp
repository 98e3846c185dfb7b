// The command channel: one datagram at a time, a job path, a direct
// message or a control command.
#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon.h"
#include "mdmrelay/text.h"

namespace mdmrelay {

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// control characters.
bool has_line_break_or_control(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

// Carries out one datagram: settings are stored in members, while a reset, a direct message or a
// job path is handed on at once. A refused setting leaves the former value in place.
void Daemon::put_in_send_queue(const Datagram& datagram) {
  if (datagram.too_long) {
    host_.warn(format("refused a command datagram longer than %zu bytes", datagram_max));
    return;
  }
  // A datagram with no text before its first NUL says nothing.
  if (up_to_nul(datagram.bytes).empty()) return;
  const Command command = classify_command(datagram.bytes);
  switch (command.kind) {
    case Command::Kind::ignored:
      host_.warn("ignored a command datagram without its arguments");
      return;
    // A CR inside the text would end the command early and make the rest a second one; exactly 49
    // characters still pass.
    case Command::Kind::sig_strength_cmd:
      // The command is written to the modem as one line.
      if (command.argument.size() > query_command_max || has_line_break_or_control(command.argument)) {
        host_.warn("refused a signal-strength command longer than 49 characters or holding control characters");
        return;
      }
      query_command_ = command.argument;
      return;
    case Command::Kind::reset_modem:
      resetmodem(default_reset_command);
      return;
    case Command::Kind::set_international_num_dial: {
      const int digits = read_int(command.argument);
      if (digits < 0) {
        host_.warn("refused a negative international dialing limit");
        return;
      }
      max_digits_ = digits;
      return;
    }
    case Command::Kind::set_sms_timer:
      http_.timeout = read_int(command.argument);
      return;
    case Command::Kind::set_sms_status: {
      host_.complain("Status Entered\r\n");
      // Only the exact word "disable" switches off; any other argument, "Disable" included,
      // switches on.
      const bool on = command.argument != "disable";
      if (on == http_.status_on) return;
      http_.status_on = on;
      if (!on) host_.complain("Status exit\r\n");
      return;
    }
    case Command::Kind::direct_message: {
      const DirectMessage m = parse_direct_message(command.argument);
      switch (m.status) {
        case DirectMessage::Status::ok:
          send_direct_message(m);
          return;
        case DirectMessage::Status::incomplete:
          host_.warn("ignored a direct message with fewer than four fields");
          return;
        // The log gets the first 50 characters of the number, and the job is reported with result
        // 0, as for an unknown encoding.
        case DirectMessage::Status::number_too_long:
          write_smslog(m.number.substr(0, number_max), "FAILED TO", "faillog",
                       "Destination number longer than 50 characters, message cannot be sent.");
          report_to_ld(ld_msg_modem(config_.modem_index, 0, m.job_id));
          return;
        case DirectMessage::Status::bad_encoding:
          write_smslog(m.number, "FAILED TO", "faillog", "Unknown encoding, message cannot be sent.");
          report_to_ld(ld_msg_modem(config_.modem_index, 0, m.job_id));
          return;
      }
      return;
    }
    case Command::Kind::job_path:
      accept_job(command.argument);
      return;
  }
}

// Sends the message part by part or puts it in pending_. The split is planned first, so a message
// of more than 255 parts is refused even while the SIM is not ready and takes no place in the
// queue.
void Daemon::send_direct_message(const DirectMessage& m) {
  last_job_id_ = m.job_id;
  current_encoding_ = m.encoding;
  Pending p;
  p.number = m.number;
  p.text = m.text;
  p.encoding = m.encoding;
  p.plan = plan_split(m.encoding, static_cast<std::size_t>(m.declared_length), m.text.size());
  p.job_id = m.job_id;
  if (p.plan.too_long) {
    write_smslog(m.number, "FAILED TO", "faillog", "Message needs more than 255 parts, message cannot be sent.");
    report_to_ld(ld_msg_modem(config_.modem_index, 0, m.job_id));
    return;
  }
  // Moves p away, so both callers return right after it. next_part goes along: when part 2 of 3
  // gives -1, the entry is queued with next_part 2. With 64 messages already waiting, this one is
  // refused and reported with result 0.
  auto hold = [&] {
    if (pending_.size() >= max_pending_messages) {
      write_smslog(m.number, "FAILED TO", "faillog", "Too many messages wait for the SIM, message cannot be sent.");
      report_to_ld(ld_msg_modem(config_.modem_index, 0, m.job_id));
      return;
    }
    pending_.push_back(std::move(p));
    if (charset_state_ == 2) charset_state_ = 3;
  };
  if (!sim_ready_) {
    hold();
    return;
  }
  const int row = encoding_row(m.encoding);
  int result = 0;
  for (; p.next_part <= p.plan.parts; ++p.next_part) {
    // Tested before each part, so a change of charset_state_ or modem_charset_ between two parts
    // is taken into account.
    if (needs_switch(m.encoding, charset_state_ == 0 && row != modem_charset_))
      switch_charset(m.encoding, row == modem_charset_ ? 0 : 2);
    result = sendsms(m.number, build_part(m.encoding, p.plan, p.next_part, m.text), m.encoding, 2);
    if (result == -1) {
      hold();
      return;
    }
  }
  // One report covers all parts; a message that was put on hold has returned before this point.
  report_to_ld(ld_msg_modem(config_.modem_index, result, m.job_id));
  // A due sweep waits until the last part is out, so this loop never starts one between two parts.
  if (flags_.unread_sweep_due.load()) run_due_sweep();
}

}  // namespace mdmrelay
