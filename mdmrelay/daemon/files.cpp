/*
 * Reads settings files and replaces files whole, using plain descriptors and reporting failure
 * through the return value. The readers cap how much they accept, and the writer puts its text
 * under a temporary name and renames it only once everything has been written and closed.
 */
#include "mdmrelay/daemon/files.h"

#include "common-corvane/parsing/parsing.h"
#include "mdmrelay/appliance.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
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

bool replace_file(const std::string& path, std::string_view text) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // For "/a/b" this gives "/a/.b.tmp". Staying in the same directory keeps the rename within one
  // file system.
  const std::string tmp = dir + "/." + name + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // A write error may surface only at close, so a failed close also prevents the rename.
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

}  // namespace mdmrelay
