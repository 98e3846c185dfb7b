// The SQL display service as the inbox and outbox pages see it: the
// "display" exchange over Unix datagram sockets, the reply files it names,
// the message records in them and the date forms of the two lists.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

// The SQL display service's sockets: the page binds the client address; the
// service listens on its own.
inline constexpr const char* inbox_sql_client = "/var/run/INBOXSQL_HTML_CM_TEMP";
inline constexpr const char* inbox_sql_service = "/var/run/INBOXSQL_HTML_CM";
inline constexpr const char* outbox_sql_client = "/var/run/SQL_HTML_CM_TEMP";
inline constexpr const char* outbox_sql_service = "/var/run/SQL_HTML_CM";
// The test hook that shortens the wait for the service's answer.
inline constexpr const char* sql_timeout_variable = "PAGEWRIGHT_SQL_TIMEOUT_MS";

// --- The exchange -------------------------------------------------------------

// The page binds the client address; the service listens on its own.
struct SqlDisplayAddresses {
  const char* client;
  const char* service;
};
inline constexpr SqlDisplayAddresses inbox_sql_addresses{inbox_sql_client, inbox_sql_service};
inline constexpr SqlDisplayAddresses outbox_sql_addresses{outbox_sql_client, outbox_sql_service};

// The answer is one datagram of at most this many bytes: "<count> <path>".
inline constexpr std::size_t sql_answer_limit = 100;
// How long a page waits for the answer. Tests shorten it with
// sql_timeout_variable (decimal milliseconds, 1 to 60000); the appliance
// never sets it.
inline constexpr std::chrono::milliseconds sql_default_timeout{20000};
std::chrono::milliseconds sql_reply_timeout();

enum class SqlDisplayStatus {
  answered,      // an answer came (or the wait failed: the count stays 0)
  no_answer,     // nothing within the time-out, or no service to send to
  socket_error,  // the socket cannot be created ("Socket creation error")
  bind_error,    // the client address cannot be bound ("Socket bind error")
  refused_name,  // a name that would change the request's words; nothing sent
};

struct SqlDisplayAnswer {
  int count = 0;           // messages of the whole list, not of the file
  std::string reply_path;  // the reply file; empty when none was named
};

struct SqlDisplayResult {
  SqlDisplayStatus status = SqlDisplayStatus::no_answer;
  SqlDisplayAnswer answer;
};

// The request datagram: "display <name> <number>" and its zero byte.
std::string display_request(std::string_view name, int number);
// A name the request can carry as one word: not empty, no blank, no
// control byte.
bool is_display_name(std::string_view name);
// The answer datagram read into the previous answer: the path is cleared,
// the first blank-separated word (if any) gives the count, the second (if
// any) the path. The text ends at its first zero byte.
SqlDisplayAnswer answer_of(std::string_view datagram, SqlDisplayAnswer previous = {});

// Sends one "display" request from the client address (removed first, then
// bound) to the service and waits for the answer within sql_reply_timeout().
SqlDisplayResult process_sql(const SqlDisplayAddresses& addresses, std::string_view name, int number);

// --- Reply files ------------------------------------------------------------------

// Of a message text, at most 2799 bytes count.
inline constexpr std::size_t message_text_limit = 2799;

// A reply file's records: a 4-byte signed length in machine byte order, then
// that many bytes of text. A length of 0 or below, the end of the file, or a
// record cut short by it end the list. Each text keeps at most
// message_text_limit bytes (the rest of a longer one is skipped) and ends at
// its first zero byte.
// A reply file opened for reading, read in blocks through its descriptor
// (a file stream would build the C++ locale, some 400 KiB of the page's
// memory); closed when it goes out of scope.
class ReplyFile {
 public:
  ReplyFile() = default;
  ~ReplyFile() { close(); }
  ReplyFile(const ReplyFile&) = delete;
  ReplyFile& operator=(const ReplyFile&) = delete;

  bool open(const std::string& path);
  void close();
  bool is_open() const { return fd_ >= 0; }
  // Up to n bytes into into; fewer only at the end of the file (or on a
  // read error, which ends it too).
  std::size_t read(char* into, std::size_t n);
  // Skips n bytes; the number skipped.
  std::size_t skip(std::size_t n);
  // The next n bytes where they lie in the block read (valid until the
  // next read), or nullptr when they do not lie in it whole.
  const char* take_in_place(std::size_t n) {
    if (end_ - at_ < n) return nullptr;
    const char* at = block_.data() + at_;
    at_ += n;
    return at;
  }

 private:
  bool fill();
  int fd_ = -1;
  // A reply file of 20,000 messages is some 2.5 MB: read in 32 KiB blocks.
  std::array<char, std::size_t{32} * 1024> block_{};
  std::size_t at_ = 0, end_ = 0;
};

class ReplyRecordReader {
 public:
  explicit ReplyRecordReader(std::istream& in) : stream_(&in) {}
  explicit ReplyRecordReader(ReplyFile& in) : file_(&in) {}
  std::optional<std::string> next();
  // The next text into text (its room kept from record to record); false
  // at the end of the list.
  bool next(std::string& text);
  // The same as a view, into the file's block where the record lies in it
  // whole, else into the reader's own room: valid until the next call.
  bool next(std::string_view& text);
  // The same, the record's kept bytes whole, not cut at a zero byte: for a
  // reader of its fields, which stops there itself.
  bool next_whole(std::string_view& record);

