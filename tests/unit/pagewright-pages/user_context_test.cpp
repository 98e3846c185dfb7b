// The CSV preview parser and the session user file's roles: pure readers.
#include "pagewright/services/user_context.h"
#include "bench/common/byte_order.h"
#include "pagewright/pages/csv_import.h"
#include "pagewright/services/daemon_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace pagewright;
using Fields = std::vector<std::string>;

namespace {

TEST(CsvLineFields, QuotesCommasAndLineEnds) {
  struct Case {
    std::string line;
    Fields want;
  };
  const Case cases[] = {
      // clang-format off
      {"a,\"b,c\",\"d\"\"e\"\n", {"a", "b,c", "d\"e"}},
      // Only a trailing newline is dropped: a last line without one keeps
      // its last character.
      {"a,bc", {"a", "bc"}},
      {"a,bc\r\n", {"a", "bc"}},
      {"\n", {""}},
      {"", {""}},
      {"\"\",x\n", {"", "x"}},
      {",,\n", {"", "", ""}},
      // A quote opening at the very end is kept, then removed as the
      // field's first character.
      {"a,\"", {"a", ""}},
      {"ab\"", {"ab\""}},
      {"\"unclosed,still one field\n", {"unclosed,still one field"}},
      {"x\"y\"z,1\n", {"xyz", "1"}},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(csv_line_fields(c.line), c.want) << c.line;
}

std::vector<std::string> lines(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

// The parser one character at a time, as the preview's rules read: the
// parser in runs must split every line the same, the kept fields of a
// longer line before it included.
std::vector<std::string> fields_by_character(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  std::vector<std::string> fields;
  std::string field;
  const auto finish = [&] {
    if (!field.empty() && field.front() == '"') field.erase(0, 1);
    fields.push_back(field);
    field.clear();
  };
  bool in_quotes = false, just_closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const bool closed_before = just_closed;
    just_closed = false;
    if (in_quotes) {
      if (c == '"')
        in_quotes = false, just_closed = true;
      else
        field += c;
    } else if (c == ',') {
      finish();
    } else if (c == '"') {
      if (closed_before)
        field += '"';
      else if (i + 1 == line.size())
        field += '"';
      in_quotes = true;
    } else {
      field += c;
    }
  }
  field = field.substr(0, field.find('\n'));
  field = field.substr(0, field.find('\r'));
  finish();
  return fields;
}

TEST(CsvLineFields, InRunsAsOneCharacterAtATime) {
  std::uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  constexpr char alphabet[] = {'a', 'b', ',', '"', '"', ',', ' ', '\r', '\n', 'x', 'y', 'z', 'c', 'd'};
  std::vector<std::string> kept;
  for (int n = 0; n < 5000; ++n) {
    std::string line;
    // Long enough for runs looked at sixteen bytes at a time.
    const std::size_t length = next() % 60;
    for (std::size_t i = 0; i < length; ++i) line += alphabet[(next() >> 8) % sizeof alphabet];
    read_csv_line_fields(line, kept);
    ASSERT_EQ(kept, fields_by_character(line)) << line;
  }
}

TEST(SessionUserFile, RolesOfTheHeadersTheInboxAndTheAccessCheck) {
  struct Case {
    std::vector<std::string> lines;
    std::optional<Role> header, inbox;
    std::optional<std::string> access_line;
  };
  const auto admin = Role::administrator, user = Role::ordinary_user;
  const Case cases[] = {
      // clang-format off
      {lines({"RADDR=10.0.0.2", "username=admin"}), admin, admin, "username=admin"},
      {lines({"RADDR=10.0.0.2", "username=operator"}), user, user, "username=operator"},
      // A name that merely holds "admin" is an ordinary user everywhere.
      {lines({"username=sysadmin"}), user, user, "username=sysadmin"},
      {lines({"username=admin2"}), user, user, "username=admin2"},
      // The inbox header is decided by the first line without RADDR=.
      {lines({"session=1", "username=admin"}), admin, user, "username=admin"},
      {lines({"RADDR=1.2.3.4"}), std::nullopt, std::nullopt, std::nullopt},
      {lines({}), std::nullopt, std::nullopt, std::nullopt},
      // A user line that also holds RADDR= is no user line for the check.
      {lines({"RADDR=1 username=admin", "username=bob"}), user, user, "username=bob"},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(header_role(c.lines), c.header);
    EXPECT_EQ(inbox_header_role(c.lines), c.inbox);
    EXPECT_EQ(access_check_line(c.lines), c.access_line);
  }
}

TEST(SessionUserFile, LinesAreReadFortyNineCharactersAtATime) {
  const std::string long_name = "username=" + std::string(40, 'a');  // exactly 49
  EXPECT_EQ(session_user_lines_of(long_name + "\nRADDR=x\n"), (std::vector<std::string>{long_name, "", "RADDR=x"}));
  EXPECT_EQ(session_user_lines_of("username=" + std::string(45, 'b') + "\n"),
            (std::vector<std::string>{"username=" + std::string(40, 'b'), "bbbbb"}));
  EXPECT_EQ(session_user_lines_of("last line"), (std::vector<std::string>{"last line"}));
}

TEST(PidRecords, WholeTwentyByteRecordsOnly) {
  std::string bytes(20, '\0');
  bytes.replace(0, 12, "/dev/ttyMU1a");
  bench::put_int(bytes, 16, std::uint16_t(4321));
  const std::string second = std::string("/dev/ttyMU1b0123456789") + std::string(8, '\x01');
  const auto records = pid_records_of(bytes + second.substr(0, 20) + "short");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].device, "/dev/ttyMU1a");
  EXPECT_EQ(records[0].pid, 4321);
  // A device path that fills its 16 bytes ends there.
  EXPECT_EQ(records[1].device, "/dev/ttyMU1b0123");
}

TEST(ProcessState, WordOfTheStateLine) {
  EXPECT_EQ(process_state_word("Name:\tx\nState:\tZ (zombie)\nTgid:\t1\n"), "zombie");
  EXPECT_EQ(process_state_word("State:\tS (sleeping)\n"), "sleeping");
  EXPECT_EQ(process_state_word("State:\tR running\n"), std::nullopt);
  EXPECT_EQ(process_state_word("Name:\tx\n"), std::nullopt);
  EXPECT_EQ(process_state_word("State: ) ("), std::nullopt);
}

}  // namespace
