// The Host of the running daemon: the system log, standard error, the load
// distributor's FIFO, the SMS server's socket and the shared-memory
// segments, all opened at start-up and kept for the life of the process.
#pragma once

#include "mdmrelay/daemon/ports.h"
#include "mdmrelay/timing.h"

#include <atomic>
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
  // ---- Termination: the status byte becomes "0" and no other is written
  // after it; then the segments and the socket go.
  void begin_termination();
  void detach_all();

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

  // For the crash handler.
  volatile char* status_byte_address() const;

 private:
  int index_;
  TimeTable times_;
  std::string identity_;
  int server_socket_ = -1;
  int ld_fd_ = -1;
  char* status_segment_ = nullptr;
  std::size_t status_size_ = 0;
  const char* hint_segment_ = nullptr;
  std::atomic<bool> terminating_{false};
};

}  // namespace mdmrelay
