/*
 * Plays the modem's end of the line and builds a daemon around it. Bytes the daemon sends enter
 * through write, which gathers them into command lines or message texts, records each with its
 * simulated time and appends the answer to output, where read picks it up. Answers come from the
 * script first, then the hook, then the defaults. Timed bytes wait in later_ until simulated time
 * reaches them. Rig ties modem, host and daemon to a temporary directory tree: settings files are
 * written first, then start is called, then passes are run by hand.
 */
#include "tests/unit/mdmrelay/fake_modem.h"

#include "bench/common/byte_order.h"
#include "mdmrelay/wire/text.h"

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fake {

// The result starts at "+CMT:", so callers put the CR LF before it themselves. sms.sca brings its
// own quotes; an empty one leaves nothing between its two commas. The last header field is the
// text's length in bytes, 2 for "Hi".
std::string Modem::cmt(const StoredSms& sms, const std::string& time) {
  return mdmrelay::format("+CMT: \"%s\",,\"%s\",145,4,0,%d,%s,145,%zu\r\n%s\r\n", sms.sender.c_str(), time.c_str(),
                          sms.dcs, sms.sca.c_str(), sms.text.size(), sms.text.c_str());
}

bool Modem::write(std::string_view bytes) {
  if (!write_ok) return false;
  // A daemon that loops without end (resetting for ever, say) fails the
  // test at once instead of filling the memory.
  if (lines.size() > max_lines) {
    std::fprintf(stderr, "fake modem: more than %zu command lines, the daemon runs away\n", max_lines);
    std::abort();
  }
  for (char c : bytes) {
    // A line feed right after the CR that ended a line is no line of its own.
    const bool after_cr = last_was_cr_;
    // As a member this also joins a CR and an LF that come in two writes. After AT+CMGS the CR
    // opens the text entry, and the LF behind it would otherwise become the first byte of the
    // text.
    last_was_cr_ = c == '\r';
    if (c == '\n' && after_cr) continue;
    if (in_text_)
      take_text_byte(c);
    else if (c == '\r' || c == '\n')
      take_line();
    else
      input_.push_back(c);
  }
  return true;
}

void Modem::take_text_byte(char c) {
  // A cancelled text is recorded in lines but not in texts, and neither script nor hook is asked
  // for the answer.
  if (c == '\x1b') {  // ESC cancels the text
    in_text_ = false;
    input_.clear();
    lines.push_back("<esc>");
    line_times.push_back(now);
    if (!silent) output += "\r\nOK\r\n";
    return;
  }
  if (c != '\x1a') {
    input_.push_back(c);
    return;
  }
  in_text_ = false;
  texts.push_back(input_);
  lines.push_back("<text>" + input_);
  line_times.push_back(now);
  // Asked even when the modem is silent: a script entry is used up and the reference counts on,
  // just the answer is held back.
  const std::string r = reply_to("<text>" + input_);
  input_.clear();
  if (!silent) output += r;
}

void Modem::take_line() {
  if (input_.empty()) return;
  const std::string line = input_;
  // input_ collects commands and texts alike; left full, it would put the command in front of the
  // text that follows AT+CMGS.
  input_.clear();
  lines.push_back(line);
  line_times.push_back(now);
  const std::string r = reply_to(line);
  if (!silent) output += r;
}

namespace {

// The modem waits for a text when its answer to AT+CMGS ends with the
// prompt; a ">" anywhere else in it opens no text entry.
bool ends_with_prompt(const std::string& reply) {
  return (reply.size() >= 1 && reply.back() == '>') ||
         (reply.size() >= 2 && reply.compare(reply.size() - 2, 2, "> ") == 0);
}

}  // namespace

std::string Modem::reply_to(const std::string& line) {
  auto s = script.find(line);
  // A used-up queue stays in the map, hence the second test: with one reply scripted, the second
  // such line goes on to the hook and the defaults.
  if (s != script.end() && !s->second.empty()) {
    std::string r = s->second.front();
    s->second.pop_front();
    if (line.rfind("AT+CMGS=", 0) == 0 && ends_with_prompt(r)) in_text_ = true;
    return r;
  }
  if (hook) {
    // An empty optional passes the line on to the defaults, while an empty string is an answer:
    // silence.
    if (auto r = hook(line)) {
      if (line.rfind("AT+CMGS=", 0) == 0 && ends_with_prompt(*r)) in_text_ = true;
      if (line.rfind("AT+CMGS=", 0) == 0 && r->empty() && late_prompt > 0) {
        // The text entry opens before the prompt is out, so bytes sent early already count as
        // text.
        in_text_ = true;
        emit_at(now + late_prompt, "\r\n> ");
      }
      return *r;
    }
  }
  return default_reply(line);
}

std::string Modem::default_reply(const std::string& line) {
  if (line.rfind("AT+CMGS=", 0) == 0) {
    in_text_ = true;
    return "\r\n> ";
  }
  if (line.rfind("<text>", 0) == 0) return mdmrelay::format("\r\n+CMGS: %d\r\n\r\nOK\r\n", ++reference);
  if (line.rfind("AT+CFUN=", 0) == 0)
    return sim_ready_after_restart ? "\r\nOK\r\n\r\n+WIND: 1\r\n\r\n+WIND: 4\r\n" : "\r\nOK\r\n\r\n+WIND: 1\r\n";
  if (line == "AT+CSQ") return "\r\n+CSQ: 17,99\r\n\r\nOK\r\n";
  if (line.rfind("AT+CMGL=", 0) == 0) {
    std::string r;
    // Listing and reading change no status: a message is listed as unread until it is deleted.
    for (const auto& [i, m] : storage)
      r += mdmrelay::format("\r\n+CMGL: %d,\"REC UNREAD\",\"%s\",,\"21/03/05,10:11:12+04\",145,4,0,%d,%s,145,%zu\r\n%s",
                            i, m.sender.c_str(), m.dcs, m.sca.c_str(), m.text.size(), m.text.c_str());
    return r + "\r\n\r\nOK\r\n";
  }
  if (line.rfind("AT+CMGR=", 0) == 0) {
    const int i = mdmrelay::read_int(line.substr(8));
    auto it = storage.find(i);
    if (it == storage.end()) return "\r\n+CMS ERROR: 321\r\n";
    const StoredSms& m = it->second;
    return mdmrelay::format(
        "\r\n+CMGR: \"REC UNREAD\",\"%s\",,\"21/03/05,10:11:12+04\",145,4,0,%d,%s,145,%zu\r\n%s\r\n\r\nOK\r\n",
        m.sender.c_str(), m.dcs, m.sca.c_str(), m.text.size(), m.text.c_str());
  }
  // Has to come before the prefix test below, which this line matches too and which erases one
  // index at most.
  if (line == "AT+CMGD=1,4") {
    storage.clear();
    return "\r\nOK\r\n";
  }
  if (line.rfind("AT+CMGD=", 0) == 0) {
    storage.erase(mdmrelay::read_int(line.substr(8)));
    return "\r\nOK\r\n";
  }
  return "\r\nOK\r\n";
}

void Modem::release_due() {
  for (auto it = later_.begin(); it != later_.end();) {
    // Entries due together go out in the order they were added, not in the order of their times.
    if (it->first <= now) {
      output += it->second;
      it = later_.erase(it);
    } else {
      ++it;
    }
  }
}

mdmrelay::ModemLine::Wait Modem::wait_readable(std::chrono::microseconds timeout) {
  release_due();
  if (!output.empty()) return Wait::ready;
  const double until = now + static_cast<double>(timeout.count()) / 1e6;
  // Time jumps to the first event or to the deadline, whichever is earlier. At 10 s with a timeout
  // of 2 s, bytes due at 11.5 end the wait at 11.5 as ready; bytes due at 13 leave it to time out
  // at 12.
  double first = until;
  for (const auto& l : later_) first = std::min(first, l.first);
  now = first;
  release_due();
  return output.empty() ? Wait::timeout : Wait::ready;
}

std::optional<std::string> Modem::read(std::size_t max) {
  release_due();
  const std::string r = output.substr(0, max);
  output.erase(0, r.size());
  return r;
}

bool Modem::driver_reset(unsigned long request, const int* argument) {
  reset_requests.push_back(request);
  // The -1 for a null argument keeps this list as long as reset_requests.
  reset_arguments.push_back(argument ? *argument : -1);
  return false;
}

int Modem::find(const std::string& line, std::size_t from) const {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i] == line) return static_cast<int>(i);
  return -1;
}

