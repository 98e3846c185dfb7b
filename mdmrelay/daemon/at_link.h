// The AT link: writing commands and texts to the modem, reading its replies
// with their bounds in either exchange, a command with retries, reply
// classification and the live-log and SMS event lines.
//
// A read site says what it waits for as the timed exchange does it:
//   pause_before_reply(settle)      sleep before reading
//   wait_for_reply_start(timeout)   wait until the modem says something
//   read_reply_now(max, end)        read what is there
// In the complete exchange the pause is not slept: it is remembered as the
// moment the timed exchange would read, and read_reply_now reads until the
// reply is whole (see wire/reply_end.h) or that moment has come, whichever
// is first. What it has then is what the timed read would have had.
#pragma once

#include "mdmrelay/daemon/exchange.h"
#include "mdmrelay/daemon/ports.h"
#include "mdmrelay/daemon/state.h"
#include "mdmrelay/timing.h"
#include "mdmrelay/wire/replies.h"
#include "mdmrelay/wire/reply_end.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace mdmrelay {

enum class Direction { send, recv };  // "SEND", "RECV" in the live log

// The SMS events of the system log, each under its log name.
enum class SmsEvent {
  sent_to,    // "sentlog: [SENT TO]"
  recv_from,  // "recvlog: [RECV FROM]", the text cut at its first "\r\nOK"
  failed_to,  // "faillog: [FAILED TO]"
};

class AtLink {
 public:
  AtLink(const TimeTable& times, ModemLine& line, Host& host, DaemonState& state, ModemEvents& events);

  void set_exchange(Exchange e) { exchange_ = e; }
  Exchange exchange() const { return exchange_; }
  bool complete() const { return exchange_ == Exchange::complete; }

  // The command and CR LF, as two writes; false when either failed. A
  // command holding CR, LF, Ctrl-Z or ESC is refused (warning, nothing
  // written).
  bool write_at_command(std::string_view command);
  // Bytes as they stand (a message text, the end of a text entry).
  bool write_text(std::string_view bytes);

  void pause_before_reply(Delay settle);
  ModemLine::Wait wait_for_reply_start(Delay timeout);
  // Whether the modem has said something by the moment the timed exchange
  // reads after its pause: at once in the timed exchange (the pause was
  // slept), up to that moment in the complete one.
  ModemLine::Wait wait_for_output_by_read_moment();
  // Replies are texts: whatever follows a NUL byte is dropped. Nothing on a
  // read error. A read that ends inside a message ("+CMT:" and its text) is
  // read on until the message is whole (each further piece waited for up to
  // the reply settle, at most message_read_max bytes in all).
  std::optional<std::string> read_reply_now(std::size_t max, ReplyEnd end);
  // A text read that ends inside a received message: read on until the
  // message is whole (each piece waited for up to the reply settle).
  void read_rest_of_messages(std::string& text);
  // Complete exchange: reads until the reply is whole or the deadline.
  std::optional<std::string> read_until(std::chrono::microseconds deadline, std::size_t max, ReplyEnd end);

  // One reply chunk: waits up to 30 s (a signal restarts the wait), settles,
  // reads at most max bytes. Nothing on silence or an error, or when max
  // is 0.
  std::optional<std::string> read_reply_chunk(std::size_t max);
  // A reply after AT+CMGR or AT+CMGD, at most max bytes (at least one):
  // "TIMED OUT" after 30 s of silence, "" after an error. A "+CMT:" in it
  // is handed on; its SIM indications are seen.
  std::string read_storage_reply(std::size_t max);
  // One command, up to three attempts until a reply holds "OK"; the caller
  // does not learn the outcome. Releases a modem_busy it took and then runs
  // a due sweep (not after three failed writes).
  void send_command_until_ok(std::string_view command);
  // The reply to a text: its SIM indications are seen, then it is
  // classified (its own "+CMGS:" and OK, wire/replies.h).
  ReplyCode check_send_reply(std::string_view reply);

  void write_livelog(std::string_view text, Direction direction);
  void write_smslog(std::string_view number, SmsEvent event, std::string_view text);
  void trace(const char* source, const char* function, std::string_view what);

  ModemLine& line() { return line_; }
  Host& host() { return host_; }
  const TimeTable& times() const { return times_; }
  std::chrono::microseconds now() { return host_.now(); }

 private:
  std::optional<std::string> read_line_now(std::size_t max);
  void mark_exchange();

  const TimeTable& times_;
  ModemLine& line_;
  Host& host_;
  DaemonState& state_;
  ModemEvents& events_;
  Exchange exchange_ = Exchange::timed;
  // Complete exchange: the moment the timed exchange would read.
  std::chrono::microseconds read_moment_{0};
};

// modem_busy held for the life of a scope by its first taker.
class Busy {
 public:
  Busy(DaemonState& state, ModemEvents& events) : state_(state), events_(events), owner_(!state.modem_busy) {
    state_.modem_busy = true;
  }
  ~Busy() { release(); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
  bool owner() const { return owner_; }
  // Clears the flag if this scope set it; runs a due sweep when asked.
  void release(bool run_due_sweep = false);

 private:
  DaemonState& state_;
  ModemEvents& events_;
  bool owner_;
  bool released_ = false;
};

}  // namespace mdmrelay
