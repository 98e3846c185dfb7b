// Receiving SMS: direct "+CMT:" indications, the unsolicited output of the
// main loop, stored messages ("+CMTI:" announcements and the sweep of
// unread ones), and the report of each received SMS to the SMS server.
#pragma once

#include "mdmrelay/daemon/at_link.h"
#include "mdmrelay/daemon/charset_switch.h"
#include "mdmrelay/daemon/config.h"
#include "mdmrelay/daemon/statistics.h"
#include "mdmrelay/wire/replies.h"

#include <optional>
#include <string_view>

namespace mdmrelay {

class Receiver {
 public:
  Receiver(const Config& config, AtLink& link, CharsetSwitch& charset, Stats& stats, DaemonState& state,
           SignalFlags& flags, ModemEvents& events)
      : config_(config), link_(link), charset_(charset), stats_(stats), state_(state), flags_(flags), events_(events) {}

  // The main loop's read of unsolicited output: received SMS, a signal
  // value, SIM indications.
  void read_unsolicited_output();
  // Waits up to wait for modem output and reads it as the main loop does.
  void wait_for_output(Delay wait);
  // Each "+CMT:" message of a modem text is a received SMS (counted when
  // count); the texts of messages are not searched for more.
  void report_messages_in(std::string_view text, bool count);
  // Reads, reports and deletes the stored message of index.
  void read_stored_message(int index);
  // The sweep of unread stored messages ("AT+CMGL"), each read and
  // reported, then all deleted; direct delivery is re-armed at its end.
  void sweep_unread_messages();
  // The sweep when the timer made it due.
  void run_due_sweep();
  // The signal-strength query: its value, and any SMS or SIM indication
  // that came with the reply (not counted as received).
  void signal_strength_query();

  // The "+" substitution of mung.conf for key, when it names another
  // character than "+" and not a zero byte.
  std::optional<char> mung_character(const char* key) const;

 private:
  void report_message(const MessageBlock& block);
  // A message whose header lacks a field: its raw text goes to the faillog.
  void unreadable_message(std::string_view tag, std::string_view raw);
  // The stored message of a "+CMGR:" reply, reported as received.
  void report_stored_message(std::string_view reply);
  void report_received(const ReceivedSms& sms, bool stored);

  const Config& config_;
  AtLink& link_;
  CharsetSwitch& charset_;
  Stats& stats_;
  DaemonState& state_;
  SignalFlags& flags_;
  ModemEvents& events_;
};

}  // namespace mdmrelay
