#include "mdmrelay/runtime/appliance_host.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/wire/text.h"

#include <fcntl.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mdmrelay {

ApplianceHost::ApplianceHost(int modem_index, const TimeTable& times) : index_(modem_index), times_(times) {
  identity_ = modem_index == 0 ? std::string("modem") : format("mdmrelay%d-modem", modem_index);
}

ApplianceHost::~ApplianceHost() {
  if (hint_segment_ != nullptr) ::shmdt(hint_segment_);
  if (server_socket_ >= 0) ::close(server_socket_);
  if (ld_fd_ >= 0) ::close(ld_fd_);
  if (status_segment_ != nullptr) ::shmdt(status_segment_);
}

bool ApplianceHost::create_server_socket() {
  // The socket is neither bound nor connected; each report names its receiver when it is sent.
  server_socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  return server_socket_ >= 0;
}

// The system log may keep the pointer instead of a copy, so the identity has to be a member that
// lives as long as logging goes on.
void ApplianceHost::open_log() { ::openlog(identity_.c_str(), 0, LOG_LOCAL0); }

void ApplianceHost::write_pid_record(const std::string& device) {
  // Record i of the file is this modem's: 16 bytes of device path
  // (NUL-padded), the process id as an unsigned 16-bit integer, 2 zero bytes.
  const int fd = ::open(std::string(pid_file).c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  char record[20] = {};
  std::strncpy(record, device.c_str(), 16);
  const auto pid = static_cast<unsigned short>(::getpid());
  std::memcpy(record + 16, &pid, sizeof pid);
  if (::pwrite(fd, record, sizeof record, static_cast<off_t>(sizeof record) * index_) !=
      static_cast<ssize_t>(sizeof record))
    trace("debug: mdmrelay: write_pid_record: the pid record could not be written");
  ::close(fd);
}

bool ApplianceHost::attach_status_segment(int modem_count) {
  const int id = ::shmget(status_segment_key, static_cast<std::size_t>(modem_count), 0666);
  if (id < 0) return false;
  void* at = ::shmat(id, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) return false;
  shmid_ds ds{};
  const std::size_t size = ::shmctl(id, IPC_STAT, &ds) == 0 ? ds.shm_segsz : static_cast<std::size_t>(modem_count);
  std::lock_guard<std::mutex> g(status_lock_);
  status_segment_ = static_cast<char*>(at);
  if (index_ >= 0 && static_cast<std::size_t>(index_) < size) status_byte_ = status_segment_ + index_;
  return true;
}

void ApplianceHost::open_ld_fifo() {
  for (;;) {
    ld_fd_ = ::open(std::string(ld_fifo).c_str(), O_WRONLY | O_CLOEXEC);
    if (ld_fd_ >= 0 || errno != EINTR) break;
  }
  if (ld_fd_ < 0) {
    trace(format("debug: mdmrelay: initialize_ld_fifo: cannot open the FIFO: %s", std::strerror(errno)));
    return;
  }
  // A reader that stops reading without closing would hold the daemon in a
  // write once the pipe is full: a message that does not fit is lost
  // instead (each fits PIPE_BUF, so it is written whole or not at all).
  const int flags = ::fcntl(ld_fd_, F_GETFL);
  if (flags >= 0) ::fcntl(ld_fd_, F_SETFL, flags | O_NONBLOCK);
}

bool ApplianceHost::attach_hint_segment() {
  const int id = ::shmget(hint_segment_key, hint_segment_size, 0444);
  if (id < 0) return false;
  void* at = ::shmat(id, nullptr, SHM_RDONLY);
  if (at == reinterpret_cast<void*>(-1)) return false;
  hint_segment_ = static_cast<const char*>(at);
  return true;
}

void ApplianceHost::begin_termination() {
  std::lock_guard<std::mutex> g(status_lock_);
  terminating_ = true;
  if (status_byte_ != nullptr) *status_byte_ = '0';
}

void ApplianceHost::sleep(std::chrono::microseconds d) {
  // Split into seconds and nanoseconds: 1500000 microseconds become 1 s and 500000000 ns.
  timespec t{static_cast<time_t>(d.count() / 1000000), static_cast<long>((d.count() % 1000000) * 1000)};
  // An interrupted sleep leaves the remaining time in t, so the loop sleeps only the rest.
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

std::chrono::microseconds ApplianceHost::now() {
  // The steady clock does not jump when the system time is set; only differences between two
  // values mean anything.
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void ApplianceHost::log_info(std::string_view line) {
  // A view need not end in a NUL, which the %s below requires, hence the copy.
  const std::string text(line);
  ::syslog(LOG_INFO, "%s", text.c_str());
}

void ApplianceHost::trace(std::string_view line) {
  const std::string text(line);
  std::fprintf(stderr, "%s\n", text.c_str());
  ::syslog(LOG_DEBUG, "%s", text.c_str());
}

void ApplianceHost::complain(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void ApplianceHost::warn(std::string_view line) {
  const std::string text(line);
  std::fprintf(stderr, "%s\n", text.c_str());
  ::syslog(LOG_WARNING, "%s", text.c_str());
}

bool ApplianceHost::send_to_ld(std::string_view message) {
  if (ld_fd_ < 1) {
    trace("debug: mdmrelay: send_to_ld_fifo: Invalid FIFO descriptor");
    return false;
  }
  if (message.empty()) {
    trace("debug: mdmrelay: send_to_ld_fifo: Zero buffer length");
    return false;
  }
  ssize_t n;
  do {
    n = ::write(ld_fd_, message.data(), message.size());
  } while (n < 0 && errno == EINTR);
  if (n > 0) return true;
  trace("debug: mdmrelay: send_to_ld_fifo: Write FIFO Error");
  return false;
}

void ApplianceHost::send_to_sms_server(std::string_view datagram) {
  if (server_socket_ < 0) return;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, sms_server_socket.data(), sms_server_socket.size());
  // A receiver that is behind (a burst of received SMS fills its queue of
  // a few datagrams) is given a moment, up to a second; a missing receiver,
  // or one that stays full, loses the report rather than hold the daemon.
  constexpr int full_queue_retries = 50;
  for (int attempt = 0;; ++attempt) {
    if (::sendto(server_socket_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&addr), sizeof addr) >= 0)
      return;
    const int error = errno;
    const bool full = error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS;
    if (!full || attempt >= full_queue_retries) {
      trace(format("debug: mdmrelay: sendmessagetosmsserver: %s", std::strerror(error)));
      return;
    }
    sleep(times_.duration(Delay::quiet_gap));
  }
}

void ApplianceHost::set_status_byte(char value) {
  std::lock_guard<std::mutex> g(status_lock_);
  if (terminating_ || status_byte_ == nullptr) return;
  *status_byte_ = value;
}

// Returns -1 when the segment is not attached. The bytes are read through a volatile pointer, so
// each call fetches what another process has put there and not a value kept from before.
int ApplianceHost::encoding_hint() {
  if (hint_segment_ == nullptr) return -1;
  char bytes[sizeof(int)];
  for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<const volatile char*>(hint_segment_)[i];
  int value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

volatile char* ApplianceHost::status_byte_address() {
  std::lock_guard<std::mutex> g(status_lock_);
  return status_byte_;
}

}  // namespace mdmrelay
