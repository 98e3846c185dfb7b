/*
 * Makes a page request wait until the session files hold its own user's lines, and keeps them so
 * while it reads. The constructor takes the shared files' locks, then the gate, then the readers
 * lock, all against one deadline; on a failure it sets error_ and stops. Requests with the same
 * lines share the readers lock, while one that must rewrite the files needs it alone.
 */
#include "page_hold.h"

#include "session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <cerrno>
#include <thread>

namespace web_front {
namespace {

constexpr auto lock_poll = std::chrono::milliseconds(10);

bool flock_until(int fd, int how, std::chrono::steady_clock::time_point deadline) {
  // Tries at least once, even past the deadline; it polls because flock has no time-out of its
  // own.
  while (::flock(fd, how | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(lock_poll);
  }
  return true;
}

}  // namespace

PageHold::PageHold(const std::vector<SharedFiles>& shared, const std::string& user_text, const std::string& id_text,
                   std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  auto left = [&] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
  };
  for (const SharedFiles f : shared) {
    shared_.push_back(std::make_unique<FileLock>(lock_file_of(f), left()));
    if (!shared_.back()->held()) {
      error_ = "busy";
      return;
    }
  }
  // A local, so the gate opens again when the constructor returns, while shared_ and readers_ stay
  // with the object.
  FileLock gate(session_files_gate, left());
  if (!gate.held()) {
    error_ = "busy";
    return;
  }
  readers_ = Fd(::open(session_files_readers, O_RDWR | O_CREAT | O_CLOEXEC, 0660));
  if (readers_.get() < 0) {
    error_ = "the session files' lock cannot be opened";
    return;
  }
  const bool present = read_file(session_user_file) == user_text && read_file(user_id_file) == id_text;
  if (present) {
    // Writers hold the readers lock only while they hold the gate.
    if (!flock_until(readers_.get(), LOCK_SH, deadline)) error_ = "busy";
    return;
  }
  // Another user's pages may be reading the present lines: wait for them.
  if (!flock_until(readers_.get(), LOCK_EX, deadline)) {
    error_ = "busy";
    return;
  }
  if (!write_file(session_user_file, user_text) || !write_file(user_id_file, id_text)) {
    error_ = "the session files cannot be written";
    return;
  }
  // Nobody can take the readers lock while the gate is held.
  if (::flock(readers_.get(), LOCK_SH) != 0) error_ = "the session files' lock cannot be shared";
}

void PageHold::release_session_files() {
  // Lets another user's request rewrite the session files before this object ends; the shared
  // files' locks stay held.
  if (readers_.get() >= 0) ::flock(readers_.get(), LOCK_UN);
}

}  // namespace web_front
