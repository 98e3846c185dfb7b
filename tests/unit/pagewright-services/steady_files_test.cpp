// The files a page keeps for its whole run, and the readers over their
// text that must read them as the file readers do.
#include "pagewright/services/steady_files.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/network_lists_data.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace pagewright;
using namespace std::string_literals;
using testsupport::ScratchDir;

TEST(SteadyFiles, AnswersEveryLimitFromWhatItReadAndKeepsItsViewsValid) {
  ScratchDir dir;
  const std::string lb = dir.file("lb_conf", "master enable\nslave1 enable u p 10.0.0.1 2040\n");
  SteadyFiles files;
  // A short first ask, then a longer one: the second needs more than was
  // kept and must not be served the cut-short copy.
  EXPECT_EQ(files.text(lb.c_str(), 6), "master");
  const std::optional<std::string_view> whole = files.text(lb.c_str(), 1024);
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, "master enable\nslave1 enable u p 10.0.0.1 2040\n");
  // Short texts sit inside their string: keeping more files must leave the
  // views handed out before pointing at what was read.
  const std::string id = dir.file("user_id", "id=7\n");
  const std::optional<std::string_view> id_text = files.text(id.c_str(), 64);
  for (int i = 0; i < 40; ++i) files.text(dir.file("f" + std::to_string(i), "x").c_str(), 64);
  ASSERT_TRUE(id_text);
  EXPECT_EQ(*id_text, "id=7\n");
  EXPECT_EQ(*whole, "master enable\nslave1 enable u p 10.0.0.1 2040\n");
  // A smaller ask is the same read's beginning.
  EXPECT_EQ(files.text(lb.c_str(), 13), "master enable");
  EXPECT_EQ(files.text(dir.missing().c_str(), 64), std::nullopt);
}

namespace {

// Texts whose reads the text readers must cut exactly as the file readers
// do: long lines in 255-character reads, zero bytes, no final newline.
const std::vector<std::string> tricky_texts = {
    "",
    "id=12\n",
    "other=1\nid=34",
    "ids=1\nid=5\nid=6\n",
    std::string(255, 'a') + "id=9\nid=8\n",  // the key at the start of a read, not of a line
    std::string(254, 'a') + "\nid=3\n",      // the newline is the read's 255th character
    "id=4\0tail\nid=5\n"s,                   // a zero byte ends what the read gives
    "\0id=1\nid=2\n"s,                       //
    "id=" + std::string(300, '7') + "\n",    // a value longer than one read
    std::string(600, 'b'),                   // no newline at all
};

}  // namespace

TEST(SteadyFiles, TheConfigurationRuleOverTextReadsAsTheReaderReadsTheFile) {
  ScratchDir dir;
  int n = 0;
  for (const std::string& text : tricky_texts) {
    const std::string path = dir.file("config" + std::to_string(n++), text);
    std::string from_file;
    const bool found = read_config(path.c_str(), "id", from_file) == 1;
    const std::optional<std::string_view> from_text = config_value_of(text, "id");
    EXPECT_EQ(from_text, found ? std::optional<std::string_view>(from_file) : std::nullopt) << n;
  }
}

TEST(SteadyFiles, SettingsReadsOfTextAreTheLineReadersReads) {
  ScratchDir dir;
  int n = 0;
  for (const std::string& text : tricky_texts) {
    const std::string path = dir.file("settings" + std::to_string(n++), text);
    std::vector<std::string> from_file;
    SettingsLines lines(path.c_str());
    while (const std::optional<std::string_view> read = lines.next()) from_file.emplace_back(*read);
    std::vector<std::string> from_text;
    for (const std::string_view read : settings_reads_of(text)) from_text.emplace_back(read);
    EXPECT_EQ(from_text, from_file) << n;
  }
}
