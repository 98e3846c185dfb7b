// The job spool and the unfinished-jobs list on a real file system.
#include "mdmrelay/daemon/job_spool.h"
#include "mdmrelay/daemon/job_store.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace mdmrelay {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh directory with an empty spool directory in it. The root path has no
// trailing slash, so the tests append names that begin with one.
class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/spoolXXXXXX";
    root_ = ::mkdtemp(tmpl);
    fs::create_directories(root_ + "/spool");
  }
  void TearDown() override { fs::remove_all(root_); }
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the next line runs. The parent directory must exist already, since a failed open goes
  // unnoticed here.
  void write(const std::string& p, const std::string& text) { std::ofstream(root_ + p) << text; }
  std::string root_;
};

TEST_F(Tree, SpoolOpensOnlyRegularFilesDirectlyInside) {
  write("/spool/job", "x");
  write("/secret", "s");
  fs::create_symlink(root_ + "/secret", root_ + "/spool/link");
  ::mkfifo((root_ + "/spool/fifo").c_str(), 0600);
  fs::create_directories(root_ + "/spool/dir");
  const JobSpool spool(root_ + "/spool");
  std::string why;
  EXPECT_TRUE(spool.open(root_ + "/spool/job", &why)) << why;
  // Each row pairs a path with the exact reason expected. The spoolx row catches a bare prefix
  // comparison, because its path also begins with the text of the spool directory.
  struct Case {
    std::string path;
    const char* why;
  } refused[] = {
      // clang-format off
      {root_ + "/secret", "the path is not inside the job directory"},
      {root_ + "/spool", "the path is not inside the job directory"},
      {root_ + "/spoolx/job", "the path is not inside the job directory"},
      {root_ + "/spool/../secret", "the path is not directly inside the job directory"},
      {root_ + "/spool/dir/job", "the path is not directly inside the job directory"},
      {root_ + "/spool/..", "the path names no file"},
      {root_ + "/spool/link", "the job file is a symbolic link"},
      {root_ + "/spool/fifo", "the job file is not a regular file"},
      {root_ + "/spool/dir", "the job file is not a regular file"},
      {root_ + "/spool/missing", "the job file cannot be opened"},
      {root_ + "/spool/a\nb", "the path holds control characters"},
      // clang-format on
  };
  // Removal has to refuse the same paths as opening, or a bad job name could delete a file that it
  // could not read.
  for (const auto& c : refused) {
    EXPECT_FALSE(spool.open(c.path, &why)) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
    EXPECT_FALSE(spool.remove(c.path)) << c.path;
  }
  EXPECT_TRUE(fs::exists(root_ + "/secret"));
  // is_symlink looks at the link itself, while exists would follow it to the secret file and miss
  // a deleted link.
  EXPECT_TRUE(fs::is_symlink(root_ + "/spool/link"));
  EXPECT_TRUE(spool.remove(root_ + "/spool/job"));
  EXPECT_FALSE(fs::exists(root_ + "/spool/job"));
}

TEST_F(Tree, SpoolReachedThroughALinkIsRefused) {
  // The job is a plain file directly inside the directory, so the alias in the spool's own path is
  // the only ground for refusal.
  fs::create_directory_symlink(root_ + "/spool", root_ + "/alias");
  write("/spool/job", "x");
  const JobSpool spool(root_ + "/alias");
  std::string why;
  EXPECT_FALSE(spool.open(root_ + "/alias/job", &why));
  EXPECT_EQ(why, "the job directory is reached through a symbolic link");
  EXPECT_FALSE(spool.remove(root_ + "/alias/job"));
  EXPECT_TRUE(fs::exists(root_ + "/spool/job"));
}

// Trailing slashes are trimmed, but a relative path, a parent step, a doubled slash in the middle
// or an empty value gives no directory at all.
TEST(SpoolDir, SettingsValues) {
  EXPECT_EQ(normal_spool_dir("/var/spool/sms"), "/var/spool/sms");
  EXPECT_EQ(normal_spool_dir("/var/spool/sms//"), "/var/spool/sms");
  EXPECT_EQ(normal_spool_dir("var/spool"), std::nullopt);
  EXPECT_EQ(normal_spool_dir("/var/../etc"), std::nullopt);
  EXPECT_EQ(normal_spool_dir("/var//spool"), std::nullopt);
  EXPECT_EQ(normal_spool_dir(""), std::nullopt);
}

TEST_F(Tree, StoreReplacesTheListWhole) {
  const JobStore store(root_ + "/list", root_ + "/list.lock");
  // Nothing has been saved yet, so a missing list file must load as an empty list.
  EXPECT_TRUE(store.load().empty());
  // The second entry's text holds a space and must come back whole.
  ASSERT_TRUE(store.save({{64, 1, -1, "/spool/a"}, {0, 0, 0, "api /spool/job-1-1"}}));
  const auto back = store.load();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].text, "api /spool/job-1-1");
  EXPECT_EQ(back[0].offset, 64u);
  // No temporary file is left behind.
  int files = 0;
  // The iterator does not descend and the spool is a directory, so only files directly under the
  // root add one each.
  for (const auto& e : fs::directory_iterator(root_)) files += e.is_regular_file();
  EXPECT_EQ(files, 2);  // the list and the lock
  // Saving an empty list removes the file instead of leaving an empty one.
  ASSERT_TRUE(store.save({}));
  EXPECT_FALSE(fs::exists(root_ + "/list"));
}

}  // namespace
}  // namespace mdmrelay
