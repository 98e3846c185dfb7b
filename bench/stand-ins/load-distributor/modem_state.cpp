/*
 * Parses the daemons' lines and folds them into a table of modems, which state_text prints.
 * parse_line checks a line to its end before apply changes anything, so a malformed line leaves
 * the table as it was. apply indexes the table without a check and relies on the range parse_line
 * keeps.
 */
#include "modem_state.h"

namespace load_distributor {
namespace {

// Leading digits of text into value; false when there are none or more than
// fit in 32 bits.
bool number(std::string_view text, std::size_t& used, std::uint64_t& value) {
  value = 0;
  used = 0;
  // An eleventh digit stays unread; callers notice it because they require the end of the text or
  // a colon right after the digits.
  while (used < text.size() && text[used] >= '0' && text[used] <= '9' && used < 10)
    value = value * 10 + std::uint64_t(text[used++] - '0');
  return used > 0 && value <= 0xffffffffULL;
}

}  // namespace

std::optional<DaemonLine> parse_line(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::size_t used = 0;
  std::uint64_t index = 0;
  for (const auto& [prefix, kind] :
       {std::pair{std::string_view("free:"), LineKind::free}, std::pair{std::string_view("busy:"), LineKind::busy}}) {
    if (line.substr(0, prefix.size()) != prefix) continue;
    const auto rest = line.substr(prefix.size());
    // The number must fill the rest of the line: "free:3" is taken, "free:3x" and "free:8" are
    // not.
    if (!number(rest, used, index) || used != rest.size() || index >= max_modems) return std::nullopt;
    return DaemonLine{kind, int(index), 0, 0};
  }
  constexpr std::string_view msg = "Msg_Modem:";
  if (line.substr(0, msg.size()) != msg) return std::nullopt;
  auto rest = line.substr(msg.size());
  if (!number(rest, used, index) || index >= max_modems || used >= rest.size() || rest[used] != ':')
    return std::nullopt;
  rest.remove_prefix(used + 1);
  // number() reads digits only, so the sign is taken off first and put back at the end.
  // "Msg_Modem:2:-1:57" gives index 2, magnitude 1, job 57 and so result -1; the limit on the
  // magnitude leaves just -1, 0 and 1.
  const bool negative = !rest.empty() && rest[0] == '-';
  if (negative) rest.remove_prefix(1);
  std::uint64_t result = 0, job = 0;
  if (!number(rest, used, result) || used >= rest.size() || rest[used] != ':' || result > 1) return std::nullopt;
  rest.remove_prefix(used + 1);
  if (!number(rest, used, job) || used != rest.size()) return std::nullopt;
  return DaemonLine{LineKind::result, int(index), negative ? -int(result) : int(result), std::uint32_t(job)};
}

void apply(Modems& modems, const DaemonLine& line) {
  Modem& m = modems[std::size_t(line.index)];
  switch (line.kind) {
    case LineKind::free:
      m.state = ModemState::free;
      return;
    case LineKind::busy:
      m.state = ModemState::busy;
      return;
    case LineKind::result:
      m.state = ModemState::free;
      if (line.job == toggle_job_id) return;
      m.has_result = true;
      m.last_result = line.result;
      m.last_job = line.job;
      ++m.jobs;
      return;
  }
}

bool apply_line(Modems& modems, std::string_view line) {
  const auto parsed = parse_line(line);
  if (!parsed) return false;
  apply(modems, *parsed);
  return true;
}

std::string state_text(const Modems& modems) {
  std::string out;
  for (int i = 0; i < max_modems; ++i) {
    const Modem& m = modems[std::size_t(i)];
    // Silent modems are left out, so the indexes printed can have gaps. Modem 2 that has only said
    // busy gives "2 busy 0 - -".
    if (m.state == ModemState::unknown && !m.has_result) continue;
    const char* s = m.state == ModemState::free ? "free" : m.state == ModemState::busy ? "busy" : "unknown";
    out += std::to_string(i) + " " + s + " " + std::to_string(m.jobs) + " " +
           (m.has_result ? std::to_string(m.last_job) + " " + std::to_string(m.last_result) : std::string("- -")) +
           "\n";
  }
  return out;
}

}  // namespace load_distributor
