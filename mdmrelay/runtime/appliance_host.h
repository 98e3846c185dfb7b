// The Host of the running daemon: the system log, standard error, the load
// distributor's FIFO, the SMS server's socket and the shared-memory
// segments, all opened at start-up and kept for the life of the process
// (the end of the process detaches and closes them).
//
// Two threads reach it: the main thread, and the signal thread, which
// writes warnings and, at SIGTERM, the final status byte. The status byte
// is written under one lock by both, so that once termination has begun
// the main thread's next write finds it begun and writes nothing.
#pragma once

#include "mdmrelay/daemon/ports.h"
#include "mdmrelay/timing.h"

#include <mutex>
#include <string>

namespace mdmrelay {

class ApplianceHost : public Host {
 public:
  ApplianceHost(int modem_index, const TimeTable& times);
  ~ApplianceHost() override;
  ApplianceHost(const ApplianceHost&) = delete;
  ApplianceHost& operator=(const ApplianceHost&) = delete;

  // ---- Start-up pieces; each returns false when it failed.
  bool create_server_socket();
  void open_log();  // identity "modem" or "mdmrelay<i>-modem", facility LOCAL0
  void write_pid_record(const std::string& device);
  bool attach_status_segment(int modem_count);
  void open_ld_fifo();  // waits until the load distributor reads the FIFO
  bool attach_hint_segment();
  // ---- Termination (signal thread): the status byte becomes "0", if the
  // segment is attached, and no other is written after it.
  void begin_termination();

  void sleep(std::chrono::microseconds d) override;
  std::chrono::microseconds now() override;
  void log_info(std::string_view line) override;
  void trace(std::string_view line) override;
  void complain(std::string_view text) override;
  void warn(std::string_view line) override;
  bool send_to_ld(std::string_view message) override;
  void send_to_sms_server(std::string_view datagram) override;
  void set_status_byte(char value) override;
  int encoding_hint() override;

  // For the crash handler: this modem's byte, once attached.
  volatile char* status_byte_address();

 private:
  int index_;
  TimeTable times_;
  std::string identity_;
  int server_socket_ = -1;
  int ld_fd_ = -1;
  const char* hint_segment_ = nullptr;
  // This modem's byte in the status segment and the end of its writes,
  // shared with the signal thread.
  std::mutex status_lock_;
  char* status_segment_ = nullptr;        // guarded by status_lock_
  volatile char* status_byte_ = nullptr;  // guarded by status_lock_
  bool terminating_ = false;              // guarded by status_lock_
};

}  // namespace mdmrelay
