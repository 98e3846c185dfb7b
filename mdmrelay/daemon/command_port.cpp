#include "mdmrelay/daemon/command_port.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/wire/records.h"
#include "mdmrelay/wire/text.h"

namespace mdmrelay {

namespace {

bool has_line_break_or_control(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

void CommandPort::take_datagram(const Datagram& datagram) {
  Host& host = link_.host();
  if (datagram.too_long) {
    host.warn(format("refused a command datagram longer than %zu bytes", datagram_max));
    return;
  }
  // A datagram with no text before its first NUL says nothing.
  if (up_to_nul(datagram.bytes).empty()) return;
  const Command command = classify_command(datagram.bytes);
  switch (command.kind) {
    case Command::Kind::ignored:
      host.warn("ignored a command datagram without its arguments");
      return;
    case Command::Kind::sig_strength_cmd:
      // The command is written to the modem as one line.
      if (command.argument.size() > query_command_max || has_line_break_or_control(command.argument)) {
        host.warn("refused a signal-strength command longer than 49 characters or holding control characters");
        return;
      }
      state_.query_command = command.argument;
      return;
    case Command::Kind::reset_modem:
      setup_.reset_modem(default_reset_command);
      return;
    case Command::Kind::set_international_num_dial: {
      const int digits = read_int(command.argument);
      if (digits < 0) {
        host.warn("refused a negative international dialing limit");
        return;
      }
      state_.max_digits = digits;
      return;
    }
    case Command::Kind::set_sms_timer:
      state_.http.timeout = read_int(command.argument);
      return;
    case Command::Kind::set_sms_status: {
      host.complain("Status Entered\r\n");
      const bool on = command.argument != "disable";
      if (on == state_.http.status_on) return;
      state_.http.status_on = on;
      if (!on) host.complain("Status exit\r\n");
      return;
    }
    case Command::Kind::direct_message:
      take_direct_message(command.argument);
      return;
    case Command::Kind::job_path:
      jobs_.accept_job(command.argument);
      return;
  }
}

void CommandPort::take_direct_message(std::string_view arguments) {
  const DirectMessage m = parse_direct_message(arguments);
  switch (m.status) {
    case DirectMessage::Status::ok:
      sender_.send_direct_message(m);
      return;
    case DirectMessage::Status::incomplete:
      link_.host().warn("ignored a direct message with fewer than four fields");
      return;
    case DirectMessage::Status::number_too_long:
      // The number is cut to number_max characters for the log entry only.
      link_.write_smslog(m.number.substr(0, number_max), SmsEvent::failed_to,
                         "Destination number longer than 50 characters, message cannot be sent.");
      // The failure is reported under the message's own job id, which an incomplete message is not
      // relied on to have.
      ld_.job_result(0, m.job_id);
      return;
    case DirectMessage::Status::bad_encoding:
      link_.write_smslog(m.number, SmsEvent::failed_to, "Unknown encoding, message cannot be sent.");
      ld_.job_result(0, m.job_id);
      return;
  }
}

}  // namespace mdmrelay
