// The appliance's tools run without a shell: the file, the words and the
// result as "tool words > file" gives them.
#include "pagewright/services/program_run.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

using namespace pagewright;
using testsupport::ScratchDir;

TEST(ToolRun, TheToolsOutputReplacesTheFileAndItsStatusIsGiven) {
  ScratchDir dir;
  const std::string file = dir.file("answer", "an older and longer answer\n");
  // The last word holds a blank on purpose. Passed on as one argument it prints "two words|";
  // split as a shell would split it, it would print "two|words|".
  const std::array<const char*, 3> words = {"printf", "%s|", "two words"};
  EXPECT_EQ(run_tool_to_file(words, file.c_str()), 0);
  EXPECT_EQ(testsupport::read_file(file), "two words|");

  const std::array<const char*, 1> failing = {"false"};
  // A tool that ran and failed gives its own exit status, and the file is emptied even though
  // nothing was printed.
  EXPECT_EQ(run_tool_to_file(failing, file.c_str()), 1);
  EXPECT_EQ(testsupport::read_file(file), "");
}

TEST(ToolRun, AMissingToolLeavesAnEmptyFileAndAFileThatCannotBeOpenedRunsNothing) {
  ScratchDir dir;
  const std::string file = dir.file("answer", "old\n");
  const std::array<const char*, 2> missing = {"no-such-tool-of-the-appliance", "-s"};
  // The file is emptied although the tool never starts, so an old answer cannot be taken for a new
  // one.
  EXPECT_EQ(run_tool_to_file(missing, file.c_str()), tool_not_started);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(testsupport::read_file(file), "");

  const std::string marker = dir.path("ran");
  // The touched file is the evidence: had the tool run despite the unusable output path, the
  // marker would exist.
  const std::array<const char*, 2> touch = {"touch", marker.c_str()};
  EXPECT_EQ(run_tool_to_file(touch, dir.path("no-such-dir/answer").c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(marker));
}
