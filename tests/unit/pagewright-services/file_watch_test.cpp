// Waiting for a file another process replaces: what counts as a new
// version, and the wait against real renames and rewrites.
#include "pagewright/services/file_watch.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace pagewright;
using testsupport::ScratchDir;

namespace {

// A bound no answer on a loaded machine comes near.
constexpr std::chrono::milliseconds long_bound{30000};

}  // namespace

TEST(FileReplacement, ANewInodeSizeOrChangeTimeIsANewVersion) {
  FileIdentity a;
  a.exists = true;
  a.device = 1;
  a.inode = 10;
  a.size = 5;
  a.modified = {100, 1};
  a.changed = {100, 1};
  FileIdentity renamed = a, resized = a, touched = a, missing;
  renamed.inode = 11;
  resized.size = 6;
  touched.changed.tv_nsec = 2;
  EXPECT_TRUE(a == a);
  EXPECT_FALSE(a == renamed);
  EXPECT_FALSE(a == resized);
  EXPECT_FALSE(a == touched);
  EXPECT_FALSE(a == missing);
  EXPECT_TRUE(missing == FileIdentity{});
}

TEST(FileReplacement, EndsWhenTheFileIsRenamedIntoPlaceNotWhenItsNeighbourIs) {
  ScratchDir dir;
  const std::string path = dir.file("stats", "old\n");
  FileReplacementWatch watch(path);
  std::thread writer([&] {
    dir.file("other", "x\n");
    dir.file(".stats.tmp", "new\n");
    std::rename(dir.path(".stats.tmp").c_str(), path.c_str());
  });
  EXPECT_TRUE(watch.wait(long_bound));
  writer.join();
  EXPECT_EQ(testsupport::read_file(path), "new\n");
}

TEST(FileReplacement, AReplacementBeforeTheWaitAndAFileThatAppearsBothCount) {
  ScratchDir dir;
  const std::string path = dir.file("stats", "old\n");
  const FileReplacementWatch watch(path);
  dir.file(".stats.tmp", "new\n");
  ASSERT_EQ(std::rename(dir.path(".stats.tmp").c_str(), path.c_str()), 0);
  EXPECT_TRUE(watch.wait(long_bound));

  const FileReplacementWatch appearing(dir.missing());
  dir.file("missing", "first\n");
  EXPECT_TRUE(appearing.wait(long_bound));
}

TEST(FileReplacement, WithoutAnAnswerTheWholeBoundPasses) {
  ScratchDir dir;
  const std::string path = dir.file("stats", "old\n");
  const FileReplacementWatch watch(path);
  dir.file("other", "x\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(watch.wait(std::chrono::milliseconds(50)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}
