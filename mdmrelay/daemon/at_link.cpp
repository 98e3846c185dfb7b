#include "mdmrelay/daemon/at_link.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/wire/builders.h"
#include "mdmrelay/wire/messages.h"
#include "mdmrelay/wire/text.h"

#include <algorithm>
#include <cerrno>

namespace mdmrelay {

namespace {

std::string_view direction_text(Direction d) { return d == Direction::send ? "SEND" : "RECV"; }

struct SmsEventNames {
  std::string_view log_name;
  std::string_view event;
};

SmsEventNames names_of(SmsEvent e) {
  switch (e) {
    case SmsEvent::sent_to:
      return {"sentlog", "SENT TO"};
    case SmsEvent::recv_from:
      return {"recvlog", "RECV FROM"};
    case SmsEvent::failed_to:
      return {"faillog", "FAILED TO"};
  }
  return {"faillog", "FAILED TO"};
}

}  // namespace

AtLink::AtLink(const TimeTable& times, ModemLine& line, Host& host, DaemonState& state, ModemEvents& events)
    : times_(times), line_(line), host_(host), state_(state), events_(events) {}

void AtLink::trace(const char* source, const char* function, std::string_view what) {
  host_.trace(format("debug: %s: %s: %.*s", source, function, static_cast<int>(what.size()), what.data()));
}

void AtLink::write_livelog(std::string_view text, Direction direction) {
  host_.log_info(livelog_line(direction_text(direction), text));
}

void AtLink::write_smslog(std::string_view number, SmsEvent event, std::string_view text) {
  if (event == SmsEvent::recv_from) text = cut_at_ok(text);
  const SmsEventNames n = names_of(event);
  host_.log_info(smslog_line(n.log_name, n.event, number, text));
}

// Drops whatever is left of an earlier pause, so that the next pause counts from this write.
void AtLink::mark_exchange() {
  if (complete()) read_moment_ = host_.now();
}

bool AtLink::write_at_command(std::string_view command) {
  // A line end, Ctrl-Z or ESC inside a command would end it and start
  // another (or a text entry): such a command is not written.
  if (command.find_first_of(command_breakers) != std::string_view::npos) {
    host_.warn(format("mdmrelay: a command holding a line end, Ctrl-Z or ESC is not sent: %.*s",
                      static_cast<int>(command.size()), command.data()));
    return false;
  }
  const bool text_written = line_.write(command);
  // Both results are taken before they are combined, so the line end goes out even when the
  // command's own write failed.
  const bool end_written = line_.write("\r\n");
  mark_exchange();
  return text_written && end_written;
}

bool AtLink::write_text(std::string_view bytes) {
  const bool written = line_.write(bytes);
  mark_exchange();
  return written;
}

void AtLink::pause_before_reply(Delay settle) {
  if (!complete()) {
    host_.sleep(times_.duration(settle));
    return;
  }
  // Pauses add up as sleeps would: at moment 0, pauses of 200 ms and 100 ms put the read moment at
  // 300 ms. A moment already past counts as now.
  read_moment_ = std::max(read_moment_, host_.now()) + times_.duration(settle);
}

ModemLine::Wait AtLink::wait_for_reply_start(Delay timeout) {
  if (!complete()) return line_.wait_readable(times_.duration(timeout));
  // The timed exchange starts this wait once its pause is over.
  const auto now = host_.now();
  // The timeout starts where the pause ends: with 1 s of pause left and a timeout of 30 s, the
  // wait may last 31 s. It still returns as soon as input is there.
  const auto deadline = std::max(read_moment_, now) + times_.duration(timeout);
  return line_.wait_readable(deadline - now);
}

ModemLine::Wait AtLink::wait_for_output_by_read_moment() {
  const auto now = host_.now();
  // A zero wait only polls. It also keeps the subtraction below from going negative once the
  // moment has passed.
  if (!complete() || read_moment_ <= now) return line_.wait_readable(std::chrono::microseconds(0));
  return line_.wait_readable(read_moment_ - now);
}

std::optional<std::string> AtLink::read_line_now(std::size_t max) {
  auto r = line_.read(max);
  if (r) r->resize(up_to_nul(*r).size());
  return r;
}

std::optional<std::string> AtLink::read_reply_now(std::size_t max, ReplyEnd end) {
  if (!complete()) {
    auto r = read_line_now(max);
    if (r) read_rest_of_messages(*r);
    return r;
  }
  auto r = read_until(read_moment_, max, end);
  if (r) read_rest_of_messages(*r);
  // A whole reply may come before the read moment; the unused rest of the pause must not be added
  // to the next one.
  read_moment_ = host_.now();
  return r;
}

// Silence, an error, an empty read, a NUL or the size limit ends the loop, and the text keeps what
// it had gathered so far.
void AtLink::read_rest_of_messages(std::string& text) {
  while (text.size() < message_read_max && ends_inside_message(text)) {
    if (line_.wait_readable(times_.duration(Delay::reply_settle)) != ModemLine::Wait::ready) return;
    auto more = line_.read(std::min(general_reply_max, message_read_max - text.size()));
    if (!more || more->empty()) return;
    const std::string_view piece = up_to_nul(*more);
    text.append(piece);
    if (piece.size() < more->size()) return;  // a NUL ends the text
  }
}

std::optional<std::string> AtLink::read_until(std::chrono::microseconds deadline, std::size_t max, ReplyEnd end) {
  std::string got;
  bool read_any = false;
  bool after_ready = false;
  while (got.size() < max) {
    auto piece = line_.read(max - got.size());
    if (!piece) {
      if (!read_any) return std::nullopt;
      break;
    }
    read_any = true;
    const std::string_view text = up_to_nul(*piece);
    got.append(text);
    if (text.size() < piece->size()) break;  // a NUL ends the text
    // A line that says it has input and gives none (a hang-up) ends the read.
    if (piece->empty() && after_ready) break;
    const bool whole = reply_complete(got, end);
    if (whole && end != ReplyEnd::unsolicited) break;
    const auto now = host_.now();
    if (now >= deadline) break;
    auto wait = deadline - now;
    // Unsolicited output has no end of its own: whole lines followed by a
    // quiet gap end it.
    if (whole) wait = std::min(wait, times_.duration(Delay::quiet_gap));
    const ModemLine::Wait w = line_.wait_readable(wait);
    if (w != ModemLine::Wait::ready) break;
    after_ready = true;
  }
  return got;
}

std::optional<std::string> AtLink::read_reply_chunk(std::size_t max) {
  if (max == 0) return std::nullopt;
  for (;;) {
    const ModemLine::Wait w = wait_for_reply_start(Delay::reply_timeout);
    if (w != ModemLine::Wait::ready) {
      host_.complain(format("select() - errno - %d\n", w == ModemLine::Wait::timeout ? 0 : errno));
      return std::nullopt;
    }
    pause_before_reply(Delay::reply_settle);
    auto r = read_reply_now(max, ReplyEnd::final_result);
    if (!r) return std::nullopt;
    if (r->empty()) continue;
    return r;
  }
}

std::string AtLink::read_storage_reply(std::size_t max) {
  std::string text;
  for (;;) {
    const ModemLine::Wait w = wait_for_reply_start(Delay::reply_timeout);
    if (w == ModemLine::Wait::timeout) return "TIMED OUT";
    if (w == ModemLine::Wait::error) {
      host_.complain(format("select() - errno - %d\n", errno));
      return "";
    }
    pause_before_reply(Delay::reply_settle);
    auto r = read_reply_now(std::max<std::size_t>(max, 1), ReplyEnd::final_result);
    if (!r) return "";
    if (r->empty()) {
      host_.complain(format("read(0) - c - %d - errno - %d\n", 0, errno));
      continue;
    }
    text = std::move(*r);
    break;
  }
  if (contains(text, "+CMT:")) events_.received_indications(text, true);
  events_.sim_state_text(text);
  return text;
}

// Only the first call acts, so the destructor does nothing after an explicit release. The flag is
// cleared before the sweep, so that a Busy taken during the sweep can own it. A scope that found
// the flag set leaves it to the outer one.
void Busy::release(bool run_due_sweep) {
  if (released_) return;
  released_ = true;
  if (!owner_) return;
  state_.modem_busy = false;
  if (run_due_sweep) events_.run_due_sweep();
}

void AtLink::send_command_until_ok(std::string_view command) {
  Busy busy(state_, events_);
  int failures = 0;
  constexpr int attempts = 3;
  for (;;) {
    const bool written = write_at_command(command);
    write_livelog(command, Direction::send);
    if (!written) {
      if (++failures >= attempts) {
        busy.release(false);
        return;
      }
      continue;
    }
    pause_before_reply(Delay::reply_settle);
    const auto reply = read_reply_now(command_reply_max, ReplyEnd::final_result);
    if (!reply || reply->empty()) {
      if (++failures >= attempts) {
        busy.release(true);
        return;
      }
      continue;
    }
    const bool has_cmt = contains(*reply, "+CMT:");
    if (!has_cmt) write_livelog(*reply, Direction::recv);
    events_.sim_state_text(*reply);
    if (has_cmt) {
      events_.received_indications(*reply, true);
      write_livelog(*reply, Direction::recv);
    }
    if (contains(outside_messages(*reply), "OK")) {
      busy.release(true);
      return;
    }
    if (++failures >= attempts) {
      busy.release(true);
      return;
    }
  }
}

ReplyCode AtLink::check_send_reply(std::string_view reply) {
  events_.sim_state_text(reply);
  return send_reply_code(reply);
}

}  // namespace mdmrelay
