/*
 * Collects page output in one static buffer, which goes to standard output when it is full, on
 * request and at exit. Printing appends at used, so the order of calls is the order on the page.
 * Once a write fails, reader_gone stays set and later output is dropped.
 */
#include "output.h"

#include "escape.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace pagewright {
namespace {

// Large enough that a typical page leaves in one write.
constexpr std::size_t buffer_size = 32 * 1024;

// Plain storage: no constructor runs at start-up.
char buffer[buffer_size];
std::size_t used = 0;
bool reader_gone = false;
bool exit_hook = false;

bool write_all(const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= std::size_t(n);
  }
  return true;
}

void flush_at_exit() { out_flush(); }

void ensure_exit_hook() {
  if (!exit_hook) {
    exit_hook = true;
    std::atexit(flush_at_exit);
  }
}

}  // namespace

bool out_flush() {
  if (used > 0 && !reader_gone) reader_gone = !write_all(buffer, used);
  // Emptied after a failed write too, so that later calls still find room.
  used = 0;
  return !reader_gone;
}

void out_raw(const char* bytes, std::size_t length) {
  if (length == 0) return;
  ensure_exit_hook();
  // With used at 32000 and a length of 1000, the sum passes 32768: the buffer is flushed and the
  // 1000 bytes start a new one. A block as large as the buffer is written directly, after the
  // flush so that it cannot overtake earlier text.
  if (used + length > buffer_size) {
    out_flush();
    if (length >= buffer_size) {
      if (!reader_gone) reader_gone = !write_all(bytes, length);
      return;
    }
  }
  std::memcpy(buffer + used, bytes, length);
  used += length;
}

void out_raw(std::string_view bytes) { out_raw(bytes.data(), bytes.size()); }

void out(const char* format, ...) {
  ensure_exit_hook();
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  const std::size_t room = buffer_size - used;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::vsnprintf(buffer + used, room, format, args);
  // n does not count the closing zero, so n equal to room means that the last character was cut.
  if (n >= 0 && std::size_t(n) < room) {
    used += std::size_t(n);
  } else if (n > 0) {
    // Did not fit: format on the heap and write that.
    std::string text(std::size_t(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    out_raw(text);
  }
#pragma GCC diagnostic pop
  va_end(again);
  va_end(args);
}

void out_html_text(std::string_view text) { out_raw(html_text(text)); }
void out_html_attr(std::string_view text) { out_raw(html_attr(text)); }
void out_js_string(std::string_view text) { out_raw(js_string(text)); }

int shell_command(const char* command) {
  out_flush();
  // Empties stdio's own buffers as well, so that text held there comes out before the command's
  // output.
  std::fflush(nullptr);
  return std::system(command);
}

}  // namespace pagewright
