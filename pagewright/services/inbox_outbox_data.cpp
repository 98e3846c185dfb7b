#include "inbox_outbox_data.h"

#include "common-corvane/fd/fd.h"

#include "request_text.h"
#include "udp_exchange.h"

#include "common-corvane/parsing/appliance_paths.h"
#include "pagewright/byte_scan.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <istream>

namespace pagewright {
namespace {

constexpr char answer_word_separator = ' ';
constexpr char outbox_time_separator = ':';
constexpr char date_part_separator = '/';
// The inbox compares this many characters of the date-format line.
constexpr std::size_t inbox_format_compare = 10;
constexpr std::size_t year_digits = 4;
constexpr std::string_view day_first_setting = "dd/mm/yyyy";
constexpr std::string_view month_first_setting = "mm/dd/yyyy";
constexpr std::string_view year_first_setting = "yyyy-mm-dd";

// A Unix datagram socket, closed when it goes out of scope.
class UnixSocket {
 public:
  UnixSocket() : fd_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~UnixSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  UnixSocket(const UnixSocket&) = delete;
  UnixSocket& operator=(const UnixSocket&) = delete;
  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool unix_address(const char* path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::strlen(path);
  if (length >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path, length);
  return true;
}

const sockaddr* as_sockaddr(const sockaddr_un& address) { return reinterpret_cast<const sockaddr*>(&address); }

// Waits up to timeout for the socket to become readable, across
// interruptions. 1 readable, 0 time-out, -1 the wait failed.
int wait_readable(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{fd, POLLIN, 0};
    const int n = ::poll(&wait, 1, int(std::max<long long>(left.count(), 0)));
    if (n >= 0) return n > 0 ? 1 : 0;
    if (errno != EINTR) return -1;
  }
}

// leading_decimal() of a field, the usual plain digits read at once.
int field_number(std::string_view field) {
  constexpr std::size_t plain_digits = 9;  // within an int whatever they are
  if (field.empty() || field.size() > plain_digits) return leading_decimal(field);
  int value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return leading_decimal(field);
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string_view cut(std::string_view text, std::size_t limit) { return text.substr(0, limit); }

// The first three '/'-separated parts of a date: all a date shows.
constexpr std::size_t date_parts_used = 3;
using DateParts = std::array<std::string_view, date_parts_used>;

// Bit i set where byte i of text (at most sixteen bytes) is c. The text is
// read as two overlapping pieces, compared where they were read (bytes
// copied aside in smaller pieces and loaded back at once would wait for
// the copy); each piece's bits are put at its place.
unsigned short_text_bits(std::string_view text, char c) {
  namespace scan = byte_scan;
  using Halves = std::uint64_t __attribute__((vector_size(scan::width)));
  using Quarters = std::uint32_t __attribute__((vector_size(scan::width)));
  constexpr unsigned half_bits = 0xffu, quarter_bits = 0xfu;
  const std::size_t n = text.size();
  const char* const from = text.data();
  if (n >= 8) {
    std::uint64_t head = 0, tail = 0;
    __builtin_memcpy(&head, from, 8);
    __builtin_memcpy(&tail, from + n - 8, 8);
    const unsigned bits = scan::hit_bits(scan::Bytes16(scan::Bytes16(Halves{head, tail}) == c));
    return (bits & half_bits) | (bits >> 8) << (n - 8);
  }
  if (n >= 4) {
    std::uint32_t head = 0, tail = 0;
    __builtin_memcpy(&head, from, 4);
    __builtin_memcpy(&tail, from + n - 4, 4);
    const unsigned bits = scan::hit_bits(scan::Bytes16(scan::Bytes16(Quarters{head, tail, head, tail}) == c));
    return (bits & quarter_bits) | ((bits >> 4) & quarter_bits) << (n - 4);
  }
  unsigned bits = 0;
  for (std::size_t i = 0; i < n; ++i) bits |= (from[i] == c ? 1u : 0u) << i;
  return bits;
}

// The position of the first c in text, or its size when there is none:
// sixteen bytes at a time.
std::size_t first_of(std::string_view text, char c) {
  namespace scan = byte_scan;
  std::size_t chunk = 0;
  for (; chunk + scan::width <= text.size(); chunk += scan::width) {
    const unsigned bits = scan::hit_bits(scan::Bytes16(scan::load(text.data() + chunk) == c));
    if (bits != 0) return chunk + std::size_t(__builtin_ctz(bits));
  }
  const unsigned bits = short_text_bits(text.substr(chunk), c);
  return bits != 0 ? chunk + std::size_t(__builtin_ctz(bits)) : text.size();
}

DateParts date_parts(std::string_view date) {
  DateParts parts{};
  std::size_t part_index = 0, at = 0;
  // A date of sixteen bytes at most: its separators found at once.
  if (date.size() <= byte_scan::width) {
    for (unsigned bits = short_text_bits(date, date_part_separator); bits != 0; bits &= bits - 1) {
      const auto i = std::size_t(__builtin_ctz(bits));
      parts[part_index] = std::string_view(date.data() + at, i - at);
      at = i + 1;
      if (++part_index == date_parts_used) return parts;
    }
    parts[part_index] = date.substr(at);
    return parts;
  }
  for (std::size_t i = 0; i < date.size(); ++i) {
    if (date[i] != date_part_separator) continue;
    parts[part_index] = date.substr(at, i - at);
    at = i + 1;
    if (++part_index == date_parts_used) return parts;
  }
  parts[part_index] = date.substr(at);
  return parts;
}

std::string_view part(const DateParts& parts, std::size_t i) {
  return i < parts.size() ? parts[i] : std::string_view{};
}

std::string joined(const ShownDate& date) {
  std::string out(shown_length(date), '\0');
  if (date.shown) write_shown_date(date, out.data());
  return out;
}

}  // namespace

std::chrono::milliseconds sql_reply_timeout() {
  return reply_timeout_from(std::getenv(sql_timeout_variable), sql_default_timeout);
}

std::string display_request(std::string_view name, int number) {
  std::string request = "display ";
  request += name;
  request += ' ';
  request += std::to_string(number);
  request += '\0';
  return request;
}

bool is_display_name(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c <= ' ' || c == 0x7f) return false;
  return true;
}

SqlDisplayAnswer answer_of(std::string_view datagram, SqlDisplayAnswer previous) {
  const std::string_view text = text_of(datagram);
  previous.reply_path.clear();
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < text.size() && words.size() < 2;) {
    if (text[at] == answer_word_separator) {
      ++at;
      continue;
    }
    std::size_t end = text.find(answer_word_separator, at);
    if (end == std::string_view::npos) end = text.size();
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  if (!words.empty()) previous.count = leading_decimal(words[0]);
  if (words.size() > 1) previous.reply_path.assign(words[1]);
  return previous;
}

SqlDisplayResult process_sql(const SqlDisplayAddresses& addresses, std::string_view name, int number) {
  SqlDisplayResult result;
  if (!is_display_name(name)) {
    result.status = SqlDisplayStatus::refused_name;
    return result;
  }
  UnixSocket socket;
  if (!socket.valid()) {
    result.status = SqlDisplayStatus::socket_error;
    return result;
  }
  sockaddr_un client{}, service{};
  ::unlink(addresses.client);
  if (!unix_address(addresses.client, client) || ::bind(socket.fd(), as_sockaddr(client), sizeof client) != 0) {
    result.status = SqlDisplayStatus::bind_error;
    return result;
  }
  // Connected: only the service's datagrams are received, and a service
  // that is not there is known at once instead of after the time-out.
  const std::string request = display_request(name, number);
  if (!unix_address(addresses.service, service) || ::connect(socket.fd(), as_sockaddr(service), sizeof service) != 0 ||
      ::send(socket.fd(), request.data(), request.size(), MSG_NOSIGNAL) < 0) {
    result.status = SqlDisplayStatus::no_answer;
    return result;
  }
  const int ready = wait_readable(socket.fd(), sql_reply_timeout());
  if (ready == 0) {
    result.status = SqlDisplayStatus::no_answer;
    return result;
  }
  result.status = SqlDisplayStatus::answered;
  if (ready < 0) return result;
  std::array<char, sql_answer_limit> buffer{};
  const ssize_t n = ::recv(socket.fd(), buffer.data(), buffer.size(), MSG_DONTWAIT);
  if (n > 0) result.answer = answer_of(std::string_view(buffer.data(), std::size_t(n)), result.answer);
  return result;
}

std::optional<std::string> ReplyRecordReader::next() {
  std::string text;
  if (!next(text)) return std::nullopt;
  return text;
}

bool ReplyRecordReader::next(std::string& text) {
  if (ended_) return false;
  std::int32_t length = 0;
  if (read(reinterpret_cast<char*>(&length), sizeof length) != sizeof length || length <= 0) {
    ended_ = true;
    return false;
  }
  const std::size_t kept = std::min<std::size_t>(std::size_t(length), message_text_limit);
  text.resize(kept);
  if (read(text.data(), kept) != kept) {
    ended_ = true;
    return false;
  }
  // The rest of a longer text is skipped; the record must still be whole.
  const std::size_t skipped = std::size_t(length) - kept;
  if (skipped > 0 && skip(skipped) != skipped) {
    ended_ = true;
    return false;
  }
  text.resize(std::strlen(text.c_str()));
  return true;
}

bool ReplyRecordReader::next(std::string_view& text) {
  if (!next_whole(text)) return false;
  const void* const zero = std::memchr(text.data(), '\0', text.size());
  if (zero != nullptr) text = text.substr(0, std::size_t(static_cast<const char*>(zero) - text.data()));
  return true;
}

bool ReplyRecordReader::next_whole(std::string_view& record) {
  if (ended_) return false;
  std::int32_t length = 0;
  const char* const length_in_place = file_ != nullptr ? file_->take_in_place(sizeof length) : nullptr;
  if (length_in_place != nullptr) std::memcpy(&length, length_in_place, sizeof length);
  if ((length_in_place == nullptr && read(reinterpret_cast<char*>(&length), sizeof length) != sizeof length) ||
      length <= 0) {
    ended_ = true;
    return false;
  }
  const std::size_t kept = std::min<std::size_t>(std::size_t(length), message_text_limit);
  const char* in_place = file_ != nullptr ? file_->take_in_place(kept) : nullptr;
  if (in_place == nullptr) {
    copied_.resize(kept);
    if (read(copied_.data(), kept) != kept) {
      ended_ = true;
      return false;
    }
    in_place = copied_.data();
  }
  const std::size_t skipped = std::size_t(length) - kept;
  if (skipped > 0 && skip(skipped) != skipped) {
    ended_ = true;
    return false;
  }
  record = std::string_view(in_place, kept);
  return true;
}

std::size_t ReplyRecordReader::read(char* into, std::size_t n) {
  if (file_ != nullptr) return file_->read(into, n);
  stream_->read(into, std::streamsize(n));
  return std::size_t(stream_->gcount());
}

std::size_t ReplyRecordReader::skip(std::size_t n) {
  if (file_ != nullptr) return file_->skip(n);
  stream_->ignore(std::streamsize(n));
  return std::size_t(stream_->gcount());
}

bool ReplyFile::open(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  return fd_ >= 0;
}

void ReplyFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  at_ = end_ = 0;
}

