/*
 * Runs the record reader and the line reader over intact and damaged result files and compares
 * entries, total and end reason. A source supplies the bytes, from memory or from disk, and a
 * reader on top of it hands out one entry per call until it has none left. Only then are the total
 * and the end reason collected, since both are settled by the last call. The table tests share one
 * case type and one comparison, so a new kind of damage needs only a new row. The disk test
 * repeats the essentials with a temporary file, including one that is missing.
 */
#include "pagewright/services/result_file.h"
#include "common-corvane/parsing/parsing.h"
#include "tests/support/box_test.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

using namespace pagewright;
using namespace std::string_literals;

namespace {

// One record as the SMS server frames it: the length, three bytes, the body.
std::string rec(const std::string& body, const std::string& skipped = "   ") {
  // The length covers the three skipped bytes but not its own digits: "Ann^|^" has 6 bytes and
  // becomes "9   Ann^|^". The tests for damaged framing write their lengths by hand instead.
  return std::to_string(body.size() + 3) + skipped + body;
}

// Everything one reader gave. An absent total means that no total entry was met, which differs
// from a total of 0.
struct Reading {
  std::vector<std::string> entries;
  std::optional<int> total;
  ReadEnd end = ReadEnd::reading;
};

// Serves both readers, which offer the same next(), total() and end(). Should the guard run out,
// the end reason is still compared, so a reader that goes on for ever cannot pass.
template <typename Reader>
Reading read_all(Reader& reader) {
  Reading r;
  // Bounded so that a reader that never ends fails instead of hanging.
  for (int guard = 0; guard < 10000; ++guard) {
    std::optional<std::string> entry = reader.next();
    if (!entry) break;
    r.entries.push_back(*entry);
  }
  r.total = reader.total();
  r.end = reader.end();
  return r;
}

Reading records_of(const std::string& bytes) {
  // The source is declared before the reader and so outlives it; the result holds its own strings
  // and can be returned.
  TextSource source(bytes);
  RecordReader reader(source);
  return read_all(reader);
}

Reading lines_of(const std::string& bytes) {
  TextSource source(bytes);
  LineReader reader(source);
  return read_all(reader);
}

struct Case {
  // Describes the input in words and is printed when a comparison fails.
  const char* fault;
  std::string bytes;
  std::vector<std::string> entries;
  std::optional<int> total;
  ReadEnd end;
};

void expect_reading(const Reading& got, const Case& c) {
  EXPECT_EQ(got.entries, c.entries) << c.fault;
  EXPECT_EQ(got.total, c.total) << c.fault;
  EXPECT_EQ(got.end, c.end) << c.fault;
}

}  // namespace

// The end reasons follow from the arithmetic of the length. A length of 0 ends the file, and 1 or
// 2 cannot cover the three skipped bytes, so "2   Ann^|^" is a bad length. "12   Bob" promises 12
// bytes but has 6 left, which makes a short record. Entries read before the damage are kept.
TEST(RecordReader, ReadsEntriesUntilTheTotalAndSurvivesHostileFiles) {
  // Longer than the 511 bytes an entry may hold. The remaining 89 bytes must be skipped, or the
  // next length would be looked for among them.
  const std::string long_body(600, 'a');
  const std::vector<Case> cases = {
      // clang-format off
      {"entries then the total", rec("Ann^|^111^|^friend^|^") + rec("Bob^|^222^|^^|^") + rec("MAX_ELEMENTS=25"),
       {"Ann^|^111^|^friend^|^", "Bob^|^222^|^^|^"}, 25, ReadEnd::total},
      {"MAX_ELEMENTS second record", "24^|^Ann^|^111^|^friend^|^18^|^MAX_ELEMENTS=25",
       {"Ann^|^111^|^friend^|^"}, 25, ReadEnd::total},
      {"records after the total are not read", rec("MAX_ELEMENTS=7") + rec("Ann^|^"), {}, 7, ReadEnd::total},
      {"white space before lengths, any skipped bytes", "\n  9\0\0\0Ann^|^\n\t 18xyzMAX_ELEMENTS=1\n"s,
       {"Ann^|^"}, 1, ReadEnd::total},
      {"no total record", rec("Ann^|^") + rec("Bob^|^") + "\n", {"Ann^|^", "Bob^|^"}, std::nullopt,
       ReadEnd::end_of_data},
      {"empty file", "", {}, std::nullopt, ReadEnd::end_of_data},
      {"zero length ends the file", rec("Ann^|^") + "0   " + rec("Bob^|^"), {"Ann^|^"}, std::nullopt,
       ReadEnd::zero_length},
      {"truncated header", rec("Ann^|^") + "12ab", {"Ann^|^"}, std::nullopt, ReadEnd::short_record},
      {"short record", rec("Ann^|^") + "12   Bob", {"Ann^|^"}, std::nullopt, ReadEnd::short_record},
      {"length beyond the file", "2147483647   Ann^|^", {}, std::nullopt, ReadEnd::short_record},
      {"length beyond int", "99999999999999999999   Ann^|^", {}, std::nullopt, ReadEnd::bad_length},
      {"negative length", "-9   Ann^|^", {}, std::nullopt, ReadEnd::bad_length},
      {"length shorter than the skipped bytes", "2   Ann^|^", {}, std::nullopt, ReadEnd::bad_length},
      {"unreadable length", rec("Ann^|^") + "x9   Bob^|^", {"Ann^|^"}, std::nullopt, ReadEnd::bad_length},
      {"body beyond 511 bytes: cut, next record still found", rec(long_body) + rec("MAX_ELEMENTS=3"),
       {std::string(511, 'a')}, 3, ReadEnd::total},
      {"zero byte inside a body ends its text", rec("Ann^|^\0junk^|^"s) + rec("MAX_ELEMENTS=1"), {"Ann^|^"}, 1,
       ReadEnd::total},
      {"length 3: an empty entry", "3   " + rec("MAX_ELEMENTS=1"), {""}, 1, ReadEnd::total},
      {"total without digits", rec("MAX_ELEMENTS=") , {}, 0, ReadEnd::total},
      // clang-format on
  };
  for (const Case& c : cases) expect_reading(records_of(c.bytes), c);
}

