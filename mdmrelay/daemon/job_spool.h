// The job spool: the one directory from which the daemon takes job files.
// Job paths arrive in datagrams from any local sender while the daemon runs
// as root, so a path is accepted only when it names a regular file directly
// inside the spool, with no symbolic link anywhere on the way.
#pragma once

#include "common-corvane/fd/fd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mdmrelay {

class JobSpool {
 public:
  explicit JobSpool(std::string dir) : dir_(std::move(dir)) {}
  const std::string& dir() const { return dir_; }

  // Why a path is not a job file of the spool, or nothing when it may be.
  std::optional<std::string_view> refusal(std::string_view path) const;

  // An open job file, read at positions.
  class File {
   public:
    File() = default;
    File(corvane::Fd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
    bool is_open() const { return fd_.valid(); }
    std::uint64_t size() const { return size_; }
    // Up to len bytes at offset; fewer at the end of the file.
    std::string read_at(std::uint64_t offset, std::size_t len) const;
    void close() { fd_.reset(); }

   private:
    corvane::Fd fd_;
    std::uint64_t size_ = 0;
  };

  // Opens a job file of the spool; on failure says why in *why.
  std::optional<File> open(std::string_view path, std::string* why) const;
  // Deletes a job file of the spool (a regular file, never a link or a file
  // elsewhere). False when nothing was deleted.
  bool remove(std::string_view path) const;

 private:
  // The open spool directory, after checking that its path resolves to
  // itself (no link among its components); none otherwise.
  corvane::Fd open_dir(std::string* why) const;
  std::string dir_;
};

// The spool directory of a settings value: absolute, without trailing
// slashes, no "." or ".." components. Nothing when the value is unusable.
std::optional<std::string> normal_spool_dir(std::string_view value);

}  // namespace mdmrelay
