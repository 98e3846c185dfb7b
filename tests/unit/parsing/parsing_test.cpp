#include "common-corvane/parsing/parsing.h"
#include "tests/support/box_test.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace corvane;
using testsupport::read_file;
using testsupport::write_file;

using testsupport::ScratchDir;

TEST(DetectModelNo, CopiesTheFirstLineOrTheDefault) {
  ScratchDir dir;
  struct Case {
    const char* name;
    const char* content;  // nullptr: no model file
    int len;
    std::string want;  // the len bytes written (or kept)
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"missing file, room for the default", nullptr, 10, std::string("GW1-MDM\0x\0", 10)},
      {"missing file, cut to len - 1", nullptr, 5, std::string("GW1-\0xxxx\0", 10)},
      {"line with newline kept, zero padded", "GW4-MDM\nsecond\n", 10, std::string("GW4-MDM\n\0\0", 10)},
      {"line as long as len: no terminator", "GW8-MDM\n", 4, std::string("GW8-xxxxx\0", 10)},
      {"empty file leaves the buffer", "", 10, std::string("xxxxxxxxx\0", 10)},
      // clang-format on
  };
  for (const auto& c : cases) {
    const std::string path = c.content ? dir.file("model", c.content) : dir.missing();
    char buf[10];
    std::memset(buf, 'x', sizeof buf);
    buf[9] = '\0';
    EXPECT_EQ(detect_model_no_at(path.c_str(), buf, c.len), buf) << c.name;
    EXPECT_EQ(std::string(buf, sizeof buf), c.want) << c.name;
  }
  char buf[4];
  EXPECT_EQ(detect_model_no_at(dir.missing().c_str(), buf, 0), nullptr);
  EXPECT_EQ(detect_model_no_at(dir.missing().c_str(), buf, -3), nullptr);
  EXPECT_EQ(detect_model_no_at(dir.missing().c_str(), nullptr, 4), nullptr);
}

// The match is case sensitive and needs all seven characters, so "GW4-MD" falls back to 1, as does
// any unknown model here. Text after the seventh character, such as the newline kept from the
// file, is ignored.
TEST(ModemCount, TellsModelsByTheirFirstSevenCharacters) {
  EXPECT_EQ(modem_count_of_model("GW8-MDM\n"), 8);
  EXPECT_EQ(modem_count_of_model("GW4-MDM\n"), 4);
  EXPECT_EQ(modem_count_of_model("GW4-MDM-extra"), 4);
  EXPECT_EQ(modem_count_of_model("gw4-mdm"), 1);
  EXPECT_EQ(modem_count_of_model("GW4-MD"), 1);
  EXPECT_EQ(modem_count_of_model("GW1-MDM"), 1);
  EXPECT_EQ(modem_count_of_model(""), 1);
}

// Letters a to h map to 0 to 7. An unknown path also gives 0, so a caller cannot tell it from the
// first modem.
TEST(ModemIndex, ComparesTheWholeDevicePath) {
  EXPECT_EQ(get_modem_index("/dev/ttyMU1a"), 0);
  EXPECT_EQ(get_modem_index("/dev/ttyMU1c"), 2);
  EXPECT_EQ(get_modem_index("/dev/ttyMU1h"), 7);
  EXPECT_EQ(get_modem_index("/dev/ttyMU1i"), 0);
  EXPECT_EQ(get_modem_index("/dev/ttyMU1h2"), 0);
  EXPECT_EQ(get_modem_index("/dev/ttyMU1"), 0);
  EXPECT_EQ(get_modem_index(""), 0);
  EXPECT_EQ(get_modem_index(nullptr), 0);
}

// A result of 0 is ambiguous: an empty file gives it too.
TEST(FileSize, GivesZeroWhenThePathCannotBeExamined) {
  ScratchDir dir;
  EXPECT_EQ(get_file_size(dir.file("f", "12345").c_str()), 5);
  EXPECT_EQ(get_file_size(dir.file("empty", "").c_str()), 0);
  EXPECT_EQ(get_file_size(dir.missing().c_str()), 0);
  EXPECT_EQ(get_file_size(nullptr), 0);
}

// This is more than trimming a line end: in "one\ntwo" the last newline is in the middle, so "two"
// is lost.
TEST(CutNewline, CutsAtTheLastNewline) {
  std::string a = "one\ntwo\n";
  EXPECT_STREQ(cut_newline(a.data()), "one\ntwo");
  std::string b = "no newline";
  EXPECT_STREQ(cut_newline(b.data()), "no newline");
  std::string c = "one\ntwo";
  EXPECT_STREQ(cut_newline(c.data()), "one");
  EXPECT_EQ(cut_newline(nullptr), nullptr);
}

