// The SQL display service's forms: request, answer, reply-file records,
// message fields, dates and the reply-file paths taken apart for deletion.
#include "pagewright/services/inbox_outbox_data.h"
#include "bench/common/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <sstream>

namespace {

using namespace pagewright;

std::string record(const std::string& text, std::int32_t length) { return bench::int_bytes(length) + text; }
std::string record(const std::string& text) { return record(text, std::int32_t(text.size())); }

bool write_bytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

std::vector<std::string> records_of(const std::string& bytes) {
  std::istringstream in(bytes);
  ReplyRecordReader reader(in);
  std::vector<std::string> out;
  while (auto r = reader.next()) out.push_back(*r);
  return out;
}

TEST(DisplayExchange, RequestAndNames) {
  EXPECT_EQ(display_request("3", 11), std::string("display 3 11\0", 13));
  EXPECT_EQ(display_request("admin", 0), std::string("display admin 0\0", 16));
  for (const char* good : {"1", "admin", "o'brien", "user.name"}) EXPECT_TRUE(is_display_name(good)) << good;
  for (const char* bad : {"", "a b", "a\tb", "a\nb", "\x7f"}) EXPECT_FALSE(is_display_name(bad)) << bad;
}

TEST(DisplayExchange, Answers) {
  struct Case {
    std::string datagram;
    int count;
    std::string path;
  } cases[] = {
      // clang-format off
      {"25 /var/run/sql_replies/a", 25, "/var/run/sql_replies/a"},
      {"  7   /p  extra", 7, "/p"},
      {"3", 3, ""},
      {"abc /p", 0, "/p"},
      {std::string("4 /p\0ignored", 12), 4, "/p"},
      {"", 9, ""},  // nothing: the count stays
      // clang-format on
  };
  for (const Case& c : cases) {
    const SqlDisplayAnswer a = answer_of(c.datagram, {9, "/old"});
    EXPECT_EQ(a.count, c.count) << c.datagram;
    EXPECT_EQ(a.reply_path, c.path) << c.datagram;
  }
}

TEST(ReplyRecords, WholeRecordsOnly) {
  EXPECT_EQ(records_of(record("a^|^") + record("b^|^")), (std::vector<std::string>{"a^|^", "b^|^"}));
  // A length of 0 ends the list, so does a negative one.
  EXPECT_EQ(records_of(record("a") + record("", 0) + record("b")), std::vector<std::string>{"a"});
  EXPECT_EQ(records_of(record("a") + record("zz", -2) + record("b")), std::vector<std::string>{"a"});
  // A record cut short by the end of the file is not given; nor is a
  // length cut short.
  EXPECT_EQ(records_of(record("a") + record("bc", 5)), std::vector<std::string>{"a"});
  EXPECT_EQ(records_of(record("a") + bench::int_bytes(std::int32_t(1)).substr(0, 2)), std::vector<std::string>{"a"});
  // A huge length allocates nothing and ends the list.
  EXPECT_EQ(records_of(record("x", 0x7fffffff)), std::vector<std::string>{});
  // A text ends at its first zero byte.
  EXPECT_EQ(records_of(record(std::string("ab\0cd", 5))), std::vector<std::string>{"ab"});
}

TEST(ReplyRecords, LongTextsAreCutAndTheNextRecordStillFound) {
  const std::string long_text(3000, 'L');
  const auto records = records_of(record(long_text) + record("next"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], std::string(2799, 'L'));
  EXPECT_EQ(records[1], "next");
  // Cut short inside the skipped part: not given.
  EXPECT_EQ(records_of(record(std::string(2900, 'L'), 3000)), std::vector<std::string>{});
}

TEST(MessageFields, InboxAndOutbox) {
  EXPECT_EQ(record_fields("a^|^^|^b^|^tail"), (std::vector<std::string>{"a", "", "b"}));
  const InboxMessage in = inbox_message_of("1^|^+49^|^" + std::string(25, 'd') + "^|^10:00^|^hi^|^x^|^2^|^");
  EXPECT_EQ(in.sender, "+49");
  EXPECT_EQ(in.date, std::string(19, 'd'));
  EXPECT_EQ(in.time, "10:00");
  EXPECT_EQ(in.text, "hi");
  EXPECT_EQ(in.encoding, 2);
  // Missing fields are empty; the encoding is then 0.
  const InboxMessage short_one = inbox_message_of("1^|^+49^|^24/05/17");
  EXPECT_EQ(short_one.sender, "+49");
  EXPECT_EQ(short_one.date, "");
  EXPECT_EQ(short_one.encoding, 0);

  const OutboxMessage out = outbox_message_of("12^|^" + std::string(60, 'u') + "^|^+1^|^text^|^2026/05/17:09:30:00^|^" +
                                              std::string(30, 'h') + "^|^3^|^");
  EXPECT_EQ(out.id, 12);
  EXPECT_EQ(out.user, std::string(51, 'u'));
  EXPECT_EQ(out.to, "+1");
  EXPECT_EQ(out.text, "text");
  EXPECT_EQ(out.date, "2026/05/17");
  EXPECT_EQ(out.time, "09:30:00");
  EXPECT_EQ(out.handled_by, std::string(19, 'h'));
  EXPECT_EQ(out.encoding, 3);
  const OutboxMessage no_time = outbox_message_of("1^|^u^|^t^|^x^|^2026/05/17^|^h^|^0^|^");
  EXPECT_EQ(no_time.date, "2026/05/17");
  EXPECT_EQ(no_time.time, "");
}

// The one-pass field scan against the plain splitter, on records made of
// separator pieces, NUL bytes and text around the sixteen-byte steps.
TEST(MessageFields, OnePassAsThePlainSplitter) {
  const std::string pieces[] = {"^|^", "^", "|", "^|", "|^", "a", "bc", std::string(1, '\0'), "0123456789abcdef"};
  std::uint32_t seed = 99;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    const std::size_t count = next() % 24;
    for (std::size_t i = 0; i < count; ++i) text += pieces[(next() >> 8) % std::size(pieces)];
    const std::vector<std::string> plain = record_fields(text);
    const auto field = [&](std::size_t position, std::size_t limit = std::string::npos) {
      return position <= plain.size() ? plain[position - 1].substr(0, limit) : std::string();
    };
    const InboxFields in = inbox_fields_of(text);
    ASSERT_EQ(in.sender, field(2)) << n;
    ASSERT_EQ(in.date, field(3, inbox_date_limit)) << n;
    ASSERT_EQ(in.time, field(4, inbox_time_limit)) << n;
    ASSERT_EQ(in.text, field(5)) << n;
    const OutboxFields out = outbox_fields_of(text);
    ASSERT_EQ(out.user, field(2, outbox_user_limit)) << n;
    ASSERT_EQ(out.to, field(3)) << n;
    ASSERT_EQ(out.text, field(4)) << n;
    ASSERT_EQ(out.handled_by, field(6, outbox_handled_by_limit)) << n;
  }
}

