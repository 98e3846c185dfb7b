#include "services_test_support.h"

#include "bench/common/byte_order.h"
#include "bench/common/escapes.h"
#include "pagewright/services/session_file.h"
#include "tests/support/box_test.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>
#include <cstring>
#include <sstream>
#include <thread>

namespace servicestest {

std::vector<Datagram> parse_received(const std::string& text) {
  std::vector<Datagram> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    Datagram d;
    std::istringstream fields(line);
    std::size_t count = 0;
    const bool head = bool(fields >> d.port >> d.kind >> count);
    std::string escaped;
    const auto space = fields.tellg();
    if (head && space >= 0 && std::size_t(space) < line.size()) escaped = line.substr(std::size_t(space) + 1);
    const auto bytes = bench::unescape(escaped);
    if (bytes) d.bytes = *bytes;
    if (!head || !bytes || d.bytes.size() != count) d = Datagram{0, "malformed", line};
    out.push_back(d);
  }
  return out;
}

std::vector<Datagram> received(std::size_t count, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    std::vector<Datagram> got = parse_received(testsupport::read_file(received_file));
    // On timeout the result holds fewer than count entries, and it can also hold more, so callers
    // check the size before indexing.
    if (got.size() >= count || std::chrono::steady_clock::now() >= deadline) return got;
    std::this_thread::sleep_for(5ms);
  }
}

bool SmsDouble::start(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {testsupport::binary("bench/doubles/sms-server-double/sms-server-double")};
  argv.insert(argv.end(), args.begin(), args.end());
  // A second start replaces the running double, which holds the port.
  if (child_.running()) child_.stop();
  if (!child_.start(argv)) return false;
  if (!child_.wait_for_line("ready")) {
    error_ = "the SMS server double did not get ready";
    return false;
  }
  return true;
}

void write_replies(const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string text;
  // A tab separates prefix and reply, and a newline ends the pair. Neither string is escaped here.
  for (const auto& [prefix, reply] : lines) text += prefix + "\t" + reply + "\n";
  testsupport::write_file(replies_file, text);
}

LogCatcher::LogCatcher() {
  ::closelog();  // the next syslog() connects to this socket
  ::unlink("/dev/log");
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, "/dev/log");
  // bind creates the socket file and fails if the path exists, which is why the old one is
  // unlinked first.
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

LogCatcher::~LogCatcher() {
  ::closelog();
  if (fd_ >= 0) ::close(fd_);
  ::unlink("/dev/log");
}

std::vector<LogCatcher::Line> LogCatcher::lines(std::chrono::milliseconds quiet) {
  for (;;) {
    pollfd wait{fd_, POLLIN, 0};
    // Reading ends once no message has arrived for the quiet period, so every call on an open
    // socket takes at least that long.
    if (fd_ < 0 || ::poll(&wait, 1, int(quiet.count())) <= 0) break;
    char buf[4096];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) break;
    // "<PRI>Mmm dd hh:mm:ss ident[pid]: text"
    const std::string raw(buf, std::size_t(n));
    Line line;
    // The low three bits of the number are the severity: <15> gives 15 & 7 = 7, which is
    // LOG_DEBUG.
    if (raw.starts_with("<")) line.priority = std::atoi(raw.c_str() + 1) & 7;
    // Only the first ": " is cut at, so a message that itself begins with "debug: " stays
    // complete.
    const std::size_t colon = raw.find(": ");
    line.text = colon == std::string::npos ? raw : raw.substr(colon + 2);
    // Lines collect in the member, so a later call returns the earlier ones again.
    lines_.push_back(line);
  }
  return lines_;
}

std::string login_record(std::int32_t identity) {
  std::string bytes(sizeof(pagewright::SessionRecord), 'u');
  bench::put_int(bytes, offsetof(pagewright::SessionRecord, identity), identity);
  return bytes;
}

// An empty list still writes a file, of zero bytes, which is not the same case as having no
// session file.
void write_sessions(const std::vector<std::int32_t>& identities) {
  std::string bytes;
  for (std::int32_t id : identities) bytes += login_record(id);
  testsupport::write_file("/var/run/.session_file", bytes);
}

}  // namespace servicestest