TEST(KeyValueReader, FindsTheFirstWholeKeyWithAValue) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string content;
    const char* key;
    int len;
    int want_result;
    const char* want_value;  // what dest holds afterwards
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"plain line", "sigVal=25\n", "sigVal", 16, kv_found, "25"},
      {"cut to len - 1", "sigVal=25\n", "sigVal", 2, kv_found, "2"},
      {"len 1 gives an empty value", "sigVal=25\n", "sigVal", 1, kv_found, ""},
      {"the whole key must match", "sigVal=25\n", "sig", 16, kv_no_key, "untouched"},
      {"first matching line wins", "a=1\na=2\n", "a", 16, kv_found, "1"},
      {"no newline at the end", "x=1\nkey=last", "key", 16, kv_found, "last"},
      {"blank ends the key, value keeps the rest", "key = v\n", "key", 16, kv_found, "= v"},
      {"leading blanks and = skipped", "  ==key=v\n", "key", 16, kv_found, "v"},
      {"key without value skipped, search goes on", "key\nkey=\nkey=2\n", "key", 16, kv_found, "2"},
      {"value keeps a carriage return", "key=v\r\n", "key", 16, kv_found, "v\r"},
      {"value with = inside", "key=a=b\n", "key", 16, kv_found, "a=b"},
      {"empty file", "", "key", 16, kv_no_key, "untouched"},
      // clang-format on
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("kv", c.content);
    // The marker is set afresh for each case, which shows that dest is not written when the key is
    // absent.
    char dest[16] = "untouched";
    EXPECT_EQ(read_key_value(path.c_str(), c.key, dest, c.len), c.want_result) << c.name;
    EXPECT_STREQ(dest, c.want_value) << c.name;
  }
  char dest[16] = "untouched";
  EXPECT_EQ(read_key_value(dir.missing().c_str(), "key", dest, 16), kv_no_file);
  EXPECT_STREQ(dest, "untouched");
  // The path is missing here as well, so this result shows that a bad argument takes precedence
  // over kv_no_file.
  EXPECT_EQ(read_key_value(dir.missing().c_str(), "key", dest, 0), kv_bad_argument);
  EXPECT_EQ(read_key_value(nullptr, "key", dest, 16), kv_bad_argument);
  EXPECT_EQ(read_key_value(dir.missing().c_str(), nullptr, dest, 16), kv_bad_argument);
  EXPECT_EQ(read_key_value(dir.missing().c_str(), "key", nullptr, 16), kv_bad_argument);
}

TEST(KeyValueReader, ReadsLongLinesInChunks) {
  ScratchDir dir;
  // A 1030-character line is read as 1023 characters, then the rest: the
  // rest counts as a line of its own.
  const std::string filler(1023 - 4, 'f');
  // "pad=" and 1019 filler characters make exactly 1023, so the second chunk begins at "key=tail".
  // With one more filler character it would begin "fkey" and the key would not match.
  const std::string path = dir.file("kv", "pad=" + filler + "key=tail\n");
  char dest[16] = "";
  EXPECT_EQ(read_key_value(path.c_str(), "key", dest, 16), kv_found);
  EXPECT_STREQ(dest, "tail");
}

// Passing nullptr continues in the string given last, so the order of the calls matters. A tail
// without a closing separator is never returned: "a^|^b" yields "a" and then nullptr, even when
// asked again. Two separators in a row give an empty field instead of being merged.
TEST(FieldSplitter, ReturnsSeparatorEndedFieldsOnly) {
  std::string body = "a^|^b^|^";
  EXPECT_STREQ(split_field(body.data(), "^|^"), "a");
  EXPECT_STREQ(split_field(nullptr, "^|^"), "b");
  EXPECT_EQ(split_field(nullptr, "^|^"), nullptr);

  std::string unended = "a^|^b";
  EXPECT_STREQ(split_field(unended.data(), "^|^"), "a");
  EXPECT_EQ(split_field(nullptr, "^|^"), nullptr);
  EXPECT_EQ(split_field(nullptr, "^|^"), nullptr);

  std::string empty_field = "a^|^^|^c^|^";
  EXPECT_STREQ(split_field(empty_field.data(), "^|^"), "a");
  EXPECT_STREQ(split_field(nullptr, "^|^"), "");
  EXPECT_STREQ(split_field(nullptr, "^|^"), "c");
  EXPECT_EQ(split_field(nullptr, "^|^"), nullptr);

  // The separator is a whole string, not a set of characters.
  std::string partial = "a^|b|^c^|^";
  EXPECT_STREQ(split_field(partial.data(), "^|^"), "a^|b|^c");
}

