#include "mdmrelay/daemon/receiver.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon/files.h"
#include "mdmrelay/wire/builders.h"
#include "mdmrelay/wire/charset.h"
#include "mdmrelay/wire/messages.h"
#include "mdmrelay/wire/text.h"

#include <algorithm>
#include <vector>

namespace mdmrelay {

std::optional<char> Receiver::mung_character(const char* key) const {
  const auto value = read_setting(config_.mung, key, settings_value_max);
  if (!value) return std::nullopt;
  const char c = static_cast<char>(static_cast<unsigned char>(read_prefixed_integer(*value) & 0xFF));
  // "+" stays itself; a zero byte would end the text.
  if (c == '+' || c == '\0') return std::nullopt;
  return c;
}

void Receiver::report_received(const ReceivedSms& sms, bool stored) {
  std::string text = sms.text;
  if (sms.coding < 2 && charset_.modem_charset() == CharsetRow::hex && charset_.state() == CharsetState::default_set)
    text = decode_hex_text(text);
  if (!stored) {
    if (const auto c = mung_character("mung_incoming_sms_plus")) replace_all(text, '+', *c);
  }
  if (stored ? charset_.modem_charset() == CharsetRow::pccp437 : sms.coding == 0) text = pcc_to_iso(text);
  link_.write_smslog(sms.sender, SmsEvent::recv_from, text);
  link_.host().send_to_sms_server(build_smsg(config_.modem_index, sms.sender, sms.date, sms.time, text, sms.coding));
}

void Receiver::unreadable_message(std::string_view tag, std::string_view raw) {
  link_.write_smslog(tag, SmsEvent::failed_to, raw);
}

void Receiver::report_message(const MessageBlock& block) {
  const ReceivedSms sms = parse_message(block);
  switch (sms.result) {
    case ReceivedSms::Result::ok:
      report_received(sms, false);
      return;
    case ReceivedSms::Result::no_sca:
      link_.trace("mdmrelay", "read_new_sms", "no service centre address: resetting the modem");
      events_.reset_modem(default_reset_command);
      return;
    case ReceivedSms::Result::incomplete:
      unreadable_message("+CMT:", block.raw);
      return;
  }
}

void Receiver::report_stored_message(std::string_view reply) {
  // Only the first +CMGR: block is used: each outcome returns, so one reply gives at most one
  // report.
  for (const MessageBlock& block : find_messages(reply)) {
    if (block.tag != MessageTag::cmgr) continue;
    const ReceivedSms sms = parse_message(block);
    switch (sms.result) {
      case ReceivedSms::Result::ok:
        report_received(sms, true);
        return;
      case ReceivedSms::Result::no_sca:
        link_.trace("mdmrelay", "report_stored_message", "no service centre address: resetting the modem");
        events_.reset_modem(default_reset_command);
        return;
      case ReceivedSms::Result::incomplete:
        unreadable_message("+CMGR:", block.raw);
        return;
    }
  }
}

void Receiver::report_messages_in(std::string_view text, bool count) {
  for (const MessageBlock& block : find_messages(text)) {
    if (block.tag != MessageTag::cmt) continue;
    if (count) stats_.count_received();
    report_message(block);
  }
}

void Receiver::read_unsolicited_output() {
  link_.pause_before_reply(Delay::reply_settle);
  const auto r = link_.read_reply_now(general_reply_max, ReplyEnd::unsolicited);
  if (!r || r->empty()) return;
  const std::string& text = *r;
  // One RECV line for the text, whatever it holds.
  if (contains(text, "+CMT:")) report_messages_in(text, true);
  if (contains(outside_messages(text), "CSQ:")) {
    if (const auto v = parse_csq(text, "CSQ:")) stats_.set_sig_val(*v);
  }
  link_.write_livelog(text, Direction::recv);
  events_.sim_state_text(text);
}

void Receiver::wait_for_output(Delay wait) {
  if (link_.line().wait_readable(link_.times().duration(wait)) == ModemLine::Wait::ready) read_unsolicited_output();
}

void Receiver::read_stored_message(int index) {
  if (index < 0) return;
  Busy busy(state_, events_);
  const std::string read_cmd = format("%.*s=%d", static_cast<int>(read_command.size()), read_command.data(), index);
  const bool written = link_.write_at_command(read_cmd);
  link_.write_livelog(read_cmd, Direction::send);
  if (!written) return;
  link_.pause_before_reply(Delay::readmsg_settle);
  const std::string reply = link_.read_storage_reply(general_reply_max);
  // The "+CMT:" indications of the reply were handed on as it was read; a
  // "+CMGR:" inside one of their texts is no stored message.
  const auto blocks = find_messages(reply);
  const bool stored =
      std::any_of(blocks.begin(), blocks.end(), [](const MessageBlock& b) { return b.tag == MessageTag::cmgr; });
  if (!stored) {
    link_.write_livelog(reply, Direction::recv);
    link_.write_smslog(read_cmd, SmsEvent::failed_to, read_cmd + " failed");
    return;
  }
  busy.release(false);
  report_stored_message(reply);
  stats_.count_received();
  link_.write_livelog(reply, Direction::recv);
  const std::string delete_cmd =
      format("%.*s=%d", static_cast<int>(delete_command.size()), delete_command.data(), index);
  link_.write_at_command(delete_cmd);
  link_.write_livelog(delete_cmd, Direction::send);
  link_.write_livelog(link_.read_storage_reply(general_reply_max), Direction::recv);
}

void Receiver::sweep_unread_messages() {
  // A reset inside the sweep (a stored message without service centre)
  // would start the sweep again on the same message: the sweep under way
  // goes on instead.
  if (state_.sweeping) return;
  Busy busy(state_, events_);
  if (!state_.sim_ready) {
    flags_.unread_sweep_due = false;
    return;
  }
  state_.sweeping = true;
  link_.write_at_command(list_unread_command);
  link_.write_livelog(list_unread_command, Direction::send);
  link_.pause_before_reply(Delay::sweep_settle);
  // Chunks until the final result, at most five: the listing is what they
  // hold. Silence abandons the listing.
  std::string listing;
  bool abandoned = false;
  for (std::size_t chunk = 0; chunk < sweep_max_chunks; ++chunk) {
    const auto r = link_.read_reply_chunk(sweep_chunk_max);
    if (!r) {
      abandoned = true;
      break;
    }
    link_.write_livelog(*r, Direction::recv);
    listing += *r;
    // The listing's own result ends it, not an "OK" in one of its texts.
    const std::string results = outside_messages(listing);
    if (contains(results, "OK") || contains(results, "ERROR")) break;
  }
  if (!abandoned) {
    if (contains(listing, "+CMT:")) report_messages_in(listing, true);
    const std::vector<int> indexes = parse_cmgl(listing);
    for (int index : indexes) read_stored_message(index);
    if (!indexes.empty()) {
      link_.write_at_command(delete_all_command);
      link_.write_livelog(delete_all_command, Direction::send);
      link_.pause_before_reply(Delay::sweep_settle);
      link_.write_livelog(link_.read_storage_reply(delete_all_reply_max), Direction::recv);
    }
  }
  link_.send_command_until_ok(cnmi_command);
  busy.release(false);
  flags_.unread_sweep_due = false;
  state_.sweeping = false;
}

void Receiver::signal_strength_query() {
  const std::string& query = state_.query_command;
  // What the modem said before the query is read, not discarded.
  if (link_.line().wait_readable(std::chrono::microseconds(0)) == ModemLine::Wait::ready) read_unsolicited_output();
  const bool written = link_.write_at_command(query);
  link_.write_livelog(query, Direction::send);
  if (!written) return;
  link_.pause_before_reply(Delay::reply_settle);
  const auto reply = link_.read_reply_now(general_reply_max, ReplyEnd::final_result);
  if (!reply || reply->empty()) return;
  link_.write_livelog(*reply, Direction::recv);
  const std::size_t plus = query.find('+');
  if (plus != std::string::npos) {
    if (const auto v = parse_csq(*reply, std::string_view(query).substr(plus))) stats_.set_sig_val(*v);
  }
  report_messages_in(*reply, false);
  events_.sim_state_text(*reply);
}

void Receiver::run_due_sweep() {
  if (!flags_.unread_sweep_due.load()) return;
  sweep_unread_messages();
  // A sweep that finds another under way returns without touching the flag, so it is cleared here
  // for that case too.
  flags_.unread_sweep_due = false;
}

}  // namespace mdmrelay
