/*
 * Each call builds a one-line request, sends it over a fresh Unix stream connection and picks the
 * named words or records out of the single line that comes back. request() carries the transport
 * under one deadline, ok_request() adds the test for "ok", and the typed methods sit on top of
 * these two. Free-form byte strings are turned into hexadecimal before sending, so a space or line
 * end inside them cannot break up the line. The only member that calls change is the error text,
 * which a failure overwrites and a successful ok_request() clears. The words used here must stay
 * in step with the handlers in control.cpp.
 */
#include "bench/modem-sim/client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <thread>

#include "bench/modem-sim/charset.h"
#include "bench/modem-sim/transcript.h"
#include "bench/modem-sim/wire.h"
#include "common-corvane/fd/fd.h"

namespace modem_sim {
namespace {

using Clock = std::chrono::steady_clock;

using corvane::Fd;

// The result is a poll() time-out, so it must not go negative: poll() would then wait without
// limit. The cast rounds down and the value is capped, so 0.4 ms left gives 0 and 90 s left gives
// 60000. A poll() that returns 0 therefore does not prove that the deadline has passed.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

std::string hex(const std::string& s) { return hex_encode(s); }

// A value that is not valid hexadecimal reads as an empty string; the caller gets no separate
// error for it.
std::string unhex(const Words& w, const std::string& key) { return hex_decode(w.get(key)).value_or(""); }

// Returns fallback when to_integer() cannot read the value. sent() passes -1 so that a missing
// reference is not taken for reference 0.
std::int64_t number(const Words& w, const std::string& key, std::int64_t fallback = 0) {
  return to_integer(w.get(key)).value_or(fallback);
}

// Every negative count, not just the constant forever, becomes the word "forever", which
// count_value() on the other side turns into -1; 3 stays "3".
std::string count_word(int count) { return count < 0 ? "forever" : std::to_string(count); }

// Shared by commands() and wait_for_command(): the simulator writes both kinds of reply with
// command_record(), so a key renamed there must be renamed here.
Command command_of(const Words& w) {
  Command c;
  c.index = static_cast<std::size_t>(number(w, "i"));
  c.ms = number(w, "ms");
  c.line = unhex(w, "line");
  c.fault = w.get("fault");
  return c;
}

// A connection to the control socket at path; none (error says why) when
// it cannot be made.
Fd connect_control(const std::string& path, std::string& error) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The terminating null must fit as well, hence >= and the size() + 1 bytes copied below.
  if (path.size() >= sizeof addr.sun_path) {
    error = "control path too long";
    return Fd();
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // Non-blocking, so that no socket call can hold the caller past its deadline; the waiting is
  // done in poll(). Close-on-exec keeps the descriptor out of programs that the test process
  // starts.
  Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!sock.valid()) {
    error = std::string("socket: ") + std::strerror(errno);
    return Fd();
  }
  // These two codes are not treated as failures here. If the connection does not come about,
  // send_all() reports it.
  if (::connect(sock.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS &&
      errno != EAGAIN) {
    error = "connect " + path + ": " + std::strerror(errno);
    return Fd();
  }
  return sock;
}

// Sends all of out before the deadline.
bool send_all(const Fd& sock, const std::string& out, Clock::time_point deadline, const std::string& path,
              std::string& error) {
  std::size_t sent = 0;
  while (sent < out.size()) {
    pollfd p{sock.get(), POLLOUT, 0};
    const int r = ::poll(&p, 1, remaining_ms(deadline));
    // A signal only restarts the wait. The time left is worked out anew from the deadline, so
    // repeated signals do not extend it.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      error = "time-out sending to " + path;
      return false;
    }
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE and by default
    // end the whole process; with it, send() fails with an error that can be reported.
    const ssize_t n = ::send(sock.get(), out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      error = std::string("send: ") + std::strerror(errno);
      return false;
    }
    // send() may take only part of the data, so the next round goes on from here.
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The reply line to line (without its newline), read before the deadline.
std::optional<std::string> reply_line(const Fd& sock, const std::string& line, Clock::time_point deadline,
                                      std::string& error) {
  std::string in;
  char buf[65536];
  for (;;) {
    const std::size_t nl = in.find('\n');
    // Bytes after the first newline are dropped. One connection carries one request, so no second
    // reply is expected.
    if (nl != std::string::npos) return in.substr(0, nl);
    // Tested after the search for the newline, so a complete reply that has arrived is returned
    // even if the last read took it over the limit. The test keeps a peer that sends no newline
    // from filling memory.
    if (in.size() > kMaxReplyLine) {
      error = "reply too long";
      return std::nullopt;
    }
    pollfd p{sock.get(), POLLIN, 0};
    const int r = ::poll(&p, 1, remaining_ms(deadline));
    if (r < 0 && errno == EINTR) continue;
    // poll() can return 0 early because its time-out is rounded down and capped, so the clock
    // decides whether time is really up.
    if (r == 0 && Clock::now() < deadline) continue;
    if (r <= 0) {
      // Only the first word of the request goes into the message, as the rest may be long
      // hexadecimal values.
      error = "time-out waiting for the reply to: " + line.substr(0, line.find(' '));
      return std::nullopt;
    }
    const ssize_t n = ::recv(sock.get(), buf, sizeof buf, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A close before the newline also ends here; the part already received is discarded.
    if (n <= 0) {
      error = "the simulator closed the connection";
      return std::nullopt;
    }
    in.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

// Nothing is opened here, so a Client can be made before the simulator is running.
Client::Client(std::string control_path, Millis timeout) : path_(std::move(control_path)), timeout_(timeout) {}

// One deadline covers connecting, sending and receiving together. extra_wait is for requests that
// the simulator holds back on purpose. The newline that ends the request is added here, so line
// must not contain one. On success error_ keeps its earlier text.
std::optional<std::string> Client::request(const std::string& line, Millis extra_wait) {
  const Clock::time_point deadline = Clock::now() + timeout_ + extra_wait;
  const Fd sock = connect_control(path_, error_);
  if (!sock.valid() || !send_all(sock, line + "\n", deadline, path_, error_)) return std::nullopt;
  return reply_line(sock, line, deadline, error_);
}

// rfind() with position 0 tests only the start of the reply. A reply that does not begin with "ok"
// goes into error_ unchanged, so last_error() then shows the simulator's own words, such as "error
// bad count".
std::optional<std::string> Client::ok_request(const std::string& line, Millis extra_wait) {
  auto reply = request(line, extra_wait);
  if (!reply) return std::nullopt;
  if (reply->rfind("ok", 0) != 0) {
    error_ = *reply;
    return std::nullopt;
  }
  error_.clear();
  return reply;
}

bool Client::ping() { return ok_request("ping").has_value(); }

// The ping comes before the clock is checked, so even a time-out of 0 makes one attempt. A ping
// that connects but gets no answer lasts up to the client's own time-out, so this call can take
// longer than its argument.
bool Client::wait_until_up(Millis timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (ping()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(Millis(10));
  }
}

// Reads the keys that handle_status() writes. A number that cannot be read becomes 0 and an
// unknown character set name becomes pccp437; neither makes the call fail.
std::optional<Status> Client::status() {
  const auto reply = ok_request("status");
  if (!reply) return std::nullopt;
  const Words w = parse_words(*reply);
  Status s;
  s.echo = w.get("echo") == "1";
  s.cmee = static_cast<int>(number(w, "cmee"));
  s.cmgf = static_cast<int>(number(w, "cmgf"));
  s.csdh = static_cast<int>(number(w, "csdh"));
  s.cnmi = w.get("cnmi");
  s.charset = charset_from_name(w.get("cscs")).value_or(Charset::pccp437);
  s.csmp = w.get("csmp");
  s.sim_present = w.get("sim") == "1";
  s.ready = w.get("ready") == "1";
  s.rssi = static_cast<int>(number(w, "rssi"));
  s.ber = static_cast<int>(number(w, "ber"));
  s.stored = static_cast<int>(number(w, "stored"));
  s.next_reference = static_cast<int>(number(w, "reference"));
  s.in_text = w.get("text") == "1";
  s.network_delay_ms = number(w, "network_delay");
  return s;
}

std::optional<InjectResult> Client::inject_sms(const IncomingSms& sms) {
  std::string line = "sms from=" + hex(sms.sender) + " text=" + hex(sms.text) + " dcs=" + std::to_string(sms.dcs) +
                     " ts=" + hex(sms.timestamp) + " sca=" + hex(sms.sca);
  // Sent only when set, so that the simulator can tell a missing raw from one that was given.
  if (sms.raw) line += " raw=" + hex(*sms.raw);
  // Both switches must cover every enumerator. A value without a case would send no word, and the
  // simulator would then silently use its defaults, "present" and "auto".
  switch (sms.sca_form) {
    case ScaForm::present:
      line += " scaform=present";
      break;
    case ScaForm::empty:
      line += " scaform=empty";
      break;
    case ScaForm::absent:
      line += " scaform=absent";
      break;
  }
  switch (sms.delivery) {
    case Delivery::automatic:
      line += " delivery=auto";
      break;
    case Delivery::direct:
      line += " delivery=direct";
      break;
    case Delivery::stored:
      line += " delivery=stored";
      break;
    case Delivery::announced:
      line += " delivery=announced";
      break;
  }
  const auto reply = ok_request(line);
  if (!reply) return std::nullopt;
  const Words w = parse_words(*reply);
  InjectResult r;
  // The first bare word is "ok", the second "direct" or "stored". A direct delivery carries no
  // index, so index is then 0.
  r.direct = w.bare.size() > 1 && w.bare[1] == "direct";
  r.index = static_cast<int>(number(w, "index"));
  return r;
}

// Hexadecimal lets line ends travel inside a one-line request: "\r\n" goes out as 0D0A.
bool Client::emit(const std::string& bytes) { return ok_request("emit bytes=" + hex(bytes)).has_value(); }
bool Client::remove_sim() { return ok_request("sim remove").has_value(); }
bool Client::insert_sim() { return ok_request("sim insert").has_value(); }
bool Client::restart() { return ok_request("restart").has_value(); }

// The simulator checks the range: both numbers must be 0..99, otherwise the call returns false and
// nothing changes.
bool Client::set_csq(int rssi, int ber) {
  return ok_request("set csq=" + std::to_string(rssi) + "," + std::to_string(ber)).has_value();
}

// A negative delay or one above kMaxWaitMs is refused by the simulator, here and for the other
// delays.
bool Client::set_ready_delay(Millis delay) {
  return ok_request("set ready_delay=" + std::to_string(delay.count())).has_value();
}

bool Client::set_length_check(bool on) {
  return ok_request(std::string("set length_check=") + (on ? "1" : "0")).has_value();
}

bool Client::set_network_delay(Millis delay) {
  return ok_request("set network_delay=" + std::to_string(delay.count())).has_value();
}

bool Client::clear_storage() { return ok_request("storage clear").has_value(); }

std::optional<std::vector<StoredSms>> Client::storage() {
  const auto reply = ok_request("storage");
  if (!reply) return std::nullopt;
  const auto records = parse_records(*reply);
  std::vector<StoredSms> out;
  // Record 0 is the head, "ok n=2" for example, so the messages start at 1. An empty storage gives
  // an empty list, not nullopt.
  for (std::size_t i = 1; i < records.size(); ++i) {
    const Words& w = records[i];
    StoredSms s;
    s.index = static_cast<int>(number(w, "index"));
    // The wire uses "read" and "unread" because the modem's own terms contain a space, which
    // separates words there.
    s.status = w.get("status") == "read" ? "REC READ" : "REC UNREAD";
    s.sender = unhex(w, "from");
    s.timestamp = unhex(w, "ts");
    s.dcs = static_cast<int>(number(w, "dcs"));
    out.push_back(std::move(s));
  }
  return out;
}

bool Client::fault_silence(int count, const std::string& prefix) {
  return ok_request("fault silence count=" + count_word(count) + " prefix=" + hex(prefix)).has_value();
}

// The default reply travels as 0D0A4552524F520D0A, line ends included.
bool Client::fault_error(int count, const std::string& prefix, const std::string& reply) {
  return ok_request("fault error count=" + count_word(count) + " prefix=" + hex(prefix) + " reply=" + hex(reply))
      .has_value();
}

// chunk_size must be 1..65536; outside that the simulator refuses the request and keeps the split
// setting it had.
bool Client::fault_split(std::size_t chunk_size, Millis gap, int count) {
  return ok_request("fault split size=" + std::to_string(chunk_size) + " gap=" + std::to_string(gap.count()) +
                    " count=" + count_word(count))
      .has_value();
}

bool Client::fault_slow(Millis delay, int count) {
  return ok_request("fault slow delay=" + std::to_string(delay.count()) + " count=" + count_word(count)).has_value();
}

bool Client::fault_garbage(const std::string& bytes, int count) {
  return ok_request("fault garbage bytes=" + hex(bytes) + " count=" + count_word(count)).has_value();
}

bool Client::fault_no_ready(bool on) {
  return ok_request(std::string("fault noready ") + (on ? "on" : "off")).has_value();
}

bool Client::clear_faults(const std::string& which) { return ok_request("clear " + which).has_value(); }

// from is a position in the whole log since the last reset. If the simulator has already dropped
// entries from there on, the list starts with the oldest one it still holds.
std::optional<std::vector<SentSms>> Client::sent(std::size_t from) {
  const auto reply = ok_request("sent from=" + std::to_string(from));
  if (!reply) return std::nullopt;
  const auto records = parse_records(*reply);
  std::vector<SentSms> out;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const Words& w = records[i];
    SentSms s;
    s.number = unhex(w, "number");
    s.raw = unhex(w, "raw");
    s.text = unhex(w, "text");
    s.charset = charset_from_name(w.get("cscs")).value_or(Charset::pccp437);
    s.csmp = w.get("csmp");
    s.outcome = w.get("outcome");
    s.reference = static_cast<int>(number(w, "ref", -1));
    s.reply = unhex(w, "reply");
    s.ms = number(w, "ms");
    out.push_back(std::move(s));
  }
  return out;
}

std::optional<std::vector<Command>> Client::commands(std::size_t from) {
  const auto reply = ok_request("commands from=" + std::to_string(from));
  if (!reply) return std::nullopt;
  const auto records = parse_records(*reply);
  std::vector<Command> out;
  for (std::size_t i = 1; i < records.size(); ++i) out.push_back(command_of(records[i]));
  return out;
}

std::optional<std::vector<TranscriptEntry>> Client::transcript(std::size_t from) {
  const auto reply = ok_request("transcript from=" + std::to_string(from));
  if (!reply) return std::nullopt;
  const auto records = parse_records(*reply);
  std::vector<TranscriptEntry> out;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const Words& w = records[i];
    TranscriptEntry e;
    e.us = number(w, "us");
    // Directions are named from the modem's side: "in" marks bytes that the daemon wrote.
    e.to_modem = w.get("dir") == "in";
    e.bytes = unhex(w, "bytes");
    out.push_back(std::move(e));
  }
  return out;
}

// The time-out is used twice: the simulator holds its reply that long, and request() adds it to
// the client's own, so the client does not give up first. With 5 s and the default client time-out
// the deadline is 10 s away. request() is used instead of ok_request() so that the bare "error
// timeout" can be replaced by a text naming the pattern.
std::optional<Command> Client::wait_for_command(const std::string& pattern, Millis timeout, std::size_t from,
                                                std::size_t count) {
  const auto reply = request("wait pattern=" + hex(pattern) + " timeout=" + std::to_string(timeout.count()) +
                                 " from=" + std::to_string(from) + " count=" + std::to_string(count),
                             timeout);
  if (!reply) return std::nullopt;
  if (reply->rfind("ok", 0) != 0) {
    error_ =
        "no command matching \"" + pattern + "\" within " + std::to_string(timeout.count()) + " ms (" + *reply + ")";
    return std::nullopt;
  }
  error_.clear();
  return command_of(parse_words(*reply));
}

// Polls, because the simulator's "wait" request looks at command lines, not at the sent list. The
// list is fetched before the clock is checked, so a count of 0 or one already reached succeeds
// even with no time left. A failed request ends the wait at once.
std::optional<std::vector<SentSms>> Client::wait_for_sent(std::size_t count, Millis timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    auto list = sent();
    if (!list) return std::nullopt;
    if (list->size() >= count) return list;
    if (Clock::now() >= deadline) {
      error_ = "only " + std::to_string(list->size()) + " of " + std::to_string(count) + " messages submitted";
      return std::nullopt;
    }
    // Sleeps 10 ms at most, and near the end just past the deadline: 3.6 ms left is rounded down
    // to 3, plus 1 gives 4. The list is then read one last time.
    std::this_thread::sleep_for(
        std::min(Millis(10), std::chrono::duration_cast<Millis>(deadline - Clock::now()) + Millis(1)));
  }
}

bool Client::reset() { return ok_request("reset").has_value(); }

// A failure is returned as text, since the result goes straight into a test's message.
std::string Client::transcript_text() {
  const auto entries = transcript();
  if (!entries) return "(no transcript: " + error_ + ")\n";
  return format_transcript(*entries);
}

std::string format_transcript(const std::vector<TranscriptEntry>& entries) {
  std::string out;
  for (const TranscriptEntry& e : entries) out += transcript_line(Piece{e.us, e.to_modem, e.bytes}) + "\n";
  return out;
}

// Each element is one finished argument, so no shell quoting is needed for paths with spaces. An
// empty transcript leaves out the option together with its value.
std::vector<std::string> command_line(const std::string& program, const std::string& link, const std::string& control,
                                      const std::string& transcript, const std::vector<std::string>& extra) {
  std::vector<std::string> argv{program, "--link", link, "--control", control};
  if (!transcript.empty()) {
    argv.push_back("--transcript");
    argv.push_back(transcript);
  }
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

}  // namespace modem_sim
