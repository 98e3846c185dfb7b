// Sending one text to one number (AT+CMGS with up to three attempts), the
// destination number check and the switching of the modem's character set.
#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon.h"
#include "mdmrelay/text.h"
#include "mdmrelay/utilities/charset.h"

namespace mdmrelay {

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
  c.refused = max_digits != 0 && c.digits > max_digits;
  return c;
}

bool Daemon::needs_switch(int encoding, bool spec_rule) const {
  return spec_rule || holds_row_ != encoding_row(encoding);
}

void Daemon::switch_charset(int encoding, int state) {
  const std::size_t row = static_cast<std::size_t>(encoding_row(encoding));
  issue_command_to_modem(parameters_commands[row]);
  issue_command_to_modem(charset_commands[row]);
  holds_row_ = static_cast<int>(row);
  charset_state_ = state;
}

void Daemon::restore_default_charset() {
  switch_charset(modem_charset_, 0);
  current_encoding_ = modem_charset_;
}

// 1 a reply was read into reply, 0 the modem stayed silent, -1 the port failed.
int Daemon::wait_for_reply(std::string& reply) {
  for (;;) {
    const ModemLine::Wait w = line_.wait_readable(times_.duration(Delay::send_timeout));
    if (w == ModemLine::Wait::error) return -1;
    if (w == ModemLine::Wait::timeout) return 0;
    host_.sleep(times_.duration(Delay::reply_settle));
    auto r = read_line_now(general_reply_max);
    if (!r) return -1;
    if (r->empty()) continue;
    reply = std::move(*r);
    return 1;
  }
}

int Daemon::sendsms(std::string number, std::string text, int encoding, int switch_state) {
  const CheckedNumber checked = check_number(number, max_digits_);
  number = checked.number;
  if (checked.refused) {
    write_smslog(number, "FAILED TO", "faillog", international_refusal);
    return 0;
  }
  if (checked.digits == 0) return 0;
  if (const auto c = mung_character("mung_outgoing_sms_plus")) replace_all(text, '+', *c);
  replace_all(text, '\r', '\n');

  const std::string command =
      format("%.*s=%s", static_cast<int>(send_command.size()), send_command.data(), number.c_str());
  Busy busy(*this);
  int failures = 0;
  std::string reply;
  // A silent modem is reset; the next attempt waits for what it says first.
  // A prompt that comes too late leaves the modem waiting for text: that
  // entry is ended first, so the reset command is not sent as a message.
  auto after_silence = [&] {
    end_text_entry();
    resetmodem(default_reset_command);
    ++failures;
    wait_for_any_CMT(Delay::cmt_wait);
  };
  for (;;) {
    if (failures >= 3) {
      resetmodem(default_reset_command);
      return 0;
    }
    if (!sim_ready_) return -1;
    // A reset in an earlier attempt put the modem back into its default set.
    if (holds_row_ != encoding_row(encoding))
      switch_charset(encoding, encoding_row(encoding) == modem_charset_ ? 0 : switch_state);
    if (!write_at_command(command)) return 0;
    write_livelog(command, "SEND");
    host_.sleep(times_.duration(Delay::reply_settle));
    int got = wait_for_reply(reply);
    if (got < 0) return 0;
    if (got == 0) {
      after_silence();
      continue;
    }
    write_livelog(reply, "RECV");
    handle_wind_indication(reply);
    if (!sim_ready_) return -1;
    if (!has_prompt(reply)) {
      if (++failures >= 3) {
        write_smslog(number, "FAILED TO", "faillog", text);
        resetmodem(default_reset_command);
        return 0;
      }
      reply.clear();
      wait_for_any_CMT(Delay::cmt_wait);
      continue;
    }
    std::string payload = encoding == 0 ? iso_to_pcc(text) : text;
    payload.push_back(ctrl_z);
    if (!line_.write(payload)) return 0;
    write_livelog(text, "SEND");
    host_.sleep(times_.duration(Delay::reply_settle));
    got = wait_for_reply(reply);
    if (got < 0) return 0;
    if (got == 0) {
      after_silence();
      continue;
    }
    if (const auto index = parse_cmti(reply)) readmsg(*index);
    const std::size_t cmt = reply.find("+CMT:");
    if (cmt != std::string::npos) read_new_sms_buffer(std::string_view(reply).substr(cmt), true);
    write_livelog(reply, "RECV");
    if (check_response(reply) == 1) {
      stats_.count_sent();
      write_smslog(number, "SENT TO", "sentlog", text);
      return 1;
    }
    if (++failures >= 3) {
      write_smslog(number, "FAILED TO", "faillog", text);
      resetmodem(default_reset_command);
      return 0;
    }
    if (!sim_ready_) return -1;
    reply.clear();
    wait_for_any_CMT(Delay::cmt_wait);
  }
}

}  // namespace mdmrelay
