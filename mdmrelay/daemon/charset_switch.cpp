#include "mdmrelay/daemon/charset_switch.h"

#include "mdmrelay/appliance.h"

namespace mdmrelay {

void CharsetSwitch::switch_to(int encoding, CharsetState state) {
  const CharsetRow row = encoding_row(encoding);
  link_.send_command_until_ok(parameters_commands[row_index(row)]);
  link_.send_command_until_ok(charset_commands[row_index(row)]);
  holds_ = row;
  state_ = state;
}

void CharsetSwitch::restore_default() {
  switch_to(row_encoding(modem_charset_), CharsetState::default_set);
  current_encoding_ = row_encoding(modem_charset_);
}

// A pending direct message has its own state and is left alone here.
void CharsetSwitch::check_hint(int hint) {
  if (state_ != CharsetState::direct) return;
  if (hint == -1 || hint != current_encoding_) restore_default();
}

void CharsetSwitch::switch_for_loopback() {
  current_encoding_ = row_encoding(CharsetRow::pccp437);
  link_.send_command_until_ok(parameters_commands[row_index(CharsetRow::pccp437)]);
  state_ = CharsetState::job;
  link_.send_command_until_ok(charset_commands[row_index(CharsetRow::pccp437)]);
  holds_ = CharsetRow::pccp437;
}

void CharsetSwitch::after_init_strings() {
  // Must precede the state's reset: after a switch, the current encoding stays as it was.
  if (state_ == CharsetState::default_set) current_encoding_ = row_encoding(modem_charset_);
  state_ = CharsetState::default_set;
}

}  // namespace mdmrelay
