// A temporary directory for tests of file-reading code, removed with its
// contents when the test ends.
#pragma once

#include "tests/support/box_test.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gw-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) != nullptr) dir_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The path of name inside the directory.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Writes name with content; returns its path.
  std::string file(const std::string& name, const std::string& content) const {
    write_file(path(name), content);
    return path(name);
  }
  // A path inside the directory that does not exist.
  std::string missing() const { return path("missing"); }

 private:
  std::string dir_;
};

}  // namespace testsupport
