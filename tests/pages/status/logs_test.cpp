// The log viewer through the real pagewright: the named logs, the per-modem
// logs, and the two logs rebuilt from the API status file.
#include "bench/common/byte_order.h"
#include "tests/pages/engine/page_case.h"

#include <cstring>
#include <string>
#include <vector>

using namespace pagecase;
using testsupport::file_exists;

namespace {

// Wraps the text exactly as given, so callers pass lines that are already escaped and end in a
// newline. An empty text still gives the opening and closing PRE lines.
std::string block(const std::string& text) { return "<PRE>\n" + text + "</PRE>\n"; }

// The defaults let a test name only the fields it cares about. Designated initializers must follow
// the declaration order, so moving a field breaks the calls that use them.
struct Record {
  std::int32_t id = 1;
  int code = 0;
  std::uint8_t last_octet = 2;  // of the slave 10.0.0.x
  int slave = 0;
  std::int32_t reference = 0;
  std::int32_t first_entry = 0;
  int entries = 0;
};

template <typename T>
void put(std::string& bytes, std::size_t at, T value) {
  bench::put_int(bytes, at, value);
}

// One 72-byte status record stamped Wed Jun 30 21:49:08 1993.
std::string record(const Record& r) {
  // Zero filling leaves the bytes not written below (6-7, 44-51, 57-59 and 70-71) at zero.
  std::string b(72, '\0');
  put<std::int32_t>(b, 0, r.id);
  // The code sits in the upper ten bits of the 16-bit word, so it may go up to 1023. Code 601 is
  // stored as 601 * 64 = 38464.
  put<std::uint16_t>(b, 4, std::uint16_t(r.code << 6));
  // The order is that of struct tm: second, minute, hour, day, zero-based month (5 is June), years
  // since 1900, weekday (3 is Wednesday), zero-based day of the year, daylight-saving flag. The
  // text in stamp must change together with these numbers.
  const std::int32_t tm[9] = {8, 49, 21, 30, 5, 93, 3, 180, 0};
  for (int i = 0; i < 9; ++i) put<std::int32_t>(b, 8 + 4 * std::size_t(i), tm[i]);
  b[52] = 10, b[53] = 0, b[54] = 0, b[55] = char(r.last_octet);
  // The slave number takes the top three bits of the byte: 3 becomes 96, and a number above 7
  // would lose bits in the cast.
  put<std::uint8_t>(b, 56, std::uint8_t(r.slave << 5));
  put<std::int32_t>(b, 60, r.reference);
  put<std::int32_t>(b, 64, r.first_entry);
  // The entry count fills the upper eleven bits: 3 entries are stored as 96.
  put<std::uint16_t>(b, 68, std::uint16_t(r.entries << 5));
  return b;
}

// These four bytes come before the first record, so record n starts at byte 4 + 72 * n.
const std::string status_header = std::string("\x01\x02\x03\x04", 4);

// Builds an eight-byte header, whose first four bytes hold the number of the first entry, followed
// by twelve-byte entries. Entry number k therefore starts at 8 + 12 * (k - base): with base 100,
// entry 101 starts at byte 20.
std::string slave_file(std::int32_t base, const std::vector<std::pair<int, std::int32_t>>& entries) {
  std::string b(8, '\0');
  put<std::int32_t>(b, 0, base);
  for (const auto& [octet, id] : entries) {
    std::string e(12, '\0');
    // Bytes 4 to 7 hold the address 192.168.1.octet and bytes 8 to 11 the message id; the first
    // four stay zero.
    e[4] = char(192), e[5] = char(168), e[6] = 1, e[7] = char(octet);
    put<std::int32_t>(e, 8, id);
    b += e;
  }
  return b;
}

const std::string stamp = "[Wed Jun 30 21:49:08 1993] : [MSG ID] : ";

// A message id as the logs print it, right-aligned in five places.
std::string id5(int id) {
  // The size is unsigned, so without the test an id of six digits would make 5 - size wrap round
  // to a huge padding count.
  std::string text = std::to_string(id);
  return std::string(text.size() < 5 ? 5 - text.size() : 0, ' ') + text;
}

class Logs : public PageCase {
 protected:
  // The page of one "logs" directive; words go after the log name.
  std::string view(const std::string& template_name, const std::string& directive_words,
                   const std::vector<std::string>& request = {}) {
    // The square brackets around the directive mark where its output starts and ends, so that even
    // an empty result can be told from a page that broke off.
    const std::string path = tmpl(template_name, "[~webscript logs " + directive_words + "~]");
    std::vector<std::string> words = {path};
    words.insert(words.end(), request.begin(), request.end());
    const auto r = page(words);
    EXPECT_EQ(r.status, 0);
    const std::string& out = r.out;
    // The size test comes first because front and back are undefined on an empty string. A bad
    // page is reported with the non-fatal ADD_FAILURE, as fatal assertions cannot be used in a
    // function that returns a value.
    if (out.size() < 2 || out.front() != '[' || out.back() != ']') {
      ADD_FAILURE() << out;
      return out;
    }
    return out.substr(1, out.size() - 2);
  }
};

TEST_F(Logs, EachNameShowsItsFile) {
  struct Case {
    std::string template_name, directive;
    std::vector<std::string> request;
    std::string file;  // "" when nothing is shown
  } cases[] = {
      // clang-format off
      {"statsSendlog.html", "smssent", {"1"}, "/var/log/modem0_sent.log"},
      {"statsSendlog.html", "smssent", {"8"}, "/var/log/modem7_sent.log"},
      {"statsSendlog.html", "smssent", {"9"}, ""},
      {"statsSendlog.html", "smssent", {"0"}, ""},
      {"statsSendlog.html", "smssent", {}, ""},
      {"statsRecvlog.html", "smsinbox", {"2"}, "/var/log/modem1_recv.log"},
      {"statsLivelog.html", "livelog", {"4"}, "/var/log/modem3_live.log"},
      {"statsSmsfaillog.html", "smsfailure", {"3"}, "/var/log/modem2_fail.log"},
      {"lbdetails.html", "loadbalancelog", {"1"}, "/var/log/loadbalance_live.log"},
      {"lbdetails.html", "loadbalancelogdetail", {}, "/var/log/loadbalance_live.log"},
      {"statsHttp.html", "httprecvfailurelog", {}, "/var/log/recv_api_fail.log"},
      {"statsHttp.html", "httprecvlog", {}, "/var/log/recv_api_live.log"},
      {"statsSys.html", "systemlog", {}, "/var/log/system.log"},
      {"statsHttp.html", "httpsentlivelog", {}, "/var/log/send_http_api_live.log"},
      {"statsHttp.html", "tcpsentlivelog", {}, "/var/log/send_tcp_api_live.log"},
      {"statsSys.html", "Systemlog", {}, ""},
      {"statsSys.html", "../log/system.log", {}, ""},
      {"statsSys.html", "/var/log/system.log", {}, ""},
      // clang-format on
  };
  for (const Case& c : cases) {
    for (const Case& other : cases)
      if (!other.file.empty()) write_file(other.file, "line of " + other.file + "\n");
    const std::string out = view(c.template_name, c.directive, c.request);
    if (c.file.empty()) {
      EXPECT_EQ(out, "") << c.directive;
    } else {
      expect_golden(c.directive + (c.request.empty() ? "" : " " + c.request[0]), out);
      EXPECT_NE(out.find("line of " + c.file + "\n"), std::string::npos) << c.directive;
    }
  }
}

TEST_F(Logs, MissingFilePrintsNothingAndAnEmptyFileAnEmptyBlock) {
  EXPECT_EQ(view("statsSys.html", "systemlog"), "");
  EXPECT_EQ(view("statsSendlog.html", "smssent", {"1"}), "");
  write_file("/var/log/system.log", "");
  expect_golden("empty file", view("statsSys.html", "systemlog"));
}

// Log lines carry SMS texts from any sender; they must never become markup.
TEST_F(Logs, LinesAreShownAsTextWhateverTheyHold) {
  const std::string recv =
      "Jun 30 21:49:08 modem: recvlog: [+4470001] : 30/06/93,21:49:08 : [MSG] : "
      "</textarea></PRE><script>alert('x')</script> & more\n";
  std::string long_line(700, 'L');
  long_line += "\n";
  const std::string binary = std::string("nul\0byte \xc3\xa9\xff", 12) + "no newline at the end";
  write_file("/var/log/modem0_recv.log", recv + long_line + binary);
  const std::string out = view("statsRecvlog.html", "smsinbox", {"1"});
  expect_golden("hostile, long and binary lines", out);
  for (const char* raw : {"</textarea>", "</PRE><", "<script>", " & "})
    EXPECT_EQ(out.find(raw), std::string::npos) << raw;
  EXPECT_NE(out.find(long_line), std::string::npos);
}

// A log larger than the page's output buffer arrives whole and in order.
TEST_F(Logs, LongLogArrivesWhole) {
  std::string text;
  // The running number makes each line unique, so a lost, repeated or swapped piece is noticed.
  // The text comes to about 600 KB and holds nothing that needs escaping.
  for (int i = 0; i < 20000; ++i) text += "livelog: [SEND] : AT+CSQ " + std::to_string(i) + "\n";
  write_file("/var/log/modem5_live.log", text);
  EXPECT_EQ(view("statsLivelog.html", "livelog", {"6"}), block(text));
}

// Each call runs the page again, so a test can replace the status, slave or configuration file
// between calls and see the effect at once.
class ApiLogs : public Logs {
 protected:
  std::string sent() { return view("statsHttp.html", "httpsentlog"); }
  std::string failed() { return view("statsHttp.html", "httpsendfailurelog"); }
};

TEST_F(ApiLogs, EachRecordGoesToItsLogInItsFormat) {
  // Numbers with all four bytes set (message id, reference, entry index,
  // base index, slave message id) read whole.
  constexpr std::int32_t base = 0x01020300;
  std::string status = status_header;
  status += record({.id = 1, .code = 2});
  status += record({.id = 2, .code = 4});
  status += record({.id = 3, .code = 6, .last_octet = 9, .slave = 3, .reference = 15});
  status += record({.id = 4, .code = 8, .first_entry = base + 1, .entries = 3});
  status += record({.id = 5, .code = 601});
  status += record({.id = 6, .code = 6, .slave = 2, .first_entry = base, .entries = 1});
  status += record({.id = 7, .code = 615});
  status += record({.id = 8, .code = 0});
  status += record({.id = 9, .code = 700});
  status += record({.id = 10, .code = 8, .entries = 0});
  status += record({.id = 0x01020304, .code = 6, .last_octet = 5, .slave = 1, .reference = 0x0A0B0C0D});
  write_file("/var/config/api_stat.st", status);
  write_file("/var/config/api_slavemsgid_stat.st",
             slave_file(base, {{7, 0x0A0B0C0D}, {1, 11}, {1, 12}, {2, 21}, {3, 31}}));

  const std::string sent_lines = stamp + "    1 [STATUS] : In Progress\n" + stamp +
                                 "    3 [STATUS] : Distributed to Slave3 [10.0.0.9(15)]\n" + stamp +
                                 "    4 [STATUS] : Distributed to Slaves 192.168.1.1[11,12] 192.168.1.2[21]\n" + stamp +
                                 "    6 [STATUS] : Distributed to Slave2 192.168.1.7[168496141]\n" + stamp +
                                 "    8 [STATUS] : Done\n" + stamp + "   10 [STATUS] : Distributed to Slaves\n" +
                                 stamp + "16909060 [STATUS] : Distributed to Slave1 [10.0.0.5(168496141)]\n";
  const std::string failed_lines = stamp + "    2 [STATUS] : Error\n" + stamp +
                                   "    5 [STATUS] : Authentication Failed\n" + stamp +
                                   "    7 [STATUS] : Invalid encoding type\n" + stamp + "    9 [STATUS] : Unknown\n";
  expect_golden("sent", sent());
  EXPECT_EQ(read_file("/var/run/http-sent-logs"), sent_lines);
  expect_golden("failed", failed());
  EXPECT_EQ(read_file("/var/run/http-send-failure-log"), failed_lines);
}

TEST_F(ApiLogs, SlaveListsThatCannotBeBuiltFallBackToTheShortForms) {
  std::string status = status_header;
  status += record({.id = 1, .code = 6, .slave = 1, .first_entry = 10, .entries = 2});
  status += record({.id = 2, .code = 8, .first_entry = 10, .entries = 2});
  write_file("/var/config/api_stat.st", status);
  // No slave message-id file.
  const std::string short_forms = sent();
  expect_golden("short forms", short_forms);
  // Entries before the file's first entry.
  write_file("/var/config/api_slavemsgid_stat.st", slave_file(11, {{1, 1}, {1, 2}}));
  EXPECT_EQ(sent(), short_forms);
  // A header cut short.
  write_file("/var/config/api_slavemsgid_stat.st", std::string(7, '\0'));
  EXPECT_EQ(sent(), short_forms);
  // The entries lie beyond the end of the file.
  write_file("/var/config/api_slavemsgid_stat.st", slave_file(0, {{1, 1}}));
  EXPECT_EQ(sent(), short_forms);
  // The entries lie 4 GiB and 16 bytes into the file, past what a 32-bit
  // file offset holds: nothing is read from the offset cut to 16.
  write_file("/var/config/api_slavemsgid_stat.st", slave_file(10 - 357913942, {{4, 40}, {5, 50}}));
  EXPECT_EQ(sent(), short_forms);
  // Only one of the two entries is whole: the list holds that one.
  write_file("/var/config/api_slavemsgid_stat.st", slave_file(10, {{4, 40}, {5, 50}}).substr(0, 8 + 12 + 11));
  expect_golden("one whole entry", sent());
}

TEST_F(ApiLogs, ShortAndCutStatusFiles) {
  // Nothing but whole records is read.
  const std::string one = record({.id = 77, .code = 3});
  for (const std::string& bytes : {std::string(), status_header.substr(0, 3), status_header,
                                   status_header + one.substr(0, 40), status_header + one + one.substr(0, 71)}) {
    write_file("/var/config/api_stat.st", bytes);
    expect_golden(std::to_string(bytes.size()) + " bytes", sent());
  }
}

TEST_F(ApiLogs, WithoutAStatusFileThePreviousLogIsShown) {
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(failed(), "");
  EXPECT_FALSE(file_exists("/var/run/http-sent-logs"));
  write_file("/var/run/http-sent-logs", "earlier sent <b>\n");
  write_file("/var/run/http-send-failure-log", "earlier failure\n");
  expect_golden("previous sent log", sent());
  expect_golden("previous failure log", failed());
  EXPECT_EQ(read_file("/var/run/http-sent-logs"), "earlier sent <b>\n");
}

// Status files of 512000 bytes or more: the sent log starts 50 records
// before the last-done message; the failure log always reads every record.
TEST_F(ApiLogs, LongStatusFileStartsFiftyRecordsBeforeLastDone) {
  constexpr int first_id = 1000;
  const auto status_of = [&](int records) {
    std::string status = status_header;
    // Record i has id 1000 + i, and each hundredth one (i = 99, 199 and so on) is an error. The
    // sent log must therefore skip those, and sent_ids leaves out the same indexes.
    for (int i = 0; i < records; ++i) status += record({.id = first_id + i, .code = i % 100 == 99 ? 4 : 0});
    return status;
  };
  const auto sent_ids = [&](int from, int records) {
    std::string lines;
    for (int i = from; i < records; ++i)
      if (i % 100 != 99) lines += stamp + id5(first_id + i) + " [STATUS] : Done\n";
    return lines;
  };
  const int long_records = 7112;   // 4 + 7112 * 72 = 512068 bytes
  const int short_records = 7110;  // 511924 bytes
  const std::string long_status = status_of(long_records);
  ASSERT_GE(long_status.size(), 512000u);
  write_file("/var/config/api_stat.st", long_status);

  struct Case {
    std::string api_conf;
    // The index is last-done - 1000 - 50, held at 0 or above: 4000 gives 2950, 1051 gives 1, and
    // 1049 would give -1 and so starts at 0.
    int first;  // first record index of the sent log
  } cases[] = {
      // clang-format off
      {"unicode-status=enable\nlast-done=4000\n", 2950},
      {"last-done=1049\n", 0},
      {"last-done=1051\n", 1},
      {"last-done=999\n", 0},   // before the first record
      {"last-done=oops\n", 0},  // no number: 0, before the first record
      {"last-don=4000\n", 0},   // no last-done
      {"last-done=9000\n", long_records},  // beyond the end: nothing
      // clang-format on
  };
  for (const Case& c : cases) {
    write_file("/var/config/api.conf", c.api_conf);
    EXPECT_EQ(sent(), block(sent_ids(c.first, long_records))) << c.api_conf;
  }
  std::string failures;
  // The last case left last-done=9000 in place, which empties the sent log, yet the failure log
  // must still hold all its records from index 99 on.
  for (int i = 99; i < long_records; i += 100) failures += stamp + id5(first_id + i) + " [STATUS] : Error\n";
  EXPECT_EQ(failed(), block(failures));

  // A smaller file is read whole whatever last-done says.
  write_file("/var/config/api_stat.st", status_of(short_records));
  write_file("/var/config/api.conf", "last-done=4000\n");
  // With the long file the same last-done=4000 skipped the first 2950 records; at 511924 bytes the
  // limit is not reached and none is skipped.
  EXPECT_EQ(sent(), block(sent_ids(0, short_records)));
}

}  // namespace
