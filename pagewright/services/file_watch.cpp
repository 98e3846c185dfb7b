#include "file_watch.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace pagewright {
namespace {

constexpr std::uint32_t replacement_events = IN_MOVED_TO | IN_CLOSE_WRITE;
// Room for a few events with names up to the longest file name.
constexpr std::size_t event_buffer_size = 4 * (sizeof(inotify_event) + NAME_MAX + 1);

}  // namespace

bool names_replacement(std::span<const char> bytes, std::string_view leaf) {
  std::size_t at = 0;
  while (at + sizeof(inotify_event) <= bytes.size()) {
    inotify_event event{};
    std::memcpy(&event, bytes.data() + at, sizeof event);
    const std::size_t name_at = at + sizeof event;
    if (event.len > bytes.size() - name_at) return false;
    const std::string_view padded(bytes.data() + name_at, event.len);
    const std::string_view name = padded.substr(0, padded.find('\0'));
    if ((event.mask & replacement_events) != 0 && name == leaf) return true;
    at = name_at + event.len;
  }
  return false;
}

FileReplacementWatch::FileReplacementWatch(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(path.substr(0, slash));
  leaf_ = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0 && ::inotify_add_watch(fd_, directory.c_str(), replacement_events) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FileReplacementWatch::~FileReplacementWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileReplacementWatch::wait(std::chrono::milliseconds bound) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + bound;
  if (fd_ < 0) {
    std::this_thread::sleep_until(deadline);
    return false;
  }
  alignas(inotify_event) char buffer[event_buffer_size];
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd_, POLLIN, 0};
    const int n = ::poll(&ready, 1, int(left.count()));
    if (n < 0 && errno != EINTR) {
      std::this_thread::sleep_until(deadline);
      return false;
    }
    if (n <= 0) continue;
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno != EINTR && errno != EAGAIN) {
      std::this_thread::sleep_until(deadline);
      return false;
    }
    if (got > 0 && names_replacement(std::span<const char>(buffer, std::size_t(got)), leaf_)) return true;
  }
}

}  // namespace pagewright