TEST(RecordReader, BodiesSplitIntoFieldsWithTheFieldSplitter) {
  // The splitter works on the characters of this string, so it needs a modifiable copy that lives
  // as long as the loop. at(0) throws, and so fails the test, if no entry was read.
  std::string body = records_of(rec("Ann Lee^|^+4711^|^^|^tail")).entries.at(0);
  char* saved = nullptr;
  std::vector<std::string> fields;
  // The first call passes the text, the later ones null and the saved position.
  for (char* f = corvane::split_field_r(body.data(), "^|^", &saved); f != nullptr;
       f = corvane::split_field_r(nullptr, "^|^", &saved))
    fields.emplace_back(f);
  // The empty field between two separators is kept, but "tail" is not given, because no separator
  // closes it.
  EXPECT_EQ(fields, (std::vector<std::string>{"Ann Lee", "+4711", ""}));
}

TEST(LineReader, ReadsGroupLinesUntilTheTotalLine) {
  // Exceeds the 51 characters of one entry: the line comes out as 51 and then 9 characters.
  const std::string sixty(60, 'g');
  // Fills an entry exactly. The line break that follows must be consumed with it, or an empty
  // entry would appear before "B".
  const std::string fifty_one(51, 'h');
  const std::vector<Case> cases = {
      // clang-format off
      {"groups then the total", "Family\nWork mates\nMAX_ELEMENTS=2\n", {"Family", "Work mates"}, 2, ReadEnd::total},
      {"lines after the total are not read", "A\nMAX_ELEMENTS=12\nB\n", {"A"}, 12, ReadEnd::total},
      {"line of 60 characters: 51, then the rest", sixty + "\nB\n", {sixty.substr(0, 51), sixty.substr(51), "B"},
       std::nullopt, ReadEnd::end_of_data},
      {"line of exactly 51 characters: no empty entry after it", fifty_one + "\nB\n", {fifty_one, "B"},
       std::nullopt, ReadEnd::end_of_data},
      {"last line without newline, no total", "A\nB", {"A", "B"}, std::nullopt, ReadEnd::end_of_data},
      {"empty line is an empty entry", "A\n\nB\n", {"A", "", "B"}, std::nullopt, ReadEnd::end_of_data},
      {"zero byte ends an entry's text", "A\0junk\nB\n"s, {"A", "B"}, std::nullopt, ReadEnd::end_of_data},
      {"empty file", "", {}, std::nullopt, ReadEnd::end_of_data},
      // clang-format on
  };
  for (const Case& c : cases) expect_reading(lines_of(c.bytes), c);
}

TEST(FileSource, ReadsResultFilesFromDiskAndTreatsAMissingFileAsEmpty) {
  // mkdtemp() writes the final name over the X characters, so the template has to be a modifiable
  // array.
  char dir_template[] = "/tmp/result-file-test-XXXXXX";
  const std::string dir = ::mkdtemp(dir_template);
  const std::string path = dir + "/result";
  // A long body makes the reader skip bytes of the file.
  testsupport::write_file(path, rec(std::string(700, 'x')) + rec("Ann^|^") + rec("MAX_ELEMENTS=40"));
  {
    FileSource file(path);
    ASSERT_TRUE(file.is_open());
    RecordReader reader(file);
    const Reading got = read_all(reader);
    // Of the 700 bytes, 511 are kept and 189 skipped; finding "Ann^|^" next shows that the skip
    // ended at the right place in the file.
    EXPECT_EQ(got.entries, (std::vector<std::string>{std::string(511, 'x'), "Ann^|^"}));
    EXPECT_EQ(got.total, 40);
  }
  {
    testsupport::write_file(path, "One\nTwo\nMAX_ELEMENTS=2\n");
    FileSource file(path);
    LineReader reader(file);
    EXPECT_EQ(read_all(reader).entries, (std::vector<std::string>{"One", "Two"}));
  }
  ::unlink(path.c_str());
  // The path was removed just above, so opening fails. The reader then reports end_of_data,
  // exactly as for an empty file; only is_open() tells the two apart.
  FileSource missing(path);
  EXPECT_FALSE(missing.is_open());
  RecordReader reader(missing);
  EXPECT_EQ(reader.next(), std::nullopt);
  EXPECT_EQ(reader.end(), ReadEnd::end_of_data);
  ::rmdir(dir.c_str());
}
