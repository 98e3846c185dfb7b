#include "result_file.h"

#include "request_text.h"

#include <climits>
#include <cstring>

namespace pagewright {
namespace {

bool is_white(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string up_to_zero(std::string text) {
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  return text;
}

}  // namespace

std::size_t ByteSource::take(char* dest, std::size_t n) {
  std::size_t got = 0;
  // The count is tested before get, so no byte beyond the n wanted is taken from the source.
  for (int c; got < n && (c = get()) >= 0; ++got)
    if (dest != nullptr) dest[got] = char(c);
  return got;
}

// The cast keeps bytes of 128 and above positive; without it a byte of 255 could look like the -1
// that marks the end.
int TextSource::peek() { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1; }

int TextSource::get() { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : -1; }

std::size_t TextSource::take(char* dest, std::size_t n) {
  // at_ never passes the text's size, so the subtraction cannot wrap.
  const std::size_t got = std::min(n, text_.size() - at_);
  if (dest != nullptr) std::memcpy(dest, text_.data() + at_, got);
  at_ += got;
  return got;
}

FileSource::FileSource(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}

FileSource::~FileSource() {
  if (file_ != nullptr) std::fclose(file_);
}

int FileSource::peek() {
  if (file_ == nullptr) return -1;
  const int c = std::getc(file_);
  // The pushed-back byte is returned by the next getc or fread, so peek mixes freely with get and
  // take.
  if (c != EOF) std::ungetc(c, file_);
  return c == EOF ? -1 : c;
}

int FileSource::get() {
  if (file_ == nullptr) return -1;
  const int c = std::getc(file_);
  return c == EOF ? -1 : c;
}

std::size_t FileSource::take(char* dest, std::size_t n) {
  if (file_ == nullptr) return 0;
  if (dest != nullptr) return std::fread(dest, 1, n, file_);
  // Skipped bytes are read and counted in chunks, since a seek past the end would not show that
  // the file was too short.
  char scratch[4096];
  std::size_t got = 0;
  while (got < n) {
    const std::size_t want = std::min(n - got, sizeof scratch);
    const std::size_t r = std::fread(scratch, 1, want, file_);
    got += r;
    if (r < want) break;
  }
  return got;
}

// The record length as a decimal reader with a sign takes it: white space,
// an optional sign, at least one digit. nullopt when there is none or it is
// beyond int; the first byte after the digits is left in the source.
std::optional<long long> RecordReader::read_length() {
  while (is_white(source_.peek())) source_.get();
  bool negative = false;
  if (source_.peek() == '+' || source_.peek() == '-') negative = source_.get() == '-';
  if (source_.peek() < '0' || source_.peek() > '9') return std::nullopt;
  long long value = 0;
  bool too_big = false;
  while (source_.peek() >= '0' && source_.peek() <= '9') {
    value = value * 10 + (source_.get() - '0');
    // Holding the value at INT_MAX keeps the next multiplication within long long, while the loop
    // still takes the remaining digits.
    if (value > INT_MAX) {
      too_big = true;
      value = INT_MAX;
    }
  }
  if (too_big) return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::string> RecordReader::next() {
  if (end_ != ReadEnd::reading) return std::nullopt;
  if (source_.peek() < 0) {
    end_ = ReadEnd::end_of_data;
    return std::nullopt;
  }
  const std::optional<long long> length = read_length();
  if (!length && source_.peek() < 0) {
    // Only white space was left: the file simply ended.
    end_ = ReadEnd::end_of_data;
    return std::nullopt;
  }
  if (length && *length == 0) {
    end_ = ReadEnd::zero_length;
    return std::nullopt;
  }
  if (!length || *length < 0 || std::size_t(*length) < result_skipped_bytes) {
    end_ = ReadEnd::bad_length;
    return std::nullopt;
  }
  const std::size_t body_size = std::size_t(*length) - result_skipped_bytes;
  const std::size_t kept = std::min(body_size, result_body_limit);
  std::string body(kept, '\0');
  if (source_.take(nullptr, result_skipped_bytes) < result_skipped_bytes || source_.take(body.data(), kept) < kept ||
      source_.take(nullptr, body_size - kept) < body_size - kept) {
    end_ = ReadEnd::short_record;
    return std::nullopt;
  }
  body = up_to_zero(std::move(body));
  if (std::string_view(body).starts_with(total_prefix)) {
    total_ = leading_decimal(std::string_view(body).substr(total_prefix.size()));
    end_ = ReadEnd::total;
    return std::nullopt;
  }
  return body;
}

std::optional<std::string> LineReader::next() {
  if (end_ != ReadEnd::reading) return std::nullopt;
  if (source_.peek() < 0) {
    end_ = ReadEnd::end_of_data;
    return std::nullopt;
  }
  std::string line;
  bool ended = false;
  // The loop ends at a newline, at the end of the source or at a full piece. With a limit of 4,
  // "abcd\nef" gives "abcd" and "ef", because the newline after the full piece is taken with it.
  while (line.size() < limit_) {
    const int c = source_.get();
    if (c < 0) break;
    if (c == '\n') {
      ended = true;
      break;
    }
    line.push_back(char(c));
  }
  // A piece that filled the limit and is followed by its line's newline:
  // the newline belongs to it.
  if (!ended && line.size() == limit_ && source_.peek() == '\n') source_.get();
  line = up_to_zero(std::move(line));
  if (std::string_view(line).starts_with(total_prefix)) {
    total_ = leading_decimal(std::string_view(line).substr(total_prefix.size()));
    end_ = ReadEnd::total;
    return std::nullopt;
  }
  return line;
}

}  // namespace pagewright
