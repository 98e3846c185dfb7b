// The daemon's ports: the modem's serial line and the rest of the appliance,
// as the daemon reaches them, and what the signal thread and the command
// socket hand to the main loop. The runtime implements them over the real
// port, sockets and segments; the unit tests over a scripted modem.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mdmrelay {

// The modem's serial line.
class ModemLine {
 public:
  virtual ~ModemLine() = default;
  // Writes the bytes; false when the write failed.
  virtual bool write(std::string_view bytes) = 0;
  enum class Wait { ready, timeout, error };
  // Waits until input is there or the time is up.
  virtual Wait wait_readable(std::chrono::microseconds timeout) = 0;
  // What has arrived, at most max bytes, without waiting: "" when nothing,
  // nothing at all on a read error.
  virtual std::optional<std::string> read(std::size_t max) = 0;
  virtual void discard_input() = 0;
  virtual void discard_input_and_output() = 0;
  // The board driver's reset request; false when the driver refused it.
  virtual bool driver_reset(unsigned long request, const int* argument) = 0;
};

// The rest of the appliance as the daemon reaches it.
class Host {
 public:
  virtual ~Host() = default;
  virtual void sleep(std::chrono::microseconds d) = 0;
  // A monotonic clock (the exchange measures its bounds with it).
  virtual std::chrono::microseconds now() = 0;
  // A line for the system log at priority info (live log, SMS events).
  virtual void log_info(std::string_view line) = 0;
  // A diagnostic trace: standard error and the system log at debug.
  virtual void trace(std::string_view line) = 0;
  // A fixed message of the daemon for standard error, as it stands.
  virtual void complain(std::string_view text) = 0;
  // Input refused or ignored: the system log at warning, and standard error.
  virtual void warn(std::string_view line) = 0;
  // One write to the load distributor's FIFO; false when it was lost.
  virtual bool send_to_ld(std::string_view message) = 0;
  // One datagram to the SMS server's socket (failures only traced).
  virtual void send_to_sms_server(std::string_view datagram) = 0;
  // This modem's byte in the status segment ('0' or '1').
  virtual void set_status_byte(char value) = 0;
  // The encoding hint of the next direct message (segment 9).
  virtual int encoding_hint() = 0;
};

// What the signal thread hands to the main loop.
struct SignalFlags {
  std::atomic<int> usr2{0};         // SIGUSR2 seen, not yet handled
  std::atomic<int> markers_due{0};  // ticks whose signal-strength marker is not queued
  std::atomic<bool> unread_sweep_due{false};
};

// One datagram of the command port.
struct Datagram {
  std::string bytes;
  bool too_long = false;  // more than datagram_max bytes were sent
};

}  // namespace mdmrelay