// Records read in place from the file's blocks are the records read through
// a stream, also where a record crosses a block's end or is longer than
// the text kept.
TEST(ReplyRecords, InPlaceAsThroughAStream) {
  std::string bytes;
  std::uint32_t seed = 7;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int n = 0; n < 400; ++n) {
    const std::size_t length = n % 50 == 0 ? 2799 + next() % 600 : 1 + next() % 300;
    std::string text(length, char('a' + n % 26));
    if (n % 7 == 0) text[length / 2] = '\0';
    bytes += record(text);
  }
  bytes += record("", 0);
  const std::string path = ::testing::TempDir() + "reply-records-in-place";
  ASSERT_TRUE(write_bytes(path, bytes));
  ReplyFile file;
  ASSERT_TRUE(open_reply_file(path, file));
  ReplyRecordReader reader(file);
  std::vector<std::string> in_place;
  for (std::string_view text; reader.next(text);) in_place.emplace_back(text);
  EXPECT_EQ(in_place, records_of(bytes));
  EXPECT_EQ(in_place.size(), 400u);
  std::remove(path.c_str());
}

// Whole records keep the bytes after a zero byte, up to the text kept;
// cut there, they are the records as texts.
TEST(ReplyRecords, WholeRecordsKeepWhatFollowsAZeroByte) {
  const std::string texts[] = {"a^|^b", std::string("a\0^|^b^|^", 9), std::string(3000, 'L'),
                               std::string("\0", 1) + std::string(2900, 'z')};
  std::string bytes;
  for (const std::string& t : texts) bytes += record(t);
  const std::string path = ::testing::TempDir() + "reply-records-whole";
  ASSERT_TRUE(write_bytes(path, bytes));
  ReplyFile file;
  ASSERT_TRUE(open_reply_file(path, file));
  ReplyRecordReader reader(file);
  std::vector<std::string> whole;
  for (std::string_view text; reader.next_whole(text);) whole.emplace_back(text);
  std::remove(path.c_str());
  ASSERT_EQ(whole.size(), std::size(texts));
  std::vector<std::string> cut;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(whole[i], texts[i].substr(0, message_text_limit)) << i;
    cut.push_back(whole[i].substr(0, whole[i].find('\0')));
  }
  EXPECT_EQ(cut, records_of(bytes));
  // The fields of a whole record stop at its zero byte.
  EXPECT_EQ(outbox_fields_of(whole[1]).user, "");
  EXPECT_EQ(outbox_fields_of("a^|^b^|^").user, "b");
}

