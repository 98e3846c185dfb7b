#include "file_text.h"

#include "common-corvane/fd/fd.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace pagewright {

std::optional<std::string> read_file_text(const char* path, std::size_t limit) {
  const corvane::Fd fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  std::string text;
  char block[4096];
  while (text.size() < limit) {
    const ssize_t n = ::read(fd.get(), block, std::min(sizeof block, limit - text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(block, std::size_t(n));
  }
  return text;
}

}  // namespace pagewright
