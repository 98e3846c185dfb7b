// Readers of the result files the SMS server names in its replies.
//
// Record form (most listings): records one after the other, each
//   a decimal length L in text (white space before it is skipped),
//   three bytes that are skipped unread,
//   L - 3 bytes of body, not terminated.
// A body is a run of fields each ended by "^|^" (take them apart with
// corvane::split_field on body.data()); a body beginning "MAX_ELEMENTS="
// carries the total number of matching entries and ends the file.
//
// Line form (the group listing): one entry per line, the last line
// "MAX_ELEMENTS=%d".
//
// Both readers take their bytes from a ByteSource: a file (FileSource) or
// text in memory (TextSource). Neither reads more than the source holds nor
// keeps more than one bounded entry at a time, whatever the lengths say.
#pragma once

#include "sms_contract.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace pagewright {

// A forward-only stream of bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte (0 to 255) without taking it; -1 at the end.
  virtual int peek() = 0;
  // Takes the next byte; -1 at the end.
  virtual int get() = 0;
  // Takes up to n bytes, storing them at dest unless it is nullptr;
  // returns how many there were (fewer only at the end).
  virtual std::size_t take(char* dest, std::size_t n);
};

// The bytes of a text held elsewhere (it must outlive the source).
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  int peek() override;
  int get() override;
  std::size_t take(char* dest, std::size_t n) override;

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The bytes of a file, opened for reading and closed with the source.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  // False when the file could not be opened; the source is empty then.
  bool is_open() const { return file_ != nullptr; }
  int peek() override;
  int get() override;
  std::size_t take(char* dest, std::size_t n) override;

 private:
  std::FILE* file_;
};

// Why a reader stopped.
enum class ReadEnd {
  reading,       // not yet
  end_of_data,   // the source ended where the next record or line would begin
  bad_length,    // a record length that is not a number, negative, 1 or 2, or beyond int
  zero_length,   // a record length of 0
  short_record,  // the source ended inside a record; that record is not given
  total,         // the total record or line was read
};

// Record-form reader.
//
// Bodies longer than 511 bytes keep their first 511 bytes; the rest of the
// body is skipped so that the next record is still found. A body ends at its
// first zero byte.
// A record of length 3 has an empty body and is given as an empty entry.
class RecordReader {
 public:
  explicit RecordReader(ByteSource& source) : source_(source) {}
  // The body of the next entry; nullopt once reading has ended (end()).
  std::optional<std::string> next();
  // The total of the "MAX_ELEMENTS=" record, once it was read.
  std::optional<int> total() const { return total_; }
  ReadEnd end() const { return end_; }

 private:
  std::optional<long long> read_length();
  ByteSource& source_;
  std::optional<int> total_;
  ReadEnd end_ = ReadEnd::reading;
};

// Line-form reader.
//
// Lines are read at most limit characters at a time, the newline counted, so
// a longer line gives several entries (51 characters, then the rest). The
// newline that ends a line is removed. A newline that comes right after a
// piece that filled the limit ends that piece and gives no empty entry of
// its own. An entry ends at its first zero byte.
class LineReader {
 public:
  explicit LineReader(ByteSource& source, std::size_t limit = group_line_limit)
      : source_(source), limit_(limit == 0 ? 1 : limit) {}
  // The next entry line; nullopt at the end of the source or at the total
  // line.
  std::optional<std::string> next();
  std::optional<int> total() const { return total_; }
  ReadEnd end() const { return end_; }

 private:
  ByteSource& source_;
  std::size_t limit_;
  std::optional<int> total_;
  ReadEnd end_ = ReadEnd::reading;
};

}  // namespace pagewright
