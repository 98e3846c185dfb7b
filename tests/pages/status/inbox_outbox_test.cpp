// The inbox and outbox pages through the real pagewright against the SQL
// display double: the "display" requests, the answers and reply files, the
// rows, the date forms, the escaping of message texts, the reply file's
// deletion and the service's silence.
#include "bench/common/byte_order.h"
#include "tests/pages/engine/page_case.h"

#include <sys/stat.h>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace pagecase;
using testsupport::file_exists;

namespace {

// The page deletes a reply file after reading it only when it lies in this directory; the tests
// below check both sides of that rule.
const std::string reply_dir = "/var/run/sql_replies/";

// One reply-file record: the length in the programs' byte order, then the
// text.
std::string record(const std::string& text) { return bench::int_bytes(std::int32_t(text.size())) + text; }

// The separator follows each value, including the last: a and b give a^|^b^|^.
std::string fields(std::initializer_list<std::string> values) {
  std::string text;
  for (const std::string& v : values) text += v + "^|^";
  return text;
}

// The values 41 and x only fill their places; no expected row shows them. The date is written year
// first with two digits, and the encoding number comes last.
std::string inbox_record(const std::string& from, const std::string& date, const std::string& time,
                         const std::string& text, int encoding) {
  return record(fields({"41", from, date, time, text, "x", std::to_string(encoding)}));
}

// Unlike the inbox record, the date and time share one field, joined by a colon, and the year has
// four digits.
std::string outbox_record(int id, const std::string& user, const std::string& to, const std::string& text,
                          const std::string& when, const std::string& handled_by, int encoding) {
  return record(fields({std::to_string(id), user, to, text, when, handled_by, std::to_string(encoding)}));
}

std::string this_year() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // tm_year counts from 1900, so 126 becomes 2026. Inbox rows show this current year in place of
  // the two digits in the record.
  return std::to_string(local.tm_year + 1900);
}

// The inbox prints its dates in the current year: the golden files hold
// "@YEAR@" for it.
std::vector<Placeholder> inbox_placeholders() { return {{this_year(), "YEAR"}}; }

class MessageLists : public PageCase {
 protected:
  void start_sql(const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {testsupport::binary("bench/doubles/sql-display-double/sql-display-double")};
    argv.insert(argv.end(), options.begin(), options.end());
    ASSERT_TRUE(sql_.start(argv)) << sql_.error();
    ASSERT_TRUE(sql_.wait_for_line("ready"));
  }
  // The answer to the list's requests, and the reply file put in place for
  // each of them.
  void answer(const std::string& list, const std::string& text, const std::string& reply = "") {
    write_file("/var/bench/sql-" + list + "-answer", text + "\n");
    if (!reply.empty() || text.find(' ') != std::string::npos) write_file("/var/bench/sql-" + list + "-reply", reply);
  }
  // The requests the double received: "<list> <bytes>", decoded.
  std::vector<std::string> sql_requests() const {
    std::vector<std::string> out;
    const std::string log = read_file("/var/bench/sql-display-received");
    for (std::size_t at = 0; at < log.size();) {
      const std::size_t end = log.find('\n', at);
      const std::string line = log.substr(at, end - at);
      at = end == std::string::npos ? log.size() : end + 1;
      const std::size_t s1 = line.find(' '), s2 = line.find(' ', s1 + 1);
      out.push_back(line.substr(0, s1) + " " + decode(line.substr(s2 + 1)));
    }
    return out;
  }
  testsupport::RunResult inbox(const std::vector<std::string>& words, std::vector<std::string> env = {}) {
    return render("smsInbox.html", "~webscript get_sms_inbox~", words, std::move(env));
  }
  testsupport::RunResult outbox(const std::string& start, std::vector<std::string> env = {}) {
    return render("smsSent.html", "~webscript get_sms_outbox~", {start}, std::move(env));
  }

  // One member holds the service process, so a test that wants to start it with other options
  // stops the running one first.
  testsupport::Child sql_;
};