int Modem::count(const std::string& line) const {
  int n = 0;
  for (const auto& l : lines)
    if (l == line) ++n;
  return n;
}

std::vector<std::string> Modem::commands(std::size_t from) const {
  std::vector<std::string> out;
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind("<text>", 0) != 0) out.push_back(lines[i]);
  return out;
}

namespace {
// Rig uses its index on this table unchecked, so it must be 0 to 7.
constexpr const char* devices[] = {"/dev/ttyMU1a", "/dev/ttyMU1b", "/dev/ttyMU1c", "/dev/ttyMU1d",
                                   "/dev/ttyMU1e", "/dev/ttyMU1f", "/dev/ttyMU1g", "/dev/ttyMU1h"};
}

Rig::Rig(int index, int count) : host(modem), index_(index), count_(count) {
  // Short and without "-": job paths hold at most 51 characters, and an API
  // job takes its id from between the first two "-" of its path.
  char tmpl[] = "/tmp/muXXXXXX";
  root = ::mkdtemp(tmpl);
  for (const char* dir : {"/var/config", "/var/run", "/var/spool/sms"}) std::filesystem::create_directories(root + dir);
  auto config = mdmrelay::Config::for_device(devices[index], count, root);
  daemon = std::make_unique<mdmrelay::Daemon>(config, mdmrelay::TimeTable(1.0), modem, host, stats, flags);
}

