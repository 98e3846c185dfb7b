// Receiving SMS: direct "+CMT:" indications, the sweep of unread stored
// messages, and the report of each received SMS to the SMS server.
#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon.h"
#include "mdmrelay/files.h"
#include "mdmrelay/text.h"
#include "mdmrelay/utilities/charset.h"

namespace mdmrelay {

// Only the low byte of the configured integer is used: 256 gives 0 and so counts as no
// replacement.
std::optional<char> Daemon::mung_character(const char* key) const {
  const auto value = read_setting(config_.mung, key, settings_value_max);
  if (!value) return std::nullopt;
  const char c = static_cast<char>(static_cast<unsigned char>(read_c_integer(*value) & 0xFF));
  // "+" stays itself; a zero byte would end the text.
  if (c == '+' || c == '\0') return std::nullopt;
  return c;
}

// Brings the text into its final form, then gives the same text to the log and to the SMS server.
// The order matters: hex is decoded first, so that the later steps work on characters and not on
// digits.
void Daemon::report_received(const ReceivedSms& sms, bool stored) {
  std::string text = sms.text;
  if (sms.coding < 2 && modem_charset_ == 2 && charset_state_ == 0) text = decode_hex_text(text);
  if (!stored) {
    // Only direct indications have their plus signs replaced. This happens before the character
    // set conversion, so with coding 0 the replacement character is converted as well.
    if (const auto c = mung_character("mung_incoming_sms_plus")) replace_all(text, '+', *c);
  }
  // A stored message is converted according to the modem's character set, a direct one according
  // to the coding in its own header.
  if (stored ? modem_charset_ == 0 : sms.coding == 0) text = pcc_to_iso(text);
  write_smslog(sms.sender, "RECV FROM", "recvlog", text);
  host_.send_to_sms_server(build_smsg(config_.modem_index, sms.sender, sms.date, sms.time, text, sms.coding));
}

void Daemon::read_new_sms(std::string_view piece) {
  const ReceivedSms sms = parse_cmt(piece);
  switch (sms.result) {
    case ReceivedSms::Result::ok:
      report_received(sms, false);
      return;
    case ReceivedSms::Result::no_sca:
      trace("mdmrelay", "read_new_sms", "no service centre address: resetting the modem");
      // The piece is given up here; nothing of it reaches the log or the SMS server.
      resetmodem(default_reset_command);
      return;
    case ReceivedSms::Result::incomplete:
      trace("mdmrelay", "read_new_sms", "incomplete +CMT: header dropped");
      return;
  }
}

// The counterpart of read_new_sms for a stored message: the three outcomes are the same, but the
// text is reported as stored, which changes how it is converted.
void Daemon::sendback(std::string_view reply) {
  const ReceivedSms sms = parse_cmgr(reply);
  switch (sms.result) {
    case ReceivedSms::Result::ok:
      report_received(sms, true);
      return;
    case ReceivedSms::Result::no_sca:
      trace("mdmrelay", "sendback", "no service centre address: resetting the modem");
      resetmodem(default_reset_command);
      return;
    case ReceivedSms::Result::incomplete:
      trace("mdmrelay", "sendback", "incomplete +CMGR: header dropped");
      return;
  }
}

void Daemon::read_new_sms_buffer(std::string_view text, bool count) {
  for (std::string_view piece : split_cmt(text)) {
    // Counted before parsing, so a piece with an incomplete header counts too.
    if (count) stats_.count_received();
    read_new_sms(piece);
  }
}

void Daemon::receive_new_sms() {
  host_.sleep(times_.duration(Delay::reply_settle));
  const auto r = read_line_now(general_reply_max);
  if (!r || r->empty()) return;
  const std::string& text = *r;
  if (contains(text, "+CMT:")) {
    // Anything ahead of the first indication is cut off, so the splitting begins on a header. The
    // live log still gets the whole text.
    read_new_sms_buffer(std::string_view(text).substr(text.find("+CMT:")), true);
    write_livelog(text, "RECV");
  }
  if (contains(text, "CSQ:")) {
    if (const auto v = parse_csq(text, "CSQ:")) stats_.set_sig_val(*v);
  }
  write_livelog(text, "RECV");
  handle_wind_indication(text);
}

void Daemon::wait_for_any_CMT(Delay wait) {
  if (line_.wait_readable(times_.duration(wait)) == ModemLine::Wait::ready) receive_new_sms();
}

// Fetches one stored message, reports it and then deletes it from the modem. A reply without
// "+CMGR:" is logged as a failure and returns before the delete command.
void Daemon::readmsg(int index) {
  if (index < 0) return;
  Busy busy(*this);
  const std::string read_cmd = format("%.*s=%d", static_cast<int>(read_command.size()), read_command.data(), index);
  const bool written = write_at_command(read_cmd);
  // Logged before the result is checked, so a command that could not be written shows up in the
  // live log as well.
  write_livelog(read_cmd, "SEND");
  if (!written) return;
  host_.sleep(times_.duration(Delay::readmsg_settle));
  const std::string reply = read_from_ttyfd(general_reply_max + 1);
  const std::size_t at = reply.find("+CMGR:");
  if (at == std::string::npos) {
    write_livelog(reply, "RECV");
    write_smslog(read_cmd, "FAILED TO", "faillog", read_cmd + " failed");
    return;
  }
  busy.release(false);
  // The view points into reply, which has to stay unchanged until sendback returns. The delete
  // command comes afterwards, so the modem still holds the message while it is being reported.
  sendback(std::string_view(reply).substr(at));
  stats_.count_received();
  write_livelog(reply, "RECV");
  const std::string delete_cmd =
      format("%.*s=%d", static_cast<int>(delete_command.size()), delete_command.data(), index);
  write_at_command(delete_cmd);
  write_livelog(delete_cmd, "SEND");
  write_livelog(read_from_ttyfd(general_reply_max + 1), "RECV");
}

void Daemon::process_rec_unread() {
  // A reset inside the sweep (a stored message without service centre)
  // would start the sweep again on the same message: the sweep under way
  // goes on instead.
  if (sweeping_) return;
  Busy busy(*this);
  if (!sim_ready_) {
    // Without a usable SIM the request is dropped, not kept; the sweep has to be asked for again.
    flags_.unread_sweep_due = false;
    return;
  }
  sweeping_ = true;
  write_at_command(list_unread_command);
  write_livelog(list_unread_command, "SEND");
  host_.sleep(times_.duration(Delay::sweep_settle));
  // Chunks until the final result; five full chunks fill the buffer and
  // are used as far as they go. Silence abandons the listing.
  std::string listing;
  bool abandoned = false;
  for (std::size_t chunk = 0; chunk < sweep_max_chunks; ++chunk) {
    // An empty result means silence and abandons everything gathered so far, including chunks
    // already read.
    const auto r = read_atcmd_response(sweep_chunk_size);
    if (!r) {
      abandoned = true;
      break;
    }
    write_livelog(*r, "RECV");
    listing += *r;
    if (contains(*r, "OK") || contains(*r, "ERROR")) break;
  }
  if (!abandoned) {
    // A direct indication can arrive in the middle of the listing; it is picked out here, as the
    // listing parser is after stored indexes.
    const std::size_t cmt = listing.find("+CMT:");
    if (cmt != std::string::npos) read_new_sms_buffer(std::string_view(listing).substr(cmt), true);
    const std::vector<int> indexes = parse_cmgl(listing);
    // The indexes are collected before the first read, because readmsg has its own exchange with
    // the modem on the same line.
    for (int index : indexes) readmsg(index);
    // An empty listing sends no delete command.
    if (!indexes.empty()) {
      write_at_command(delete_all_command);
      write_livelog(delete_all_command, "SEND");
      host_.sleep(times_.duration(Delay::sweep_settle));
      write_livelog(read_from_ttyfd(delete_all_reply_size), "RECV");
    }
  }
  // Sent after an abandoned listing as well, so both ways through the sweep end with the same
  // command.
  issue_command_to_modem(cnmi_command);
  busy.release(false);
  flags_.unread_sweep_due = false;
  // Cleared last, so that a reset caused by any step above still finds the sweep under way.
  sweeping_ = false;
}

void Daemon::run_due_sweep() {
  process_rec_unread();
  // Needed for the early return of process_rec_unread: when a sweep is already running, that path
  // leaves the flag set.
  flags_.unread_sweep_due = false;
}

}  // namespace mdmrelay
