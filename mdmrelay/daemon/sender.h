// Sending: one text to one number (AT+CMGS with up to three attempts), the
// job queue's head served one number per pass, the pending messages once
// the SIM is back, direct messages, and the start-up loopback message.
#pragma once

#include "mdmrelay/daemon/at_link.h"
#include "mdmrelay/daemon/charset_switch.h"
#include "mdmrelay/daemon/config.h"
#include "mdmrelay/daemon/job_queue.h"
#include "mdmrelay/daemon/ld_reports.h"
#include "mdmrelay/daemon/modem_setup.h"
#include "mdmrelay/daemon/receiver.h"
#include "mdmrelay/daemon/statistics.h"
#include "mdmrelay/wire/records.h"

#include <optional>
#include <string>
#include <string_view>

namespace mdmrelay {

// The outcome of one text; the numbers are those the load distributor and
// the API results are told.
enum class SendResult { sim_not_ready = -1, failed = 0, sent = 1 };

// The destination number as the modem gets it: a leading "+" kept, every
// other character that is not a digit dropped.
struct CheckedNumber {
  std::string number;
  int digits = 0;
  bool refused = false;  // more digits than max_digits (when not 0)
};
CheckedNumber check_number(std::string_view number, int max_digits);

// What one attempt at a text came to.
enum class SendAttempt {
  sent,         // the modem took the text: its reference and OK came
  silent,       // no reply within the send time-out, to the command or the text
  refused,      // no prompt for the text, or the text not taken
  sim_lost,     // the SIM went away while the modem answered the command
  port_failed,  // a write or read on the port failed
};

// A text ready for its attempts: the number as the modem gets it, the text
// after its substitutions, and the send command.
struct OutgoingText {
  std::string number;
  std::string text;
  int encoding = 0;
  CharsetState switched = CharsetState::job;
  std::string command;
};

class Sender {
 public:
  Sender(const Config& config, AtLink& link, CharsetSwitch& charset, ModemSetup& setup, Receiver& receiver,
         JobQueue& jobs, LdReports& ld, Stats& stats, DaemonState& state, ModemEvents& events)
      : config_(config),
        link_(link),
        charset_(charset),
        setup_(setup),
        receiver_(receiver),
        jobs_(jobs),
        ld_(ld),
        stats_(stats),
        state_(state),
        events_(events) {}

  // One text to one number, in at most three attempts: a silent modem is
  // reset before the next, a refusal waits for the modem's output first.
  // switched: the character-set state to note when the modem has to be
  // switched back to the message's set before an attempt (job or direct).
  SendResult send_text(std::string number, std::string text, int encoding, CharsetState switched);
  // The head of the job queue: a signal-strength query for a marker, else
  // the next number of the head job (all its parts), or the job's end.
  void serve_queue_head();
  // The pending messages in order while the SIM is ready.
  void send_pending();
  // A direct message from the command port: sent at once, or held.
  void send_direct_message(const DirectMessage& message);
  // The start-up loopback message to the SIM's own number.
  void send_loopback_message();

 private:
  // After each part: what the modem said meanwhile is dropped (timed) or
  // read as unsolicited output (complete).
  void after_part();
  // A text's reply that holds "+CMGS:" but not yet its OK is read on.
  void read_rest_of_send_reply(std::string& reply);
  // The number checked and the text made ready; nothing when the text is
  // refused before any attempt (the refusal logged where it has a text).
  std::optional<OutgoingText> prepare_text(std::string number, std::string text, int encoding, CharsetState switched);
  // One attempt: the send command, its prompt, the text and its reply.
  SendAttempt attempt_send(const OutgoingText& out);
  // The send command and its reply: nothing when the modem prompts for the
  // text, else how the attempt ended.
  std::optional<SendAttempt> request_prompt(const OutgoingText& out);
  // The text after the prompt, ended by Ctrl-Z, and the modem's reply.
  SendAttempt send_after_prompt(const OutgoingText& out);
  void reset_after_silence();
  SendResult send_parts(PendingMessage& p);
  void finish_pending(const PendingMessage& p, SendResult last);
  // A direct message waits for the SIM (at most max_pending_messages).
  void hold(PendingMessage p, const DirectMessage& m);

  const Config& config_;
  AtLink& link_;
  CharsetSwitch& charset_;
  ModemSetup& setup_;
  Receiver& receiver_;
  JobQueue& jobs_;
  LdReports& ld_;
  Stats& stats_;
  DaemonState& state_;
  ModemEvents& events_;
};

}  // namespace mdmrelay
