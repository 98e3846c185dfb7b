// Helpers for the tests that exchange datagrams with the SMS server double
// inside the appliance box.
#pragma once

#include "tests/support/process.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace servicestest {

using namespace std::chrono_literals;

inline constexpr const char* received_file = "/var/bench/sms-server-received";
inline constexpr const char* replies_file = "/var/bench/sms-replies";

// One line of the double's record file.
struct Datagram {
  int port = 0;
  std::string kind;   // "length", "padded-length", "request", "stray"
  std::string bytes;  // exactly as received
  bool operator==(const Datagram&) const = default;
};

// Parses the record file's text; a malformed line gives a Datagram of kind
// "malformed" holding the line.
std::vector<Datagram> parse_received(const std::string& text);
// The datagrams the double recorded, once there are at least count of
// them or the wait is over.
std::vector<Datagram> received(std::size_t count = 0, std::chrono::milliseconds wait = 3s);

// The sms-server-double of this build, started with args and ready.
class SmsDouble {
 public:
  // Starts it (stopping the one already running); false (reason in
  // error()) when it cannot be started.
  bool start(const std::vector<std::string>& args = {});
  const std::string& error() const { return child_.error().empty() ? error_ : child_.error(); }

 private:
  testsupport::Child child_;
  std::string error_;
};

// Writes the double's replies file: each pair is a request prefix and the
// reply, written with the file's escapes (pass them already escaped).
void write_replies(const std::vector<std::pair<std::string, std::string>>& lines);

// Receives what the programs of this process (or its children) send to the
// system log: binds /dev/log while it lives.
class LogCatcher {
 public:
  struct Line {
    int priority = -1;  // 0 (emergency) to 7 (debug)
    std::string text;   // the message after the header
  };
  LogCatcher();
  ~LogCatcher();
  LogCatcher(const LogCatcher&) = delete;
  LogCatcher& operator=(const LogCatcher&) = delete;
  bool ok() const { return fd_ >= 0; }
  // Every line that arrived, waiting until none came for quiet.
  std::vector<Line> lines(std::chrono::milliseconds quiet = 100ms);

 private:
  int fd_ = -1;
  std::vector<Line> lines_;
};

// A login record holding identity (the programs' byte order) at bytes 100 to 103.
std::string login_record(std::int32_t identity);
// Replaces /var/run/.session_file with records of these identities.
void write_sessions(const std::vector<std::int32_t>& identities);

}  // namespace servicestest