bool ReplyFile::fill() {
  for (;;) {
    const ssize_t n = ::read(fd_, block_.data(), block_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at_ = 0;
    end_ = std::size_t(n);
    return true;
  }
}

std::size_t ReplyFile::read(char* into, std::size_t n) {
  std::size_t done = 0;
  while (done < n && fd_ >= 0) {
    if (at_ == end_ && !fill()) break;
    const std::size_t part = std::min(n - done, end_ - at_);
    std::memcpy(into + done, block_.data() + at_, part);
    at_ += part;
    done += part;
  }
  return done;
}

std::size_t ReplyFile::skip(std::size_t n) {
  std::size_t done = 0;
  while (done < n && fd_ >= 0) {
    if (at_ == end_ && !fill()) break;
    const std::size_t part = std::min(n - done, end_ - at_);
    at_ += part;
    done += part;
  }
  return done;
}

std::optional<ReplyFileSteps> reply_file_steps(std::string_view path) {
  if (path.empty() || path.back() == '/') return std::nullopt;
  ReplyFileSteps steps;
  steps.absolute = path.front() == '/';
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t slash = path.find('/', at);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty()) continue;  // "//" or the leading "/"
    if (end == path.size()) {
      if (part == "." || part == "..") return std::nullopt;
      steps.name = std::string(part);
    } else {
      steps.directories.emplace_back(part);
    }
  }
  if (steps.name.empty()) return std::nullopt;
  return steps;
}

