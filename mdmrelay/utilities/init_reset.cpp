// Bringing the modem into the daemon's working state: the init table, the
// operator's init strings, the reset, and the SIM state it announces.
#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon.h"
#include "mdmrelay/files.h"
#include "mdmrelay/text.h"

namespace mdmrelay {

// The three tests are independent and run in this order, so a text that holds both a removal and a
// ready indication leaves sim_ready_ true. While it is false, sendsms gives up with -1.
void Daemon::handle_wind_indication(std::string_view text) {
  const WindIndications w = parse_wind(text);
  if (w.sim_removed) {
    host_.set_status_byte('0');
    stats_.set_sim_status(status_no_sim);
    sim_ready_ = false;
  }
  if (w.sim_inactive) {
    host_.set_status_byte('0');
    stats_.set_sim_status(status_inactive);
    sim_ready_ = false;
  }
  if (w.ready) {
    host_.set_status_byte('1');
    stats_.set_sim_status(status_enabled);
    sim_ready_ = true;
    report_free_once(true);
  }
}

int Daemon::init_modem() {
  // The count runs over the whole table, not per command: one failure at the first command and two
  // at the second already return -1.
  int failures = 0;
  for (std::size_t i = 0; i < init_table.size();) {
    // Nine silent looks at 20 seconds take 180 seconds at scale 1, after which the command is sent
    // anyway. A retry of this command looks again, because i has not moved.
    if (i == 1) {
      // The modem announces that it is ready with "+WIND: 4".
      for (int look = 0; look < ind_looks; ++look) {
        const auto seen = read_line_now(ind_look_max);
        if (seen && !seen->empty()) {
          handle_wind_indication(*seen);
          if (parse_wind(*seen).ready) break;
        }
        host_.sleep(times_.duration(Delay::ind_look_interval));
      }
    }
    const std::string_view command = init_table[i];
    bool failed = true;
    const bool written = write_at_command(command);
    write_livelog(command, "SEND");
    if (written) {
      host_.sleep(times_.duration(Delay::init_reply));
      const auto reply = read_line_now(general_reply_max);
      if (reply && !reply->empty()) {
        write_livelog(*reply, "RECV");
        handle_wind_indication(*reply);
        if (contains(*reply, "OK")) failed = false;
      }
    }
    if (!failed) {
      ++i;
      continue;
    }
    if (++failures >= 3) return -1;
    host_.sleep(times_.duration(Delay::init_retry));
  }
  return 1;
}

void Daemon::apply_init_strings() {
  const auto content = read_settings(config_.initstrings);
  if (!content) return;
  for (std::string_view line : fgets_lines(*content, initstring_line_max)) {
    const auto init = parse_initstring_line(line);
    if (!init) continue;
    // When several lines name a character set, the last one holds.
    if (init->charset) modem_charset_ = *init->charset;
    write_at_command(init->command);
    write_livelog(init->command, "SEND");
    host_.sleep(times_.duration(Delay::initstring_reply));
    // A failed read counts as an empty reply. The reply isn't judged, so a refused string does not
    // stop the ones after it.
    const std::string reply = read_line_now(initstring_reply_max).value_or("");
    handle_wind_indication(reply);
    write_livelog(reply, "RECV");
  }
  // The state must be tested before it is cleared: current_encoding_ follows the new default only
  // if no switch was in force.
  if (charset_state_ == 0) current_encoding_ = modem_charset_;
  charset_state_ = 0;
}

// Repeats command, driver reset and init until init_modem succeeds, with no limit on the rounds,
// so the call may block for long.
void Daemon::resetmodem(std::string_view command) {
  // A failure met while resetting (a received SMS without service centre in
  // a reply, say) asks for the reset already under way.
  if (resetting_) return;
  resetting_ = true;
  Busy busy(*this);
  const std::string_view cmd = command.empty() ? default_reset_command : command;
  for (;;) {
    issue_command_to_modem(cmd);
    bool reset_ok = false;
    // A single modem is reset without an argument, four modems use the table entry for their
    // index, and any other count passes the index itself. The result is only logged; init_modem
    // decides whether the round worked.
    if (config_.modem_count == 1) {
      reset_ok = line_.driver_reset(reset_request_single, nullptr);
    } else if (config_.modem_count == 4) {
      if (config_.modem_index >= 0 && config_.modem_index < static_cast<int>(reset_argument_four.size()))
        reset_ok = line_.driver_reset(reset_request_multi, &reset_argument_four[static_cast<std::size_t>(config_.modem_index)]);
    } else {
      const int index = config_.modem_index;
      reset_ok = line_.driver_reset(reset_request_multi, &index);
    }
    write_livelog(reset_ok ? "Modem Reset successful" : "Modem Reset unsuccessful", "SEND");
    host_.sleep(times_.duration(Delay::reset_settle));
    if (init_modem() == 1) break;
  }
  host_.set_status_byte('1');
  // After the reset the modem holds its default set again.
  holds_row_ = modem_charset_;
  apply_init_strings();
  // The init strings may have changed modem_charset_, so the row is set a second time.
  holds_row_ = modem_charset_;
  // No sweep is started from here, because process_rec_unread follows. It runs after resetting_ is
  // cleared, so that a reset it asks for is not ignored.
  busy.release(false);
  resetting_ = false;
  process_rec_unread();
}

}  // namespace mdmrelay
