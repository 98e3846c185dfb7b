#include "mdmrelay/wire/records.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/wire/text.h"

#include <cstring>

namespace mdmrelay {

std::optional<JobFileHeader> read_job_header(std::span<const char> bytes) {
  if (bytes.size() < job_header_size) return std::nullopt;
  JobFileHeader h{};
  // The bytes may sit at any address, so they are copied rather than read through a cast pointer;
  // the size test above keeps the copy in bounds.
  std::memcpy(&h, bytes.data(), job_header_size);
  return h;
}

std::string number_from_record(std::span<const char> record) {
  return std::string(up_to_nul(std::string_view(record.data(), record.size())));
}

namespace {

// The first count words of a datagram, cut at blanks (a run of blanks
// counts as one).
std::vector<std::string_view> words(std::string_view text, std::size_t count) {
  Tokens t(text);
  std::vector<std::string_view> out;
  while (out.size() < count) {
    const auto w = t.next(" ");
    if (!w) break;
    out.push_back(*w);
  }
  return out;
}

// What follows the first two blank-separated words.
std::optional<std::string_view> after_two_words(std::string_view text) {
  Tokens t(text);
  if (!t.next(" ") || !t.next(" ")) return std::nullopt;
  return t.remainder();
}

}  // namespace

namespace {

Command command_of(Command::Kind kind, std::string_view argument = {}) {
  Command c;
  c.kind = kind;
  c.argument = std::string(argument);
  return c;
}

// A datagram holding "cmd": the command it names (ignored when its
// arguments are missing), nothing when it names none.
std::optional<Command> named_command(std::string_view text) {
  if (contains(text, "sig_strength_cmd")) {
    if (!contains(text, "AT") && !contains(text, "at")) return Command{};
    const auto rest = after_two_words(text);
    if (!rest || rest->empty()) return Command{};
    return command_of(Command::Kind::sig_strength_cmd, *rest);
  }
  if (contains(text, "reset_modem")) return command_of(Command::Kind::reset_modem);
  if (contains(text, "set_international_num_dial"))
    return command_of(Command::Kind::set_international_num_dial, after_two_words(text).value_or(""));
  if (contains(text, "set-sms-timer") || contains(text, "set-sms-status")) {
    const auto w = words(text, 3);
    if (w.size() < 3) return Command{};
    return command_of(contains(text, "set-sms-timer") ? Command::Kind::set_sms_timer : Command::Kind::set_sms_status,
                      w[2]);
  }
  return std::nullopt;
}

}  // namespace

Command classify_command(std::string_view datagram) {
  const std::string_view text = up_to_nul(datagram);
  if (contains(text, "cmd")) {
    if (auto named = named_command(text)) return *named;
  } else if (contains(text, "message ")) {
    return command_of(Command::Kind::direct_message, text);
  }
  return command_of(Command::Kind::job_path, text);
}

DirectMessage parse_direct_message(std::string_view datagram) {
  DirectMessage m;
  std::string_view rest = up_to_nul(datagram);
  constexpr std::size_t fields_from = 8;  // after "message "
  if (rest.size() <= fields_from) return m;
  rest.remove_prefix(fields_from);
  constexpr std::string_view sep = "^|^";
  std::string_view fields[4];
  for (auto& f : fields) {
    const std::size_t at = rest.find(sep);
    if (at == std::string_view::npos) return m;
    f = rest.substr(0, at);
    rest.remove_prefix(at + sep.size());
  }
  m.job_id = read_u32(fields[0]);
  m.number = std::string(fields[1]);
  m.encoding = read_int(fields[2]);
  m.declared_length = read_int(fields[3]);
  if (m.number.size() > number_max) {
    m.status = DirectMessage::Status::number_too_long;
    return m;
  }
  if (!valid_encoding(m.encoding)) {
    m.status = DirectMessage::Status::bad_encoding;
    return m;
  }
  if (m.declared_length > 0) m.text = std::string(rest.substr(0, static_cast<std::size_t>(m.declared_length)));
  m.status = DirectMessage::Status::ok;
  return m;
}

std::optional<InitString> parse_initstring_line(std::string_view line) {
  if (!contains(line, "initstring")) return std::nullopt;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view value = line.substr(eq + 1);
  if (value.size() < 2) return std::nullopt;
  InitString s;
  if (value == "AT+CSCS=\"GSM\"\n")
    s.charset = CharsetRow::gsm;
  else if (value == "AT+CSCS=\"PCCP437\"\n")
    s.charset = CharsetRow::pccp437;
  else if (value == "AT+CSCS=\"HEX\"\n")
    s.charset = CharsetRow::hex;
  std::string_view cmd = value.substr(0, value.find('\r'));
  cmd = cmd.substr(0, cmd.find('\n'));
  s.command = std::string(cmd);
  return s;
}

std::optional<int> parse_international_dialing(std::string_view content) {
  for (std::string_view line : line_pieces(content, dialing_line_max)) {
    if (contains(line, "int-dialing=disable")) return 0;
    if (contains(line, "max-digits")) {
      constexpr std::string_view prefix = "max-digits=";
      if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
      return read_int_strict(line.substr(prefix.size()));
    }
  }
  return std::nullopt;
}

std::optional<UnfinishedJob> parse_unfinished_line(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  Tokens t(line);
  const auto offset = t.next(" ");
  const auto served = t.next(" ");
  const auto api = t.next(" ");
  const auto text = t.remainder();
  if (!offset || !served || !api || !text) return std::nullopt;
  auto all_digits = [](std::string_view s) {
    if (s.empty() || s.size() > 10) return false;
    for (char ch : s)
      if (ch < '0' || ch > '9') return false;
    return true;
  };
  if (!all_digits(*offset) || !all_digits(*served)) return std::nullopt;
  if (*api != "-1" && *api != "0" && *api != "1" && *api != "4") return std::nullopt;
  UnfinishedJob j;
  j.offset = read_u32(*offset);
  j.served = read_u32(*served);
  j.api_result = read_int(*api);
  j.text = std::string(*text);
  return j;
}

// The text comes last because it may hold blanks: the reader takes three words and then the
// remainder. It must hold no newline, which would split the record in two.
std::string unfinished_line(const UnfinishedJob& job) {
  return format("%u %u %d %s\n", job.offset, job.served, job.api_result, job.text.c_str());
}

std::vector<UnfinishedJob> parse_unfinished_list(std::string_view content) {
  std::vector<UnfinishedJob> jobs;
  while (!content.empty()) {
    const std::size_t nl = content.find('\n');
    const std::string_view line = content.substr(0, nl);
    content.remove_prefix(nl == std::string_view::npos ? content.size() : nl + 1);
    // A line that does not parse is dropped and the rest are still read, in order; a last line
    // without a newline counts too.
    if (auto j = parse_unfinished_line(line)) jobs.push_back(std::move(*j));
  }
  return jobs;
}

}  // namespace mdmrelay
