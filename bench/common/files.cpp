/*
 * Reads and writes whole files with bare system calls, looping because one call may move only part
 * of the data. The atomic writer fills a temporary file and renames it over the target, so a
 * reader opening the path finds the old content or the new, not a half-written file.
 */
#include "files.h"

#include "common-corvane/fd/fd.h"

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bench {
namespace {

using corvane::Fd;

constexpr mode_t file_mode = 0644;

std::string failed(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a failure; retrying it could loop for ever.
    if (n <= 0) return false;
    data.remove_prefix(std::size_t(n));
  }
  return true;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  std::string out;
  std::array<char, 65536> buf{};
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    // An error midway drops what was read so far. An empty file is no error: it gives an empty
    // string.
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    out.append(buf.data(), std::size_t(n));
  }
  return out;
}

bool write_whole_file(const std::string& path, std::string_view content) {
  const Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, file_mode));
  return fd.valid() && write_all(fd.get(), content);
}

std::string write_file_atomically(const std::string& path, std::string_view content) {
  const std::string tmp = path + ".bench-tmp";
  {
    const Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, file_mode));
    if (!fd.valid()) return failed("create " + tmp);
    if (!write_all(fd.get(), content)) {
      // The text is made before unlink(), which may change errno.
      std::string err = failed("write " + tmp);
      ::unlink(tmp.c_str());
      return err;
    }
  }
  // The inner block has ended, so the descriptor is closed before the file gets its final name.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string err = failed("rename " + tmp);
    ::unlink(tmp.c_str());
    return err;
  }
  return "";
}

}  // namespace bench