Rig::~Rig() {
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

void Rig::restart() {
  // The old daemon goes first; assigning the new one directly would have both alive at once on the
  // same files. The modem's storage, records and clock carry over.
  daemon.reset();
  flags.usr2 = 0;
  flags.markers_due = 0;
  flags.unread_sweep_due = false;
  modem.output.clear();
  auto config = mdmrelay::Config::for_device(devices[index_], count_, root);
  daemon = std::make_unique<mdmrelay::Daemon>(config, mdmrelay::TimeTable(1.0), modem, host, stats, flags);
  start();
}

void Rig::start() {
  daemon->load_settings();
  daemon->start_modem();
  daemon->send_loopback_message();
  daemon->reload_unfinished_jobs();
}

void Rig::pass(const std::string& datagram, bool with_datagram) {
  daemon->pass_before_wait();
  std::optional<mdmrelay::Datagram> d;
  if (with_datagram) d = mdmrelay::Datagram{datagram, false};
  // Stands in for the real wait: no time passes, and bytes still held in later_ do not count as
  // readable.
  daemon->pass_after_wait(!modem.output.empty(), d);
}

void Rig::drain(int max_passes) {
  // Reaching max_passes ends the loop without failing the test, so callers check the outcome
  // themselves.
  for (int i = 0;
       i < max_passes && (daemon->queue_length() > 0 || daemon->pending_count() > 0 || !modem.output.empty()); ++i)
    pass();
}

void Rig::write(const std::string& appliance_path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path(appliance_path)).parent_path());
  std::ofstream(path(appliance_path), std::ios::binary) << content;
}

std::string Rig::read(const std::string& appliance_path) const {
  std::ifstream in(path(appliance_path), std::ios::binary);
  std::stringstream s;
  // A file that does not exist reads as "", which tests use to see that a list is gone.
  s << in.rdbuf();
  return s.str();
}

std::string Rig::job_bytes(int encoding, const std::string& text, const std::vector<std::string>& numbers,
                           std::optional<int> declared) {
  // A 12-byte header with the encoding at 4 and the text length at 8, then the text, then 50 bytes
  // per number: "Hi" to three numbers makes 12 + 2 + 150 = 164 bytes.
  std::string b(12, '\0');
  bench::put_int(b, 4, static_cast<std::int32_t>(encoding));
  bench::put_int(b, 8, declared ? *declared : static_cast<std::int32_t>(text.size()));
  b += text;
  for (const auto& number : numbers) {
    std::string record = number.substr(0, 50);
    record.resize(50, '\0');
    b += record;
  }
  return b;
}

std::string Rig::job(const std::string& name, int encoding, const std::string& text,
                     const std::vector<std::string>& numbers, std::optional<int> declared) {
  const std::string p = "/var/spool/sms/" + name;
  write(p, job_bytes(encoding, text, numbers, declared));
  // Includes root, ready to be put in a datagram, whereas read and path take the name without
  // root.
  return root + p;
}

}  // namespace fake