TEST(FieldSplitter, KeepsTheSavedPositionWhenNothingIsFound) {
  char* saved = nullptr;
  std::string body = "x^|^y]|[z^|^";
  EXPECT_STREQ(split_field_r(body.data(), "^|^", &saved), "x");
  std::string other = "no separator";
  // The failed search in another string must leave saved pointing at "y]|[z^|^", which the next
  // call proves by returning "y". That call also switches separator, so one saved position can
  // serve nested formats.
  EXPECT_EQ(split_field_r(other.data(), "^|^", &saved), nullptr);
  EXPECT_STREQ(split_field_r(nullptr, "]|[", &saved), "y");
  EXPECT_STREQ(split_field_r(nullptr, "^|^", &saved), "z");
  EXPECT_EQ(split_field_r(nullptr, "^|^", &saved), nullptr);
  // Without a place to save the position the call gives nullptr, even for a valid string. The same
  // holds when there is neither a string nor a saved position.
  EXPECT_EQ(split_field_r(body.data(), "^|^", nullptr), nullptr);
  char* none = nullptr;
  EXPECT_EQ(split_field_r(nullptr, "^|^", &none), nullptr);
}

TEST(LameImitationTr, ReplacesEveryOccurrenceAndTraces) {
  struct Case {
    std::string text;
    char oldc, newc;
    const char* want;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"+4412345", '+', ' ', " 4412345"},
      {"a+b+c", '+', '-', "a-b-c"},
      {"none", '+', ' ', "none"},
      {"same", 's', 's', "same"},  // equal characters: nothing to do, no hang
      {"a+b+c", '+', '\0', "a"},
      // clang-format on
  };
  // Each case is copied because the function edits the text in place, and the table is const.
  for (auto c : cases) {
    testing::internal::CaptureStderr();
    char* got = lame_imitation_tr(c.text.data(), c.oldc, c.newc);
    const std::string trace = testing::internal::GetCapturedStderr();
    // The returned pointer is the argument itself, so no new string is allocated for the caller to
    // free.
    EXPECT_EQ(got, c.text.data());
    EXPECT_STREQ(got, c.want);
    EXPECT_NE(trace.find("debug: common-corvane/parsing/parsing.cpp: entering lame_imitation_tr(str:["),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("debug: common-corvane/parsing/parsing.cpp: exiting  lame_imitation_tr(str:["),
              std::string::npos)
        << trace;
  }
  // Googletest allows one stderr capture at a time, so each must be fetched before the next
  // starts. The exact text shows that the exit trace prints the string after replacement: [+1] on
  // entry, [ 1] on exit.
  testing::internal::CaptureStderr();
  std::string plus = "+1";
  lame_imitation_tr(plus.data(), '+', ' ');
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "debug: common-corvane/parsing/parsing.cpp: entering lame_imitation_tr(str:[+1], oldc:[+], newc:[ ]\n"
            "debug: common-corvane/parsing/parsing.cpp: exiting  lame_imitation_tr(str:[ 1], oldc:[+], newc:[ ]\n");
  EXPECT_EQ(lame_imitation_tr(nullptr, '+', ' '), nullptr);
}

class ModelFileInBox : public testsupport::BoxTest {};

TEST_F(ModelFileInBox, ModemCountReadsTheApplianceModelFile) {
  // This has to come before the first write, as it relies on the model file being absent.
  EXPECT_EQ(get_modem_count(), 1);  // no model file
  char buf[10] = {};
  EXPECT_STREQ(detect_model_no(buf, 9), "GW1-MDM");
  write_file("/var/run/model-no", "GW8-MDM\n");
  // The count follows each rewrite of the file, from 8 to 4, so it is read again per call and not
  // cached.
  EXPECT_EQ(get_modem_count(), 8);
  write_file("/var/run/model-no", "GW4-MDM\n");
  EXPECT_EQ(get_modem_count(), 4);
  EXPECT_EQ(read_file("/var/run/model-no"), "GW4-MDM\n");
}
