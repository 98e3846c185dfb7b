// Tests that run the real binaries inside the appliance box derive from
// BoxTest: the process enters the box at the first such test, and every
// test starts from a fresh /var filled from its fixture tree.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// tests/fixtures/<name>
std::string fixture_path(const std::string& name);

// A program of the build, by its path below the build directory, for
// example binary("bench/modem-sim/modem-sim"). The shipped programs
// (pagewright/, mdmrelay/) are those under test, the bench's (bench/) the
// native build's: in a pass against a cross build the two differ.
std::string binary(const std::string& relative);

// The command that starts a shipped program under test ("pagewright",
// "mdmrelay"): its path, or, for a cross build, the emulator through a link
// named after the program (so the process carries the program's name)
// followed by the path. Arguments go after it.
std::vector<std::string> product_command(const std::string& program);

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