TEST(MessageDates, Forms) {
  EXPECT_EQ(inbox_date_format_of("dd/mm/yyyy"), DateFormat::day_first);
  EXPECT_EQ(inbox_date_format_of("dd/mm/yyyy and more"), DateFormat::day_first);  // ten characters compared
  EXPECT_EQ(inbox_date_format_of("mm/dd/yyyy"), DateFormat::month_first);
  EXPECT_EQ(inbox_date_format_of("yyyy-mm-dd"), DateFormat::year_first);
  EXPECT_EQ(inbox_date_format_of("dd/mm/yy"), DateFormat::none);
  EXPECT_EQ(inbox_date_format_of(""), DateFormat::none);
  EXPECT_EQ(outbox_date_format_of("dd/mm/yyyy"), DateFormat::day_first);
  EXPECT_EQ(outbox_date_format_of("mm/dd/yyyy"), DateFormat::month_first);
  EXPECT_EQ(outbox_date_format_of("dd/mm/yyyy "), DateFormat::year_first);  // the whole line is compared
  EXPECT_EQ(outbox_date_format_of(""), DateFormat::year_first);

  EXPECT_EQ(inbox_date("24/05/17", DateFormat::day_first, "2026"), "17/05/2026");
  EXPECT_EQ(inbox_date("24/05/17", DateFormat::month_first, "2026"), "05/17/2026");
  EXPECT_EQ(inbox_date("24/05/17", DateFormat::year_first, "2026"), "2026-05-17");
  EXPECT_EQ(inbox_date("24/05/17", DateFormat::none, "2026"), "");
  EXPECT_EQ(inbox_date("garbage", DateFormat::day_first, "2026"), "//2026");
  EXPECT_EQ(outbox_date("2026/05/17", DateFormat::day_first), "17/05/2026");
  EXPECT_EQ(outbox_date("2026/05/17", DateFormat::month_first), "05/17/2026");
  EXPECT_EQ(outbox_date("202612/05/17", DateFormat::year_first), "2026-05-17");
  EXPECT_EQ(current_year().size(), 4u);
}

// Dates and times made of parts of many lengths, short of and beyond
// sixteen bytes, against a plain split.
TEST(MessageDates, PartsOfAnyLengthAsAPlainSplit) {
  const std::string pieces[] = {"/", ":", "1", "22", "333", "4444", "55555", "0123456789"};
  std::uint32_t seed = 7;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int n = 0; n < 3000; ++n) {
    std::string when;
    const std::size_t count = next() % 9;
    for (std::size_t i = 0; i < count; ++i) when += pieces[(next() >> 8) % std::size(pieces)];
    const std::string record = "1^|^u^|^t^|^x^|^" + when + "^|^h^|^0^|^";
    const OutboxFields f = outbox_fields_of(record);
    const std::size_t colon = when.find(':');
    const std::string date = when.substr(0, colon);
    ASSERT_EQ(f.date, date) << when;
    ASSERT_EQ(f.time, colon == std::string::npos ? "" : when.substr(colon + 1)) << when;
    // The first three '/'-separated parts.
    std::vector<std::string> parts(1);
    for (const char c : date) {
      if (c != '/') {
        parts.back() += c;
        continue;
      }
      if (parts.size() == 3) break;
      parts.emplace_back();
    }
    parts.resize(3);
    ASSERT_EQ(outbox_date(date, DateFormat::day_first), parts[2] + '/' + parts[1] + '/' + parts[0]) << when;
    ASSERT_EQ(outbox_date(date, DateFormat::month_first), parts[1] + '/' + parts[2] + '/' + parts[0]) << when;
    ASSERT_EQ(outbox_date(date, DateFormat::year_first), parts[0].substr(0, 4) + '-' + parts[1] + '-' + parts[2])
        << when;
    ASSERT_EQ(inbox_date(date, DateFormat::day_first, "2026"), parts[2] + '/' + parts[1] + "/2026") << when;
  }
}

TEST(ReplyFiles, PathsAreTakenApartForTheirDeletion) {
  struct Case {
    const char* path;
    bool absolute;
    std::vector<std::string> directories;
    const char* name;
  };
  const Case cases[] = {
      // clang-format off
      {"/var/run/inbox_reply_7_1", true, {"var", "run"}, "inbox_reply_7_1"},
      {"/var/run/sql_replies/a.b", true, {"var", "run", "sql_replies"}, "a.b"},
      {"//var///run/x", true, {"var", "run"}, "x"},
      {"/x", true, {}, "x"},
      {"reply", false, {}, "reply"},
      {"./a/../b", false, {".", "a", ".."}, "b"},
      // clang-format on
  };
  for (const Case& c : cases) {
    const auto steps = reply_file_steps(c.path);
    ASSERT_TRUE(steps) << c.path;
    EXPECT_EQ(steps->absolute, c.absolute) << c.path;
    EXPECT_EQ(steps->directories, c.directories) << c.path;
    EXPECT_EQ(steps->name, c.name) << c.path;
  }
  // Nothing that names a directory rather than a file.
  for (const char* no : {"", "/", "/var/run/", "/var/run/.", "/var/run/..", ".", "..", "a/"})
    EXPECT_FALSE(reply_file_steps(no)) << no;
}

}  // namespace