 private:
  std::string copied_;
  std::size_t read(char* into, std::size_t n);
  std::size_t skip(std::size_t n);
  std::istream* stream_ = nullptr;
  ReplyFile* file_ = nullptr;
  bool ended_ = false;
};

// The reply file's path taken apart for its deletion: the directories from
// the root (or from the working directory for a relative path) and the
// file's name. Nothing for an empty path, or one whose last component is
// "." or ".." or that ends in "/".
struct ReplyFileSteps {
  bool absolute = false;
  std::vector<std::string> directories;
  std::string name;
};
std::optional<ReplyFileSteps> reply_file_steps(std::string_view path);
// Deletes the reply file the service named, wherever it lies, when it is a
// regular file; never through a symbolic link (neither the file nor any
// directory on its way may be one), never a directory, FIFO or device.
// False when nothing was deleted.
bool remove_reply_file(const std::string& path);
// Opens the reply file for reading when it is a regular file.
bool open_reply_file(const std::string& path, ReplyFile& in);

// --- Records ----------------------------------------------------------------------

// The "^|^"-terminated fields of a record text; text after the last
// separator is not a field.
std::vector<std::string> record_fields(std::string_view text);

inline constexpr std::size_t inbox_date_limit = 19;
inline constexpr std::size_t inbox_time_limit = 19;
inline constexpr std::size_t outbox_user_limit = 51;
inline constexpr std::size_t outbox_handled_by_limit = 19;

// Encoding 2: the text is hexadecimal UCS-2.
inline constexpr int encoding_unicode_hex = 2;
inline constexpr int encoding_unicode_decimal = 3;
inline constexpr int encoding_unicode_arabic = 4;
inline constexpr int encoding_unicode_hindi = 5;
inline constexpr int encoding_unicode_any = 6;

// The shown fields of an inbox record as views into it, read in one pass.
struct InboxFields {
  std::string_view sender, date, time, text;  // date and time cut to their limits
  int encoding = 0;
};
InboxFields inbox_fields_of(std::string_view record);

struct InboxMessage {
  std::string sender;  // field 2
  std::string date;    // field 3: yy/mm/dd
  std::string time;    // field 4
  std::string text;    // field 5
  int encoding = 0;    // field 7
};
// A missing field reads as empty (encoding 0).
InboxMessage inbox_message_of(std::string_view record);
// The same into m, whose strings keep their room from record to record.
void read_inbox_message(std::string_view record, InboxMessage& m);

struct OutboxMessage {
  int id = 0;              // field 1
  std::string user;        // field 2
  std::string to;          // field 3
  std::string text;        // field 4
  std::string date;        // field 5 before its first ':'
  std::string time;        // field 5 after its first ':'
  std::string handled_by;  // field 6
  int encoding = 0;        // field 7
};
OutboxMessage outbox_message_of(std::string_view record);

// The same fields as views into the record.
struct OutboxFields {
  int id = 0;
  std::string_view user, to, text, date, time, handled_by;
  int encoding = 0;
};
OutboxFields outbox_fields_of(std::string_view record);
void read_outbox_message(std::string_view record, OutboxMessage& m);

// --- Dates --------------------------------------------------------------------------

enum class DateFormat { day_first, month_first, year_first, none };

// The inbox compares the first 10 characters of the setting's line; any
// other line gives none (an empty date cell).
DateFormat inbox_date_format_of(std::string_view line);
// The outbox compares the whole line (its newline removed); any other line
// is year-first.
DateFormat outbox_date_format_of(std::string_view line);

// A date as shown: three parts with one separator between them, or
// nothing (shown false).
struct ShownDate {
  bool shown = false;
  std::string_view first, second, third;
  char separator = '/';
};
ShownDate inbox_shown_date(std::string_view date, DateFormat format, std::string_view current_year);
ShownDate outbox_shown_date(std::string_view date, DateFormat format);
// The length of a date's text: its parts and separators (0 when none is
// shown).
inline std::size_t shown_length(const ShownDate& date) {
  return date.shown ? date.first.size() + date.second.size() + date.third.size() + 2 : 0;
}
// Copies a part of a few bytes to to: two overlapping moves for two to
// eight bytes. The end of the copy.
inline char* put_date_part(char* to, std::string_view part) {
  const std::size_t n = part.size();
  const char* const from = part.data();
  if (n >= 4 && n <= 8) {
    __builtin_memcpy(to, from, 4);
    __builtin_memcpy(to + n - 4, from + n - 4, 4);
  } else if (n >= 2 && n < 4) {
    __builtin_memcpy(to, from, 2);
    __builtin_memcpy(to + n - 2, from + n - 2, 2);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
  return to + n;
}
// Writes a date's text to to, which has room for shown_length(date)
// bytes; the end of what was written.
inline char* write_shown_date(const ShownDate& date, char* to) {
  if (!date.shown) return to;
  to = put_date_part(to, date.first);
  *to++ = date.separator;
  to = put_date_part(to, date.second);
  *to++ = date.separator;
  return put_date_part(to, date.third);
}

// The inbox date: the record's year is replaced by current_year.
std::string inbox_date(std::string_view date, DateFormat format, std::string_view current_year);
// The outbox date: year/month/day as the record holds them.
std::string outbox_date(std::string_view date, DateFormat format);

// The current calendar year of the system clock ("2026").
std::string current_year();

}  // namespace pagewright
