// Waiting for a file that another process replaces: the modem daemon writes
// its statistics file beside the old one and renames it into place.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>

namespace pagewright {

// True when the inotify events in bytes (whole struct inotify_event records,
// as one read of a directory watch gives them) tell that the file named leaf
// was renamed into the directory or written and closed there.
bool names_replacement(std::span<const char> bytes, std::string_view leaf);

// Watches the directory of path from construction on, so that a
// replacement between construction and wait() is not missed.
class FileReplacementWatch {
 public:
  explicit FileReplacementWatch(std::string_view path);
  ~FileReplacementWatch();
  FileReplacementWatch(const FileReplacementWatch&) = delete;
  FileReplacementWatch& operator=(const FileReplacementWatch&) = delete;

  // False when the watch could not be set up: wait() then waits its bound.
  bool watching() const { return fd_ >= 0; }

  // Returns as soon as the file has been replaced since construction (true)
  // or when bound has passed (false).
  bool wait(std::chrono::milliseconds bound);

 private:
  int fd_ = -1;
  std::string leaf_;
};

}  // namespace pagewright
