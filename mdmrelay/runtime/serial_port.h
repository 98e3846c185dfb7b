// The modem's serial port: opening and configuring it, and the ModemLine
// the daemon object uses on it.
#pragma once

#include "mdmrelay/daemon/ports.h"
#include "mdmrelay/timing.h"

#include <string>

namespace mdmrelay {

// Opens and configures the port at device: 115200 baud, 8N1, RTS/CTS, raw,
// reads that return at once. Returns the descriptor or -1, with the
// messages of a failed open on standard error.
int open_serial_port(const std::string& device, const TimeTable& times);

class SerialLine : public ModemLine {
 public:
  SerialLine(int fd, const TimeTable& times) : fd_(fd), times_(times) {}
  bool write(std::string_view bytes) override;
  Wait wait_readable(std::chrono::microseconds timeout) override;
  std::optional<std::string> read(std::size_t max) override;
  void discard_input() override;
  void discard_input_and_output() override;
  bool driver_reset(unsigned long request, const int* argument) override;
  int fd() const { return fd_; }
  // The port, once open (the daemon object is built before it).
  void set_fd(int fd) { fd_ = fd; }

 private:
  int fd_;
  TimeTable times_;
};

}  // namespace mdmrelay
