// Waiting for a file that another process replaces: the modem daemon writes
// its statistics file beside the old one and renames it into place.
//
// The file's identity is looked at with stat, first after a tenth of a
// millisecond and then at doubling intervals up to a few milliseconds. (A
// directory watch through inotify sees the rename at once, but closing an
// inotify instance waits for the kernel's grace period, tens of
// milliseconds on a busy machine: longer than the daemon takes to answer.)
#pragma once

#include <sys/types.h>
#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

namespace pagewright {

// What tells one version of a file from the next: a rename into place gives
// a new inode, a rewrite in place a new change time or size.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
};
bool operator==(const FileIdentity& a, const FileIdentity& b);

// The identity of path as it stands (exists false when it cannot be
// examined).
FileIdentity identity_of(const char* path);

// Notes the file's identity at construction, so that a replacement between
// construction and wait() is not missed.
class FileReplacementWatch {
 public:
  explicit FileReplacementWatch(std::string_view path);

  // Returns as soon as the file's identity differs from the one noted
  // (true) or when bound has passed (false).
  bool wait(std::chrono::milliseconds bound) const;

 private:
  std::string path_;
  FileIdentity before_;
};

}  // namespace pagewright
