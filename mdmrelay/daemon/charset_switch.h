// The character-set switch: which set the modem holds, which it falls back
// to, and why it was switched. Every message is sent in the set of its
// encoding; the switch sends the parameters and character-set commands of
// a row and remembers the state that decides when the default comes back.
#pragma once

#include "mdmrelay/daemon/at_link.h"
#include "mdmrelay/wire/records.h"

namespace mdmrelay {

// Why the modem holds another set than its default.
enum class CharsetState {
  default_set = 0,     // the modem holds its default set
  job = 1,             // switched for a job file
  direct = 2,          // switched for a direct message (or a pending one, no job open)
  direct_pending = 3,  // a direct message is pending while switched
};

class CharsetSwitch {
 public:
  explicit CharsetSwitch(AtLink& link) : link_(link) {}

  // The default set, as the init strings put the modem into it.
  CharsetRow modem_charset() const { return modem_charset_; }
  void set_modem_charset(CharsetRow row) { modem_charset_ = row; }
  CharsetState state() const { return state_; }
  void set_state(CharsetState s) { state_ = s; }
  // The encoding the last direct message (or a restore) switched to.
  int current_encoding() const { return current_encoding_; }
  void set_current_encoding(int encoding) { current_encoding_ = encoding; }

  bool is_default(int encoding) const { return encoding_row(encoding) == modem_charset_; }
  // The modem holds another set than the encoding's.
  bool holds_other_than(int encoding) const { return holds_ != encoding_row(encoding); }
  // A switch is due by the state rule, or because the modem holds another
  // set (a direct message between two numbers, a reset inside a send).
  bool needs_switch(int encoding, bool by_state_rule) const { return by_state_rule || holds_other_than(encoding); }
  // The state to note when switching for encoding: the default state for
  // the default set, switched otherwise.
  CharsetState state_for(int encoding, CharsetState switched) const {
    return is_default(encoding) ? CharsetState::default_set : switched;
  }

  // Sends the row's parameters and character-set commands.
  void switch_to(int encoding, CharsetState state);
  // Back to the default set; the current encoding becomes the default's.
  void restore_default();
  // A direct message's set is kept while the encoding hint names its
  // encoding; -1 or another encoding restores the default.
  void check_hint(int hint);
  // The start-up loopback message goes in the PCCP437 set.
  void switch_for_loopback();

  // After a reset the modem holds its default set.
  void modem_holds_default() { holds_ = modem_charset_; }
  // After the init strings: the state is the default's again.
  void after_init_strings();

 private:
  AtLink& link_;
  CharsetRow modem_charset_ = CharsetRow::pccp437;
  CharsetState state_ = CharsetState::default_set;
  int current_encoding_ = 0;
  CharsetRow holds_ = CharsetRow::pccp437;  // the set the modem was last switched to
};

}  // namespace mdmrelay
