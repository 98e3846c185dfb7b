#include "box_test.h"

#include "bench/box/box.h"
#include "bench/common/files.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace testsupport {

std::string fixture_path(const std::string& name) { return std::string(GW_FIXTURES_DIR) + "/" + name; }

std::string binary(const std::string& relative) {
  if (relative.starts_with("pagewright/") || relative.starts_with("mdmrelay/"))
    return std::string(GW_PRODUCT_DIR) + "/" + relative;
  if (relative.starts_with("bench/")) return std::string(GW_BENCH_DIR) + "/" + relative;
  return std::string(GW_BINARY_DIR) + "/" + relative;
}

std::vector<std::string> product_command(const std::string& program) {
  const std::string path = binary(program + "/" + program);
  const std::string emulator_dir = GW_PRODUCT_EMULATOR_DIR;
  if (emulator_dir.empty()) return {path};
  return {emulator_dir + "/" + program, path};
}

std::string read_file(const std::string& path) { return bench::read_whole_file(path).value_or(""); }

// symlink_status does not follow links, so a dangling link counts as existing; a failed lookup
// gives false.
bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

void write_file(const std::string& path, const std::string& content) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  bench::write_whole_file(path, content);
}

const std::string& box_unavailable_reason() {
  // Initialised on the first call only, so a failed entry is neither retried nor printed again.
  static const std::string reason = [] {
    std::string r = box::enter();
    if (!r.empty()) std::fprintf(stderr, "%s: tests that need it are skipped\n", r.c_str());
    return r;
  }();
  return reason;
}

void BoxTest::SetUp() {
  // GTEST_SKIP returns here, so the reset never runs outside the box.
  if (const std::string& reason = box_unavailable_reason(); !reason.empty()) GTEST_SKIP() << reason;
  const std::string name = fixture();
  // An empty name stays empty, as fixture_path("") would name the whole fixtures directory.
  const std::string err = box::reset(name.empty() ? "" : fixture_path(name));
  ASSERT_EQ(err, "") << "resetting the box";
}

}  // namespace testsupport