bool remove_reply_file(const std::string& path) {
  const std::optional<ReplyFileSteps> steps = reply_file_steps(path);
  if (!steps) return false;
  // Each directory is opened from the one before without following a link,
  // so the name is looked at, and deleted, in the very directory reached.
  corvane::Fd dir(::open(steps->absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (const std::string& d : steps->directories) {
    if (!dir.valid()) return false;
    dir.reset(::openat(dir.get(), d.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (!dir.valid()) return false;
  struct stat info {};
  const bool regular =
      ::fstatat(dir.get(), steps->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
  // Should the name be replaced in between, unlinkat still never follows a
  // link and refuses a directory.
  const bool removed = regular && ::unlinkat(dir.get(), steps->name.c_str(), 0) == 0;
  return removed;
}

bool open_reply_file(const std::string& path, ReplyFile& in) {
  // A FIFO or a device would block the page or never end.
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return in.open(path);
}

std::vector<std::string> record_fields(std::string_view text) {
  std::vector<std::string> fields;
  text = text_of(text);
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(corvane::field_separator, at);
    if (end == std::string_view::npos) break;
    fields.emplace_back(text.substr(at, end - at));
    at = end + std::string_view(corvane::field_separator).size();
  }
  return fields;
}

namespace {

// The first record_field_count fields of a record, as views into it; a
// field the record does not have is empty. Only the fields found are
// written (the record's fields are counted from 1).
constexpr std::size_t record_field_count = 7;
struct RecordFields {
  struct Span {
    const char* data;
    std::size_t size;
  };
  std::array<Span, record_field_count> spans;  // the first found are set
  std::size_t found = 0;

  std::string_view operator[](std::size_t position) const {
    if (position < 1 || position > found) return {};
    return {spans[position - 1].data, spans[position - 1].size};
  }
};

// The hit bits of the (at most) 64 bytes of text from at, sixteen at a
// time: bit i for byte at + i.
template <typename Hits>
std::uint64_t block_hit_bits(std::string_view text, std::size_t at, Hits hits) {
  namespace scan = byte_scan;
  constexpr std::size_t chunks = 4;
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < chunks; ++k) {
    const std::size_t chunk = at + k * scan::width;
    if (chunk >= text.size()) break;
    const unsigned b = chunk + scan::width <= text.size()
                           ? scan::hit_bits(hits(scan::load(text.data() + chunk)))
                           : scan::tail_hit_bits(text.data(), text.size(), chunk, 'x', hits);
    bits |= std::uint64_t(b) << (k * scan::width);
  }
  return bits;
}

// The fields found in one pass: each '|' and the text's end (its first zero
// byte) are found sixteen bytes at a time, 64 bytes' hits taken in turn (a
// field ends at a place that differs from record to record: fewer turns
// are fewer mispredicted ones); a '|' between two '^' ends a field and the
// search goes on after it.
RecordFields first_fields(std::string_view text) {
  namespace scan = byte_scan;
  static constexpr std::string_view separator = corvane::field_separator;
  static_assert(separator.size() == 3);
  constexpr std::size_t block = 64;
  // The separator's middle byte: one hit per separator.
  const auto hits = [](scan::Bytes16 v) { return scan::Bytes16((v == separator[1]) | (v == 0)); };
  RecordFields fields;
  RecordFields::Span* field = fields.spans.data();
  const char* const data = text.data();
  const char* const end = data + text.size();
  const char* begin = data;  // where the field begins
  for (std::size_t at = 0; at < text.size(); at += block) {
    std::uint64_t bits = block_hit_bits(text, at, hits);
    for (; bits != 0; bits &= bits - 1) {
      const char* const hit = data + at + std::size_t(__builtin_ctzll(bits));
      if (*hit == 0) break;  // the text ends here
      // The separator would begin at hit - 1, within the field.
      if (hit <= begin || hit + 1 == end || hit[-1] != separator[0] || hit[1] != separator[2]) continue;
      *field++ = {begin, std::size_t(hit - 1 - begin)};
      if (field == fields.spans.end()) break;
      begin = hit - 1 + separator.size();
    }
    if (bits != 0) break;
  }
  fields.found = std::size_t(field - fields.spans.data());
  return fields;
}

}  // namespace

InboxFields inbox_fields_of(std::string_view record) {
  const RecordFields fields = first_fields(record);
  return {.sender = fields[2],
          .date = cut(fields[3], inbox_date_limit),
          .time = cut(fields[4], inbox_time_limit),
          .text = fields[5],
          .encoding = field_number(fields[7])};
}

void read_inbox_message(std::string_view record, InboxMessage& m) {
  const InboxFields f = inbox_fields_of(record);
  m.sender.assign(f.sender);
  m.date.assign(f.date);
  m.time.assign(f.time);
  m.text.assign(f.text);
  m.encoding = f.encoding;
}

InboxMessage inbox_message_of(std::string_view record) {
  InboxMessage m;
  read_inbox_message(record, m);
  return m;
}

OutboxFields outbox_fields_of(std::string_view record) {
  const RecordFields fields = first_fields(record);
  const std::string_view when = fields[5];
  const std::size_t colon = first_of(when, outbox_time_separator);
  return {.id = field_number(fields[1]),
          .user = cut(fields[2], outbox_user_limit),
          .to = fields[3],
          .text = fields[4],
          .date = when.substr(0, colon),
          .time = colon < when.size() ? when.substr(colon + 1) : std::string_view{},
          .handled_by = cut(fields[6], outbox_handled_by_limit),
          .encoding = field_number(fields[7])};
}

void read_outbox_message(std::string_view record, OutboxMessage& m) {
  const OutboxFields f = outbox_fields_of(record);
  m.id = f.id;
  m.user.assign(f.user);
  m.to.assign(f.to);
  m.text.assign(f.text);
  m.date.assign(f.date);
  m.time.assign(f.time);
  m.handled_by.assign(f.handled_by);
  m.encoding = f.encoding;
}

OutboxMessage outbox_message_of(std::string_view record) {
  OutboxMessage m;
  read_outbox_message(record, m);
  return m;
}

DateFormat inbox_date_format_of(std::string_view line) {
  const std::string_view head = line.substr(0, inbox_format_compare);
  if (head == day_first_setting) return DateFormat::day_first;
  if (head == month_first_setting) return DateFormat::month_first;
  if (head == year_first_setting) return DateFormat::year_first;
  return DateFormat::none;
}

DateFormat outbox_date_format_of(std::string_view line) {
  if (line == day_first_setting) return DateFormat::day_first;
  if (line == month_first_setting) return DateFormat::month_first;
  return DateFormat::year_first;
}

ShownDate inbox_shown_date(std::string_view date, DateFormat format, std::string_view year) {
  const auto parts = date_parts(date);
  const std::string_view month = part(parts, 1), day = part(parts, 2);
  switch (format) {
    case DateFormat::day_first:
      return {true, day, month, year, '/'};
    case DateFormat::month_first:
      return {true, month, day, year, '/'};
    case DateFormat::year_first:
      return {true, year.substr(0, year_digits), month, day, '-'};
    case DateFormat::none:
      break;
  }
  return {};
}

ShownDate outbox_shown_date(std::string_view date, DateFormat format) {
  const auto parts = date_parts(date);
  const std::string_view year = part(parts, 0), month = part(parts, 1), day = part(parts, 2);
  switch (format) {
    case DateFormat::day_first:
      return {true, day, month, year, '/'};
    case DateFormat::month_first:
      return {true, month, day, year, '/'};
    case DateFormat::year_first:
    case DateFormat::none:
      break;
  }
  return {true, year.substr(0, year_digits), month, day, '-'};
}

std::string inbox_date(std::string_view date, DateFormat format, std::string_view year) {
  return joined(inbox_shown_date(date, format, year));
}

std::string outbox_date(std::string_view date, DateFormat format) { return joined(outbox_shown_date(date, format)); }

std::string current_year() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  std::array<char, 16> text{};
  if (::localtime_r(&now, &local) == nullptr || std::strftime(text.data(), text.size(), "%Y", &local) == 0) return {};
  return text.data();
}

}  // namespace pagewright
