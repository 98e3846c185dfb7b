#include "mdmrelay/daemon/modem_setup.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon/files.h"
#include "mdmrelay/wire/messages.h"
#include "mdmrelay/wire/text.h"

namespace mdmrelay {

void ModemSetup::handle_wind_indication(std::string_view text) {
  const WindIndications w = parse_wind(text);
  Host& host = link_.host();
  if (w.sim_removed) {
    host.set_status_byte('0');
    stats_.set_sim_status(status_no_sim);
    state_.sim_ready = false;
  }
  if (w.sim_inactive) {
    host.set_status_byte('0');
    stats_.set_sim_status(status_inactive);
    state_.sim_ready = false;
  }
  if (w.ready) {
    host.set_status_byte('1');
    stats_.set_sim_status(status_enabled);
    state_.sim_ready = true;
    ld_.free_once(true);
  }
}

void ModemSetup::modem_text(std::string_view text) {
  // An SMS delivered once AT+CNMI is set (in the reply to an init string,
  // say) is reported, not only logged.
  if (contains(text, "+CMT:")) events_.received_indications(text, true);
  handle_wind_indication(text);
}

bool ModemSetup::ready_in(std::string& text) {
  link_.read_rest_of_messages(text);
  modem_text(text);
  return parse_wind(text).ready;
}

// The modem announces that it is ready with "+WIND: 4": up to nine looks,
// one every ind_look_interval.
void ModemSetup::look_for_ready() {
  if (link_.complete())
    look_for_ready_until_seen();
  else
    look_for_ready_at_intervals();
}

void ModemSetup::look_for_ready_at_intervals() {
  for (int look = 0; look < ind_looks; ++look) {
    const auto seen = link_.line().read(ind_look_max);
    std::string text = seen ? std::string(up_to_nul(*seen)) : std::string();
    if (!text.empty() && ready_in(text)) return;
    link_.host().sleep(link_.times().duration(Delay::ind_look_interval));
  }
}

void ModemSetup::look_for_ready_until_seen() {
  for (int look = 0; look < ind_looks; ++look)
    if (ready_within(link_.now() + link_.times().duration(Delay::ind_look_interval))) return;
}

bool ModemSetup::ready_within(std::chrono::microseconds look_end) {
  for (;;) {
    auto seen = link_.read_until(look_end, ind_look_max, ReplyEnd::unsolicited);
    const bool read_any = seen && !seen->empty();
    if (read_any && ready_in(*seen)) return true;
    if (link_.now() >= look_end) return false;
    // Nothing new before the look's end: wait for it.
    if (!read_any && link_.line().wait_readable(look_end - link_.now()) != ModemLine::Wait::ready) return false;
  }
}

InitResult ModemSetup::run_init_table() {
  int failures = 0;
  constexpr int attempts = 3;
  for (std::size_t i = 0; i < init_table.size();) {
    if (i == 1) look_for_ready();
    const std::string_view command = init_table[i];
    bool failed = true;
    const bool written = link_.write_at_command(command);
    link_.write_livelog(command, Direction::send);
    if (written) {
      link_.pause_before_reply(Delay::init_reply);
      const auto reply = link_.read_reply_now(general_reply_max, ReplyEnd::final_result);
      if (reply && !reply->empty()) {
        link_.write_livelog(*reply, Direction::recv);
        modem_text(*reply);
        if (contains(outside_messages(*reply), "OK")) failed = false;
      }
    }
    if (!failed) {
      ++i;
      continue;
    }
    if (++failures >= attempts) return InitResult::failed;
    link_.host().sleep(link_.times().duration(Delay::init_retry));
  }
  return InitResult::initialised;
}

void ModemSetup::apply_init_strings() {
  const auto content = read_settings(config_.initstrings);
  if (!content) return;
  for (std::string_view line : line_pieces(*content, initstring_line_max)) {
    const auto init = parse_initstring_line(line);
    if (!init) continue;
    if (init->charset) charset_.set_modem_charset(*init->charset);
    link_.write_at_command(init->command);
    link_.write_livelog(init->command, Direction::send);
    link_.pause_before_reply(Delay::initstring_reply);
    const std::string reply = link_.read_reply_now(initstring_reply_max, ReplyEnd::final_result).value_or("");
    modem_text(reply);
    link_.write_livelog(reply, Direction::recv);
  }
  charset_.after_init_strings();
}

bool ModemSetup::driver_reset() {
  ModemLine& line = link_.line();
  switch (config_.modem_count) {
    case 1:
      return line.driver_reset(reset_request_single, nullptr);
    case 4: {
      const int index = config_.modem_index;
      if (index < 0 || index >= static_cast<int>(reset_argument_four.size())) return false;
      return line.driver_reset(reset_request_multi, &reset_argument_four[static_cast<std::size_t>(index)]);
    }
    default: {
      const int index = config_.modem_index;
      return line.driver_reset(reset_request_multi, &index);
    }
  }
}

void ModemSetup::reset_modem(std::string_view command) {
  // A failure met while resetting (a received SMS without service centre in
  // a reply, say) asks for the reset already under way.
  if (state_.resetting) return;
  state_.resetting = true;
  Busy busy(state_, events_);
  const std::string_view cmd = command.empty() ? default_reset_command : command;
  for (;;) {
    link_.send_command_until_ok(cmd);
    const bool reset_ok = driver_reset();
    link_.write_livelog(reset_ok ? "Modem Reset successful" : "Modem Reset unsuccessful", Direction::send);
    link_.host().sleep(link_.times().duration(Delay::reset_settle));
    if (run_init_table() == InitResult::initialised) break;
  }
  link_.host().set_status_byte('1');
  charset_.modem_holds_default();
  apply_init_strings();
  charset_.modem_holds_default();
  busy.release(false);
  state_.resetting = false;
  events_.sweep_unread();
}

void ModemSetup::end_text_entry() {
  // ESC ends a text entry (to a modem in command mode it is a line of its
  // own, refused); the answer is read for what came with it (a received
  // SMS), not discarded. An answer left unread would be taken for the
  // reply to the reset command.
  link_.write_text(cancel_text_entry);
  link_.pause_before_reply(Delay::reply_settle);
  if (link_.wait_for_output_by_read_moment() != ModemLine::Wait::ready) return;
  const auto reply = link_.read_reply_now(general_reply_max, ReplyEnd::final_result);
  if (!reply || reply->empty()) return;
  modem_text(*reply);
}

}  // namespace mdmrelay