TEST_F(MessageLists, InboxOfOneModemWithEscapedTextsDatesAndPagination) {
  write_file("/var/run/model-no", "GW4-MDM\n");
  write_file("/var/run/user_id", "id=7\n");
  write_file("/var/config/date_format", "dd/mm/yyyy\n");
  start_sql();
  // A record longer than 255 bytes: its length has two bytes set.
  const std::string long_tail(300, 'm');
  answer("inbox", "25 " + reply_dir + "inbox-2",
         inbox_record("+4912<b>", "24/05/17", "09:30:00", "<script>alert('x')</script> & more" + long_tail, 0) +
             inbox_record("+4913", "99/12/31", "23:59:59", "00480069", 2));
  // Whatever lies at the client address is removed before the page binds it.
  write_file("/var/run/INBOXSQL_HTML_CM_TEMP", "stale");
  const auto r = inbox({"11", "2"});
  expect_golden("second page of modem 2", r.out, inbox_placeholders());
  const std::string year = this_year();
  for (const char* raw : {"+4912<b>", "<script>", " & "}) EXPECT_EQ(r.out.find(raw), std::string::npos) << raw;
  EXPECT_EQ(sql_requests(), std::vector<std::string>{std::string("inbox display 2 11\0", 19)});
  EXPECT_FALSE(file_exists(reply_dir + "inbox-2")) << "the reply file is deleted after reading";
  EXPECT_EQ(read_file("/var/run/system_year"), year + "\n");
  // The client socket stays behind for the next request to remove.
  struct stat client {};
  ASSERT_EQ(::lstat("/var/run/INBOXSQL_HTML_CM_TEMP", &client), 0);
  EXPECT_TRUE(S_ISSOCK(client.st_mode));
}

TEST_F(MessageLists, InboxDateFormsAndRowColour) {
  start_sql();
  const std::string year = this_year();
  // The record's date is 24/05/17; the year shown is the current one.
  for (const char* setting : {"mm/dd/yyyy\n", "yyyy-mm-dd\n", "dd-mm-yyyy\n"}) {
    write_file("/var/config/date_format", setting);
    answer("inbox", "10 " + reply_dir + "i", inbox_record("+1", "24/05/17", "08:00", "hi", 0));
    // Start index 1: white rows; one page: no pagination bar; one modem: no tabs.
    expect_golden(setting, inbox({"1", "1"}).out, inbox_placeholders());
  }
  // No setting at all: an empty date cell. Start index 2 gives the grey row
  // of its predecessor.
  ::unlink("/var/config/date_format");
  answer("inbox", "10 " + reply_dir + "i", inbox_record("+1", "24/05/17", "08:00", "hi", 0));
  expect_golden("no setting, start index 2", inbox({"2", "1"}).out, inbox_placeholders());
}

TEST_F(MessageLists, InboxEmptyListsAndReplyFilesThatAreNotTheServices) {
  start_sql();
  // Count 0: empty, and the reply file stays.
  answer("inbox", "0 " + reply_dir + "zero", inbox_record("+1", "24/05/17", "08:00", "hi", 0));
  const std::string empty = inbox({"1", "1"}).out;
  expect_golden("count 0", empty);
  EXPECT_TRUE(file_exists(reply_dir + "zero"));
  // A reply file that cannot be opened.
  answer("inbox", "3 " + reply_dir + "missing");
  ::unlink("/var/bench/sql-inbox-reply");
  EXPECT_EQ(inbox({"1", "1"}).out, empty);
  // A reply file without records: deleted, and the closing message.
  answer("inbox", "3 " + reply_dir + "none", std::string(4, '\0'));
  expect_golden("no records", inbox({"1", "1"}).out);
  EXPECT_FALSE(file_exists(reply_dir + "none"));
  // A FIFO named as the reply file would block the page: it counts as not
  // openable.
  ASSERT_EQ(::mkfifo((reply_dir + "fifo").c_str(), 0644), 0);
  write_file("/var/bench/sql-inbox-answer", "3 " + reply_dir + "fifo\n");
  ::unlink("/var/bench/sql-inbox-reply");
  const auto r = inbox({"1", "1"});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, empty);
}

