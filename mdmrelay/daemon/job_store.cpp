#include "mdmrelay/daemon/job_store.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>

namespace mdmrelay {

namespace {

// Holds the advisory lock for a scope. Other daemons hold it only for a
// file replacement, so the wait is short; after two seconds the update goes
// ahead rather than hang the daemon behind a stuck peer.
class ListLock {
 public:
  explicit ListLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) return;
    for (int i = 0; i < 200; ++i) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      const timespec ten_ms{0, 10L * 1000 * 1000};
      ::nanosleep(&ten_ms, nullptr);
    }
  }
  ~ListLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

std::vector<UnfinishedJob> JobStore::load(bool* cut) const {
  ListLock lock(lock_);
  bool longer = false;
  std::string text = read_bounded(list_, settings_file_max, &longer).value_or("");
  // A list cut at the limit ends with its last whole line.
  if (longer) text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  if (cut != nullptr) *cut = longer;
  return parse_unfinished_list(text);
}

bool JobStore::save(const std::vector<UnfinishedJob>& jobs) const {
  ListLock lock(lock_);
  if (jobs.empty()) return ::unlink(list_.c_str()) == 0 || errno == ENOENT;
  std::string text;
  for (const auto& j : jobs) text += unfinished_line(j);
  return replace_file(list_, text, Durability::synced);
}

}  // namespace mdmrelay
