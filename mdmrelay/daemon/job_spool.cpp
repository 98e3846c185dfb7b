#include "mdmrelay/daemon/job_spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace mdmrelay {

namespace {

bool has_control(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

std::optional<std::string> normal_spool_dir(std::string_view value) {
  std::string_view v = value;
  while (v.size() > 1 && v.back() == '/') v.remove_suffix(1);
  // The trailing slashes are gone by now, so "/var/jobs//" is judged as "/var/jobs". A relative
  // path is refused.
  if (v.empty() || v.front() != '/' || has_control(v)) return std::nullopt;
  // No empty, "." or ".." components.
  std::size_t i = 1;
  while (i < v.size()) {
    const std::size_t next = v.find('/', i);
    const std::string_view comp = v.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i);
    // In "/a//b" the second component starts and ends at index 3, so it is empty and the value is
    // refused.
    if (comp.empty() || comp == "." || comp == "..") return std::nullopt;
    if (next == std::string_view::npos) break;
    i = next + 1;
  }
  return std::string(v);
}

std::optional<std::string_view> JobSpool::refusal(std::string_view path) const {
  if (has_control(path)) return "the path holds control characters";
  // The slash after the directory must be checked too: with "/jobs" as the directory, "/jobs2/x"
  // has the right start but a "2" at index 5.
  if (path.size() <= dir_.size() + 1 || path.substr(0, dir_.size()) != dir_ || path[dir_.size()] != '/')
    return "the path is not inside the job directory";
  const std::string_view name = path.substr(dir_.size() + 1);
  if (name.find('/') != std::string_view::npos) return "the path is not directly inside the job directory";
  if (name == "." || name == "..") return "the path names no file";
  return std::nullopt;
}

std::string JobSpool::File::read_at(std::uint64_t offset, std::size_t len) const {
  std::string out;
  if (!fd_.valid() || offset >= size_) return out;
  out.resize(len);
  std::size_t done = 0;
  while (done < len) {
    const ssize_t n = ::pread(fd_.get(), out.data() + done, len - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return out;
}

corvane::Fd JobSpool::open_dir(std::string* why) const {
  char resolved[PATH_MAX];
  if (::realpath(dir_.c_str(), resolved) == nullptr) {
    if (why) *why = "the job directory does not exist";
    return corvane::Fd();
  }
  if (dir_ != resolved) {
    if (why) *why = "the job directory is reached through a symbolic link";
    return corvane::Fd();
  }
  corvane::Fd fd(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid() && why) *why = "the job directory cannot be opened";
  return fd;
}

std::optional<JobSpool::File> JobSpool::open(std::string_view path, std::string* why) const {
  if (auto r = refusal(path)) {
    if (why) *why = std::string(*r);
    return std::nullopt;
  }
  corvane::Fd dir = open_dir(why);
  if (!dir.valid()) return std::nullopt;
  const std::string name(path.substr(dir_.size() + 1));
  corvane::Fd fd(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  const int open_errno = errno;
  dir.reset();
  if (!fd.valid()) {
    if (why) *why = open_errno == ELOOP ? "the job file is a symbolic link" : "the job file cannot be opened";
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (why) *why = "the job file is not a regular file";
    return std::nullopt;
  }
  return File(std::move(fd), static_cast<std::uint64_t>(st.st_size));
}

bool JobSpool::remove(std::string_view path) const {
  if (refusal(path)) return false;
  const corvane::Fd dir = open_dir(nullptr);
  if (!dir.valid()) return false;
  const std::string name(path.substr(dir_.size() + 1));
  struct stat st {};
  if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::unlinkat(dir.get(), name.c_str(), 0) == 0;
}

}  // namespace mdmrelay
