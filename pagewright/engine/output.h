// The page's output. Everything a page prints goes through the one Output
// it is handed, so that template text and generated fragments stay in
// template order and reach the web server in a few large writes.
//
// Output is held in a buffer and written when it fills, when flushed, and
// when the Output goes. Anything that starts a child process whose output
// may reach the page must flush first (shell_command does).
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pagewright {

// A buffered writer to one file descriptor (the page's standard output) or
// to a string (a page rendered in-process). Outside text is escaped into
// the buffer directly, in runs between the characters its context changes,
// so printing a value builds no string of its own.
class Output {
 public:
  // Large enough that a typical page leaves in one write.
  static constexpr std::size_t buffer_size = std::size_t{32} * 1024;

  // Writes to fd, which stays open.
  explicit Output(int fd) : fd_(fd) {}
  // Appends to text at each flush.
  explicit Output(std::string& text) : text_(&text) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { flush(); }

  // printf-like; the format is checked by the compiler.
  void format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vformat(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  // Bytes as they are (NUL bytes included).
  void raw(std::string_view bytes) {
    // The buffer never holds more than its size; said here so that the
    // optimiser does not warn of a copy beyond it.
    if (used_ > buffer_size) __builtin_unreachable();
    if (bytes.size() <= buffer_size - used_) {
      if (!bytes.empty()) __builtin_memcpy(buffer_ + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return;
    }
    raw_beyond_buffer(bytes);
  }
  // Outside text escaped for its context (escape.h states each).
  void html_text(std::string_view text);
  void html_attr(std::string_view text);
  void js_string(std::string_view text);

  // Writes everything buffered. Returns false when the reader went away
  // (the rest of the output is then discarded).
  bool flush();

 private:
  // Writes bytes past the buffer, to the descriptor or the string.
  void deliver(const char* bytes, std::size_t length);
  void raw_beyond_buffer(std::string_view bytes);
  // A text of at most sixteen bytes with room for sixteen after the
  // buffered bytes: it is copied there and kept when nothing in it changes.
  bool short_room(std::string_view text) const;
  void html_escape(std::string_view text, bool quotes);
  // The JavaScript string escape of text where it fits in the buffer: the
  // number of its bytes now buffered, all of them or the unchanged start.
  std::size_t js_string_in_buffer(std::string_view text);
  // The rest of text from from on, its runs and replacements in turn.
  void js_string_in_runs(std::string_view text, std::size_t from);
  // A format the buffer formats itself: its conversions in order, each
  // after its run of literal text.
  struct FormatStep {
    std::uint16_t literal = 0;  // text before the conversion
    std::uint8_t length = 0;    // the conversion, '%' to its character
    bool left = false, zeros = false, is_long = false;
    std::uint16_t width = 0;
    char kind = 0;
  };
  struct ParsedFormat {
    const char* format = nullptr;
    static constexpr std::size_t max_steps = 24;
    std::array<FormatStep, max_steps> steps;  // the first step_count
    std::size_t step_count = 0;
    std::size_t tail = 0;  // literal text after the last conversion
  };
  const ParsedFormat* parsed(const char* format);
  void padded(std::string_view text, std::string_view sign, int width, bool left, bool zeros);
  // One conversion of a parsed format: %s, %d and %i, %u and %x.
  void text_conversion(const char* text, const FormatStep& c);
  void signed_conversion(long long value, const FormatStep& c);
  void unsigned_conversion(unsigned long long value, const FormatStep& c);
  void vformat_through_libc(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

  int fd_ = -1;
  std::string* text_ = nullptr;
  // The formats last parsed (none needs vsnprintf): the first
  // parsed_count_ are in use.
  std::array<ParsedFormat, 16> parsed_formats_;
  std::size_t parsed_count_ = 0;
  std::size_t next_parsed_format_ = 0;
  std::size_t used_ = 0;
  bool reader_gone_ = false;
  char buffer_[buffer_size];  // not cleared: only what was written is read
};

// Flushes out, then runs command through the shell and waits for it.
// Returns system()'s result.
int shell_command(Output& out, const char* command);

}  // namespace pagewright
