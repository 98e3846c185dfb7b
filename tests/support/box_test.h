// Tests that run the real binaries inside the appliance box derive from
// BoxTest: the process enters the box at the first such test, and every
// test starts from a fresh /var filled from its fixture tree.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// tests/fixtures/<name>
std::string fixture_path(const std::string& name);

// A program of the build, by its path below the build directory, for
// example binary("pagewright/pagewright").
std::string binary(const std::string& relative);

// Reads a whole file; "" when it cannot be read.
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// Writes (replaces) a file, creating its directories.
void write_file(const std::string& path, const std::string& content);

// Enters the box once per process; "" when inside, else why not.
const std::string& box_unavailable_reason();

class BoxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // The fixture tree copied into /var; "" for an empty /var (with run,
  // config and log).
  virtual std::string fixture() const { return ""; }
};

}  // namespace testsupport
