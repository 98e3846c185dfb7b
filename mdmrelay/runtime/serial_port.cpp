#include "mdmrelay/runtime/serial_port.h"

#include "common-corvane/fd/fd.h"

#include "mdmrelay/wire/text.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace mdmrelay {

namespace {

void say(const std::string& text) { std::fputs(text.c_str(), stderr); }

// poll() on one descriptor for up to timeout, resumed after interruptions
// with the time that is left.
int poll_one(int fd, short events, std::chrono::microseconds timeout, short* revents) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    pollfd p{fd, events, 0};
    // A zero time-out only looks; any other is rounded up to whole milliseconds.
    const int ms =
        timeout.count() <= 0 || left.count() < 0 ? 0 : static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30));
    const int r = ::poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    if (r > 0) *revents = p.revents;
    if (r == 0 && clock::now() < deadline) continue;
    return r;
  }
}

}  // namespace

int open_serial_port(const std::string& device, const TimeTable& times) {
  if (device.empty()) {
    say("Sig_strength: Serial device name not specified \n");
    return -1;
  }
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0) {
    say("In - else\r\n");
    say("Sig_strength: Serial device does not exists \n");
    say(" Error Opening \n");
    return -1;
  }
  if (!S_ISCHR(st.st_mode)) {
    say("In - else\r\n");
    say(format("Sig_strength: Serial device type 0x%x, is wrong\n", static_cast<unsigned>(st.st_mode)));
    say(" Error Opening \n");
    return -1;
  }
  int fd = -1;
  for (;;) {
    fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) break;
    const int err = errno;
    say(format("Failed to open serial - %d\r\n", fd));
    if (err != EAGAIN) {
      say(format("Sig_strength: Error opening Device!, %d\n", err));
      say(" Error Opening \n");
      return -1;
    }
    say("Sig_strength: Error \n");
    std::this_thread::sleep_for(times.duration(Delay::open_retry));
  }
  corvane::Fd port(fd);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    say(" Error in fcntl on serial port\n");
    return -1;
  }
  ::tcflush(fd, TCIFLUSH);
  ::tcflush(fd, TCOFLUSH);
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    say(format("Sig_strength: tcgetattr error, errno=%d\n", errno));
    std::memset(&tio, 0, sizeof tio);
  }
  tio.c_cflag = B115200 | CS8 | CRTSCTS | CLOCAL | CREAD;
  tio.c_iflag = 0;
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR);
  tio.c_lflag &=
      ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOPRT | ECHOKE | ISIG | IEXTEN);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, B115200);
  ::cfsetospeed(&tio, B115200);
  if (::tcsetattr(fd, TCSAFLUSH, &tio) != 0) {
    say("Unable to set serial attributes\n");
    return -1;
  }
  if (::tcgetattr(fd, &tio) != 0) say(format("Sig_strength: tcgetattr error, errno=%d\n", errno));
  return port.release();
}

// The time-out covers each wait for room, not the whole text, so a slow but moving modem may take
// longer in total. After false, the first done bytes may already have been sent.
bool SerialLine::write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A modem that stops taking bytes must not hold the daemon for ever.
    short revents = 0;
    if (poll_one(fd_, POLLOUT, times_.duration(Delay::send_timeout), &revents) <= 0) return false;
    if (revents & (POLLERR | POLLNVAL)) return false;
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

ModemLine::Wait SerialLine::wait_readable(std::chrono::microseconds timeout) {
  short revents = 0;
  const int r = poll_one(fd_, POLLIN, timeout, &revents);
  if (r < 0) return Wait::error;
  if (r == 0) return Wait::timeout;
  if (revents & POLLNVAL) return Wait::error;
  // POLLERR also ends up here, so its cause shows in the read.
  return Wait::ready;  // data, or a hang-up that the read will report
}

std::optional<std::string> SerialLine::read(std::size_t max) {
  std::string out(max, '\0');
  for (;;) {
    // One read takes what is there, up to max bytes; the resize then cuts off the unused padding.
    const ssize_t n = ::read(fd_, out.data(), max);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return std::string();
    if (n < 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
}

void SerialLine::discard_input() { ::tcflush(fd_, TCIFLUSH); }

void SerialLine::discard_input_and_output() { ::tcflush(fd_, TCIOFLUSH); }

bool SerialLine::driver_reset(unsigned long request, const int* argument) {
  if (argument == nullptr) return ::ioctl(fd_, request) == 0;
  return ::ioctl(fd_, request, argument) == 0;
}

}  // namespace mdmrelay
