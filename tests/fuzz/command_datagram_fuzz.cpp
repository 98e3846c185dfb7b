// Fuzz target of the command datagrams (fuzz_target.h): the readers, the
// parts a direct message is cut into, and a daemon that takes the input as
// a datagram on its command port.
//
// The first byte of the input is the daemon's SIM (odd: not ready, so that
// jobs and messages pile up), the rest the datagram; "SPOOL/" names the
// daemon's job spool, where a few job files wait.
//
// Promises: a direct message read as complete has a number of at most 50
// characters, a known encoding and at most N bytes of text (none when N is
// negative); every part of a message that can be sent fits one SMS; the
// daemon holds no more jobs and pending messages than its limits, whatever
// the inputs before.
#include "tests/fuzz/daemon_rig.h"

#include "mdmrelay/wire/builders.h"
#include "mdmrelay/wire/records.h"

namespace {

using fuzzing::promise;

void check_reader(std::string_view datagram) {
  const mdmrelay::Command c = mdmrelay::classify_command(datagram);
  if (c.kind != mdmrelay::Command::Kind::direct_message) return;
  const mdmrelay::DirectMessage m = mdmrelay::parse_direct_message(c.argument);
  if (m.status != mdmrelay::DirectMessage::Status::ok) return;
  promise(m.number.size() <= mdmrelay::number_max, "number within 50 characters");
  promise(mdmrelay::valid_encoding(m.encoding), "known encoding");
  promise(m.text.size() <= static_cast<std::size_t>(std::max(m.declared_length, 0)), "at most N bytes of text");
  if (m.declared_length < 0) return;
  const auto plan = mdmrelay::plan_split(m.encoding, static_cast<std::size_t>(m.declared_length), m.text.size());
  if (plan.too_long || !plan.split) return;
  const std::size_t sms = m.encoding == 0 ? 160 : m.encoding == 1 ? 140 : 280;
  std::size_t carried = 0;
  for (int n = 1; n <= plan.parts; ++n) {
    const std::string part = mdmrelay::build_part(m.encoding, plan, n, m.text);
    promise(part.size() <= sms, "a part fits one SMS");
    carried += part.size() - mdmrelay::part_header(m.encoding, n, plan.parts).size();
  }
  promise(carried == std::min(m.text.size(), static_cast<std::size_t>(m.declared_length)), "the parts carry the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzzing::bytes_of(data, size);
  if (input.empty()) return 0;
  fake::Rig& rig = fuzzing::daemon_rig();
  const std::string datagram = fuzzing::with_spool(input.substr(1), rig);
  check_reader(datagram);

  fuzzing::forget_records(rig);
  for (const char* name : {"a", "b", "job-7-1"})
    if (!std::filesystem::exists(rig.spool() + "/" + name)) rig.job(name, 0, "Hi", {"+1", "+2"});
  const bool sim_away = (static_cast<unsigned char>(input[0]) & 1) != 0;
  rig.d().setup().handle_wind_indication(sim_away ? "\r\n+WIND: 0\r\n" : "\r\n+WIND: 4\r\n");
  rig.daemon->commands().take_datagram({datagram, datagram.size() > mdmrelay::datagram_max});
  if (!sim_away) rig.drain(8);
  fuzzing::promise_bounds(rig);
  return 0;
}
