// Waiting for a file another process replaces: the event records that count
// and the watch itself against real renames and writes.
#include "pagewright/services/file_watch.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/inotify.h>
#include <thread>

using namespace pagewright;
using testsupport::ScratchDir;

namespace {

// One inotify record as the kernel writes it: the name zero-padded.
std::string event_record(std::uint32_t mask, const std::string& name, std::size_t padded_length) {
  inotify_event e{};
  e.mask = mask;
  e.len = std::uint32_t(padded_length);
  std::string bytes(reinterpret_cast<const char*>(&e), sizeof e);
  std::string padded = name;
  padded.resize(padded_length, '\0');
  return bytes + padded;
}

// A bound no answer on a loaded machine comes near.
constexpr std::chrono::milliseconds long_bound{30000};

}  // namespace

TEST(FileReplacement, CountsARenameOrACloseAfterWritingOfTheNameOnly) {
  const std::string stats = "sms_stats_modem0";
  struct Case {
    const char* what;
    std::string bytes;
    bool replaced;
  } cases[] = {
      {"renamed into place", event_record(IN_MOVED_TO, stats, 32), true},
      {"written and closed", event_record(IN_CLOSE_WRITE, stats, 20), true},
      {"the temporary file beside it", event_record(IN_CLOSE_WRITE, stats + ".tmp", 32), false},
      {"a longer name it begins", event_record(IN_MOVED_TO, stats + "1", 32), false},
      {"moved away", event_record(IN_MOVED_FROM, stats, 32), false},
      {"after another record", event_record(IN_CLOSE_WRITE, "x", 16) + event_record(IN_MOVED_TO, stats, 32), true},
      {"a record cut short", event_record(IN_MOVED_TO, stats, 32).substr(0, sizeof(inotify_event) + 8), false},
      {"no record", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(names_replacement(std::span<const char>(c.bytes.data(), c.bytes.size()), stats), c.replaced) << c.what;
}

TEST(FileReplacement, EndsWhenTheFileIsRenamedIntoPlaceNotWhenItsNeighbourIs) {
  ScratchDir dir;
  const std::string path = dir.file("stats", "old\n");
  FileReplacementWatch watch(path);
  ASSERT_TRUE(watch.watching());
  std::thread writer([&] {
    dir.file("other", "x\n");
    dir.file("stats.tmp", "new\n");
    std::rename(dir.path("stats.tmp").c_str(), path.c_str());
  });
  EXPECT_TRUE(watch.wait(long_bound));
  writer.join();
}

TEST(FileReplacement, ARenameBeforeTheWaitStillCounts) {
  ScratchDir dir;
  const std::string path = dir.file("stats", "old\n");
  FileReplacementWatch watch(path);
  dir.file("stats.tmp", "new\n");
  ASSERT_EQ(std::rename(dir.path("stats.tmp").c_str(), path.c_str()), 0);
  EXPECT_TRUE(watch.wait(long_bound));
}

TEST(FileReplacement, WithoutAnAnswerTheWholeBoundPasses) {
  ScratchDir dir;
  const std::string path = dir.file("stats", "old\n");
  FileReplacementWatch watch(path);
  dir.file("other", "x\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(watch.wait(std::chrono::milliseconds(50)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(FileReplacement, AWatchThatCannotBeSetUpWaitsItsBound) {
  FileReplacementWatch watch("/nonexistent-directory/stats");
  EXPECT_FALSE(watch.watching());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(watch.wait(std::chrono::milliseconds(30)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}