// The reply file is the service's, wherever it writes it: a regular file
// is deleted after reading in any directory; a symbolic link (as the file or
// on its way) and a directory are never deleted, nor what a link points to.
TEST_F(MessageLists, ReplyFilesAreDeletedWhereverTheyLieButNeverThroughALink) {
  start_sql();
  const std::string row = inbox_record("+1", "24/05/17", "08:00", "hi", 0);
  // The list of the one record, wherever its reply file lies.
  std::optional<std::string> one_record;
  const auto expect_one_record = [&](const std::string& where) {
    const std::string out = inbox({"1", "1"}).out;
    if (!one_record) {
      one_record = out;
      expect_golden("one record", out);
    } else {
      EXPECT_EQ(out, *one_record) << where;
    }
  };
  for (const std::string elsewhere : {"/var/run/inbox_reply_9_1", "/var/tmp/replies/deep/r"}) {
    answer("inbox", "3 " + elsewhere, row);
    expect_one_record(elsewhere);
    EXPECT_FALSE(file_exists(elsewhere)) << elsewhere << ": read, then deleted";
  }
  write_file("/var/run/tmp_ses_file", "username=op\n");
  answer("outbox", "1 /var/tmp/outbox_reply", outbox_record(1, "op", "+1", "x", "2026/01/01:00:00", "M", 0));
  const std::string out = outbox("1").out;
  expect_golden("outbox record", out);
  EXPECT_FALSE(file_exists("/var/tmp/outbox_reply"));

  // The link is read through (its target is a reply file) but neither the
  // link nor its target is deleted.
  ::unlink("/var/bench/sql-inbox-reply");
  write_file("/var/config/target", row);
  ASSERT_EQ(::symlink("/var/config/target", "/var/run/linked_reply"), 0);
  write_file("/var/bench/sql-inbox-answer", "3 /var/run/linked_reply\n");
  expect_one_record("a link as the reply file");
  struct stat info {};
  EXPECT_EQ(::lstat("/var/run/linked_reply", &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_TRUE(file_exists("/var/config/target"));
  // A link among the directories on the way.
  ASSERT_EQ(::symlink("/var/config", "/var/run/linked_dir"), 0);
  write_file("/var/bench/sql-inbox-answer", "3 /var/run/linked_dir/target\n");
  expect_one_record("a link on the way");
  EXPECT_TRUE(file_exists("/var/config/target"));
  // A directory named as the reply file stays, and the list is empty.
  std::filesystem::create_directories("/var/run/reply_dir/inside");
  write_file("/var/bench/sql-inbox-answer", "3 /var/run/reply_dir\n");
  expect_golden("directory as the reply file", inbox({"1", "1"}).out);
  EXPECT_TRUE(std::filesystem::is_directory("/var/run/reply_dir/inside"));
}

TEST_F(MessageLists, InboxSilentServiceMissingServiceAndABadModemArgument) {
  // No service at all: busy at once.
  const std::string busy = inbox({"1", "1"}).out;
  expect_golden("busy", busy);
  // A silent service: busy after the (shortened) bound.
  start_sql({"--silent"});
  const auto r = inbox({"1", "1"}, {"PAGEWRIGHT_SQL_TIMEOUT_MS=300"});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, busy);
  // A modem argument that is not a number is never sent nor printed.
  const auto bad = inbox({"1", "1);alert(1"}, {"PAGEWRIGHT_SQL_TIMEOUT_MS=300"});
  expect_golden("bad modem argument", bad.out);
  EXPECT_EQ(sql_requests().size(), 1u);
  // Digits, however many, are sent as they stand.
  inbox({"1", "0123"}, {"PAGEWRIGHT_SQL_TIMEOUT_MS=300"});
  EXPECT_EQ(sql_requests().back(), std::string("inbox display 0123 1\0", 21));
}

// Only a count of 0 means an empty list; whatever else the service answers,
// the records of its reply file are shown. The start index goes to the
// service unchanged, even at the ends of its range.
TEST_F(MessageLists, BothListsShowTheRecordsOfAnyCountButZero) {
  start_sql();
  answer("inbox", "-3 " + reply_dir + "neg", inbox_record("+1", "24/05/17", "08:00", "hi", 0));
  const auto r = inbox({"-2147483648", "1"});
  expect_golden("inbox", r.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(sql_requests(), std::vector<std::string>{std::string("inbox display 1 -2147483648\0", 28)});
  EXPECT_FALSE(file_exists(reply_dir + "neg"));

  write_file("/var/run/tmp_ses_file", "username=op\n");
  answer("outbox", "-1 " + reply_dir + "neg", outbox_record(4, "op", "+1", "hi", "2026/05/17:09:30", "M", 0));
  const auto o = outbox("1");
  expect_golden("outbox", o.out);
  EXPECT_FALSE(file_exists(reply_dir + "neg"));
}

TEST_F(MessageLists, AdministratorsOutboxHasSevenColumnsAndEveryEncoding) {
  write_file("/var/run/tmp_ses_file", "RADDR=10.0.0.9\nusername=admin\n");
  write_file("/var/run/user_id", "id=3\n");
  write_file("/var/config/date_format", "dd/mm/yyyy\n");
  start_sql();
  answer("outbox", "12 " + reply_dir + "out",
         outbox_record(7, "operator", "+49<i>", "a<b>&c", "2026/05/17:09:30:00", "Modem1", 0) +
             outbox_record(8, "admin", "+1", "00480069", "2025/01/02:10:00:00", "Modem2", 2) +
             outbox_record(9, "admin", "+1", "00480069", "2025/01/02:10:00:00", "Modem2", 3) +
             outbox_record(10, "admin", "+1", "06270644", "2025/01/02:10:00:00", "<Modem3>", 4));
  const auto r = outbox("11");
  expect_golden("second page", r.out);
  for (const char* raw : {"+49<i>", "a<b>", "<Modem3>"}) EXPECT_EQ(r.out.find(raw), std::string::npos) << raw;
  EXPECT_EQ(sql_requests(), std::vector<std::string>{std::string("outbox display admin 10\0", 24)});
  EXPECT_FALSE(file_exists(reply_dir + "out"));
}

TEST_F(MessageLists, OrdinaryUsersOutboxHasSixColumnsAndYearFirstDates) {
  write_file("/var/run/tmp_ses_file", "RADDR=10.0.0.9\nusername=sysadmin\n");
  start_sql();
  answer("outbox", "1 " + reply_dir + "out",
         outbox_record(5, "sysadmin", "+1", "hi", "2026/05/17:09:30:00", "Modem1", 0));
  for (const char* setting : {"", "yyyy-mm-dd\n", "dd/mm/yyyyx\n"}) {
    write_file("/var/config/date_format", setting);
    expect_golden(std::string("setting ") + setting, outbox("1").out);
  }
  EXPECT_EQ(sql_requests().front(), std::string("outbox display sysadmin 0\0", 26));
}

// The outbox asks for the start index minus one; only 0 stays 0.
TEST_F(MessageLists, OutboxAsksForTheStartIndexMinusOne) {
  write_file("/var/run/tmp_ses_file", "username=op\n");
  start_sql();
  answer("outbox", "0 " + reply_dir + "out");
  const struct {
    const char* start;
    const char* number;
  } cases[] = {{"1", "0"}, {"21", "20"}, {"0", "0"}, {"-5", "-6"}, {"-2147483648", "-2147483648"}};
  for (const auto& c : cases) {
    const auto r = outbox(c.start);
    expect_golden(std::string("start ") + c.start, r.out);
    EXPECT_EQ(r.err, "") << c.start;
    EXPECT_EQ(sql_requests().back(), "outbox display op " + std::string(c.number) + std::string(1, '\0')) << c.start;
  }
}

TEST_F(MessageLists, OutboxWithoutAnswerOrUserOrMessages) {
  // No service: nothing at all.
  write_file("/var/run/tmp_ses_file", "username=op\n");
  EXPECT_EQ(outbox("1").out, "");
  start_sql({"--silent"});
  EXPECT_EQ(outbox("1", {"PAGEWRIGHT_SQL_TIMEOUT_MS=300"}).out, "");
  sql_.stop();
  start_sql();
  answer("outbox", "0 " + reply_dir + "out");
  const std::string empty = outbox("1").out;
  expect_golden("empty outbox", empty);
  // A user name with a blank, or no user at all, would change the request:
  // nothing is asked.
  const std::size_t asked = sql_requests().size();
  write_file("/var/run/tmp_ses_file", "username=a b\n");
  EXPECT_EQ(outbox("1").out, empty);
  ::unlink("/var/run/tmp_ses_file");
  EXPECT_EQ(outbox("1").out, empty);
  EXPECT_EQ(sql_requests().size(), asked);
  // A user name with a quote is escaped in the script call.
  write_file("/var/run/tmp_ses_file", "username=o'brien\n");
  answer("outbox", "1 " + reply_dir + "out", outbox_record(1, "o'brien", "+1", "x", "2026/01/01:00:00", "M", 0));
  const std::string quoted = outbox("1").out;
  expect_golden("user name with a quote", quoted);
  EXPECT_NE(quoted.find("cleanOutbox('o\\x27brien')"), std::string::npos);
}

}  // namespace
