#include "mdmrelay/daemon/files.h"

#include "common-corvane/parsing/parsing.h"
#include "mdmrelay/appliance.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

namespace mdmrelay {

std::optional<std::string> read_settings(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging if the path is a FIFO with no writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[4096];
  while (out.size() < settings_file_max) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the loop like the end of the file, so the bytes read so far are still
    // returned.
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // The last block can overshoot the limit, as the loop tests the size only before each read.
  if (out.size() > settings_file_max) out.resize(settings_file_max);
  return out;
}

std::optional<std::string> read_setting(const std::string& path, const char* key, std::size_t max) {
  // One byte more than max leaves room for the closing NUL.
  std::vector<char> buf(max + 1, '\0');
  if (corvane::read_key_value(path.c_str(), key, buf.data(), static_cast<int>(buf.size())) != corvane::kv_found)
    return std::nullopt;
  return std::string(buf.data());
}

bool replace_file(const std::string& path, std::string_view text, Durability durability) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string tmp = dir + "/." + name + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  int why = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      why = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok && durability == Durability::synced && ::fsync(fd) != 0) {
    ok = false;
    why = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = errno;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
  if (ok) why = errno;
  ::unlink(tmp.c_str());
  errno = why;
  return false;
}

std::optional<std::string> read_bounded(const std::string& path, std::size_t max, bool* cut) {
  if (cut != nullptr) *cut = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[4096];
  while (out.size() <= max) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (out.size() > max) {
    out.resize(max);
    if (cut != nullptr) *cut = true;
  }
  return out;
}

}  // namespace mdmrelay
