#include "file_watch.h"

#include <sys/stat.h>
#include <algorithm>
#include <thread>

namespace pagewright {
namespace {

constexpr std::chrono::microseconds first_look{100};
constexpr std::chrono::microseconds longest_interval{4000};

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

bool operator==(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return true;
  return a.device == b.device && a.inode == b.inode && a.size == b.size && same_time(a.modified, b.modified) &&
         same_time(a.changed, b.changed);
}

FileIdentity identity_of(const char* path) {
  struct stat st {};
  FileIdentity id;
  if (::stat(path, &st) != 0) return id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.modified = st.st_mtim;
  id.changed = st.st_ctim;
  return id;
}

FileReplacementWatch::FileReplacementWatch(std::string_view path) : path_(path), before_(identity_of(path_.c_str())) {}

bool FileReplacementWatch::wait(std::chrono::milliseconds bound) const {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + bound;
  std::chrono::microseconds interval = first_look;
  for (;;) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_until(std::min(deadline, now + interval));
    if (!(identity_of(path_.c_str()) == before_)) return true;
    interval = std::min(interval * 2, longest_interval);
  }
}

}  // namespace pagewright
