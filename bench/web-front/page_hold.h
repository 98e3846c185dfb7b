// What a page holds while it renders: the locks of the fixed files it
// shares (page_locks.h), then the session files with its user's lines in
// them. Pages whose session files read the same run together; a page that
// needs other lines waits until the pages reading the present ones are
// done, then rewrites them. Every wait is bounded.
#pragma once

#include "cgi_io.h"
#include "page_locks.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace web_front {

// The lock files of the session files: the gate is held only to look at
// and rewrite them, the readers lock (shared) while pages read them.
inline constexpr const char* session_files_gate = "/var/run/web_front.session_gate.lock";
inline constexpr const char* session_files_readers = "/var/run/web_front.session_readers.lock";

class PageHold {
 public:
  // user_text: the session user file's lines; id_text: the user id file's.
  PageHold(const std::vector<SharedFiles>& shared, const std::string& user_text, const std::string& id_text,
           std::chrono::milliseconds bound);
  // "" when held; else why not ("busy" when a bound ran out).
  const std::string& error() const { return error_; }
  // Lets other users' pages have the session files while this page goes on
  // (it has read them); its shared files stay held.
  void release_session_files();

 private:
  std::vector<std::unique_ptr<FileLock>> shared_;
  Fd readers_;
  std::string error_;
};

}  // namespace web_front
