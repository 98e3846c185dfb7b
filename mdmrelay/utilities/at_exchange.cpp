// The AT exchange: writing commands, reading replies with their time-outs,
// a command with retries, reply classification and the exchange log lines.
#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon.h"
#include "mdmrelay/text.h"

#include <cerrno>

namespace mdmrelay {

void Daemon::trace(const char* source, const char* function, std::string_view what) {
  host_.trace(format("debug: %s: %s: %.*s", source, function, static_cast<int>(what.size()), what.data()));
}

void Daemon::write_livelog(std::string_view text, std::string_view direction) {
  host_.log_info(livelog_line(direction, text));
}

void Daemon::write_smslog(std::string_view number, std::string_view event, std::string_view log_name,
                          std::string_view text) {
  if (event == "RECV FROM") text = cut_at_ok(text);
  host_.log_info(smslog_line(log_name, event, number, text));
}

// The line end is sent even when the command text failed, and the result is true only when both
// writes succeeded.
bool Daemon::write_at_command(std::string_view command) {
  const bool text_written = line_.write(command);
  const bool end_written = line_.write("\r\n");
  return text_written && end_written;
}

// Takes what the port holds at this moment, which may be nothing or part of a reply; a caller that
// wants a whole reply has to wait before calling.
std::optional<std::string> Daemon::read_line_now(std::size_t max) {
  auto r = line_.read(max);
  // Replies are texts: whatever follows a NUL byte is not part of them.
  if (r) r->resize(up_to_nul(*r).size());
  return r;
}

std::optional<std::string> Daemon::read_atcmd_response(std::size_t buffer_size) {
  // One byte of the size is kept back, so a size below 2 would leave nothing to read.
  if (buffer_size < 2) return std::nullopt;
  for (;;) {
    const ModemLine::Wait w = line_.wait_readable(times_.duration(Delay::reply_timeout));
    if (w != ModemLine::Wait::ready) {
      host_.complain(format("select() - errno - %d\n", w == ModemLine::Wait::timeout ? 0 : errno));
      return std::nullopt;
    }
    host_.sleep(times_.duration(Delay::reply_settle));
    auto r = read_line_now(buffer_size - 1);
    if (!r) return std::nullopt;
    // An empty read goes back to waiting with a fresh reply_timeout, so that delay limits each
    // silence and not the whole call.
    if (r->empty()) continue;
    return r;
  }
}

// Silence gives the text "TIMED OUT" and a failed port gives an empty string, so a caller can tell
// them apart. A +CMT: message in the reply is processed here, yet the returned text still contains
// it.
std::string Daemon::read_from_ttyfd(std::size_t buffer_size) {
  std::string text;
  for (;;) {
    const ModemLine::Wait w = line_.wait_readable(times_.duration(Delay::reply_timeout));
    if (w == ModemLine::Wait::timeout) return "TIMED OUT";
    if (w == ModemLine::Wait::error) {
      host_.complain(format("select() - errno - %d\n", errno));
      return "";
    }
    host_.sleep(times_.duration(Delay::reply_settle));
    auto r = read_line_now(buffer_size > 1 ? buffer_size - 1 : 1);
    if (!r) return "";
    if (r->empty()) {
      host_.complain(format("read(0) - c - %d - errno - %d\n", 0, errno));
      continue;
    }
    text = std::move(*r);
    break;
  }
  const std::size_t cmt = text.find("+CMT:");
  if (cmt != std::string::npos) read_new_sms_buffer(std::string_view(text).substr(cmt), true);
  handle_wind_indication(text);
  return text;
}

// Takes effect once; later calls return at the first test. modem_busy_ is cleared before the sweep
// starts, so the sweep doesn't find the modem marked busy by this object.
void Daemon::Busy::release(bool run_due_sweep) {
  if (released_) return;
  released_ = true;
  if (!owner_) return;
  d_.modem_busy_ = false;
  if (run_due_sweep && d_.flags_.unread_sweep_due.load()) d_.run_due_sweep();
}

// Failed writes, silence and replies without "OK" share one count, and the third failure gives up.
// Nothing is returned, so callers go on without knowing the outcome.
void Daemon::issue_command_to_modem(std::string_view command) {
  Busy busy(*this);
  int failures = 0;
  for (;;) {
    const bool written = write_at_command(command);
    write_livelog(command, "SEND");
    if (!written) {
      if (++failures >= 3) {
        // No sweep is started here, since the port has just refused three commands or a mix of
        // failures ended in a refused one.
        busy.release(false);
        return;
      }
      continue;
    }
    host_.sleep(times_.duration(Delay::reply_settle));
    const auto reply = read_line_now(issue_reply_max);
    if (!reply || reply->empty()) {
      if (++failures >= 3) {
        busy.release(true);
        return;
      }
      continue;
    }
    const bool has_cmt = contains(*reply, "+CMT:");
    if (!has_cmt) write_livelog(*reply, "RECV");
    handle_wind_indication(*reply);
    if (has_cmt) {
      read_new_sms_buffer(std::string_view(*reply).substr(reply->find("+CMT:")), true);
      write_livelog(*reply, "RECV");
    }
    // A reply that holds only an incoming SMS counts as a failure too, and the command is sent
    // again.
    if (contains(*reply, "OK")) {
      busy.release(true);
      return;
    }
    if (++failures >= 3) {
      busy.release(true);
      return;
    }
  }
}

// The indications are handled first, so sim_ready_ is current when sendsms tests it after a
// refused message. The qualified name calls the free function; without it this method would call
// itself.
int Daemon::check_response(std::string_view reply) {
  handle_wind_indication(reply);
  return mdmrelay::check_response(reply);
}

}  // namespace mdmrelay
