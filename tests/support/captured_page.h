// The page a test prints in-process: standard output pointed at a scratch
// file while alive; finish() flushes the page and gives what it printed.
#pragma once

#include "pagewright/engine/output.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace testsupport {

// Points standard output at a scratch file while alive.
class CapturedStdout {
 public:
  CapturedStdout() {
    char name[] = "/tmp/pw-output-XXXXXX";
    fd_ = ::mkstemp(name);
    path_ = name;
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(fd_, STDOUT_FILENO);
  }
  ~CapturedStdout() {
    restore();
    ::unlink(path_.c_str());
  }
  std::string finish() {
    pagewright::out_flush();
    restore();
    std::string content;
    ::lseek(fd_, 0, SEEK_SET);
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd_, buf, sizeof buf)) > 0) content.append(buf, std::size_t(n));
    return content;
  }

 private:
  void restore() {
    if (saved_ >= 0) {
      ::dup2(saved_, STDOUT_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
  }
  int fd_ = -1;
  int saved_ = -1;
  std::string path_;
};

}  // namespace testsupport
