#include "output.h"

#include "escape.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace pagewright {
namespace {

bool write_all(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= std::size_t(n);
  }
  return true;
}

// Plain storage: no constructor runs at start-up.
constinit Output standard_output(STDOUT_FILENO);
bool exit_hook = false;

void flush_at_exit() { standard_output.flush(); }

}  // namespace

Output& page_output() {
  if (!exit_hook) {
    exit_hook = true;
    std::atexit(flush_at_exit);
  }
  return standard_output;
}

bool Output::flush() {
  if (used_ > 0 && !reader_gone_) reader_gone_ = !write_all(fd_, buffer_, used_);
  used_ = 0;
  return !reader_gone_;
}

void Output::raw(std::string_view bytes) {
  if (bytes.empty()) return;
  if (used_ + bytes.size() > buffer_size) {
    flush();
    if (bytes.size() >= buffer_size) {
      if (!reader_gone_) reader_gone_ = !write_all(fd_, bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void Output::vformat(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  const std::size_t room = buffer_size - used_;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::vsnprintf(buffer_ + used_, room, format, args);
  if (n >= 0 && std::size_t(n) < room) {
    used_ += std::size_t(n);
  } else if (n > 0) {
    // Did not fit: format on the heap and write that.
    std::string text(std::size_t(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    raw(text);
  }
#pragma GCC diagnostic pop
  va_end(again);
}

void Output::format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vformat(format, args);
  va_end(args);
}

void Output::html_escape(std::string_view text, bool quotes) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view replacement = html_replacement(text[i], quotes);
    if (replacement.data() == nullptr) continue;
    raw(text.substr(run, i - run));
    raw(replacement);
    run = i + 1;
  }
  raw(text.substr(run));
}

void Output::html_text(std::string_view text) { html_escape(text, false); }
void Output::html_attr(std::string_view text) { html_escape(text, true); }

void Output::js_string(std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const JsReplacement r = js_replacement(text, i);
    if (!r.replaced) continue;
    raw(text.substr(run, i - run));
    raw(r.text());
    i += r.consumed - 1;
    run = i + 1;
  }
  raw(text.substr(run));
}

void out(const char* format, ...) {
  va_list args;
  va_start(args, format);
  page_output().vformat(format, args);
  va_end(args);
}

void out_raw(const char* bytes, std::size_t length) { page_output().raw(std::string_view(bytes, length)); }
void out_raw(std::string_view bytes) { page_output().raw(bytes); }
void out_html_text(std::string_view text) { page_output().html_text(text); }
void out_html_attr(std::string_view text) { page_output().html_attr(text); }
void out_js_string(std::string_view text) { page_output().js_string(text); }
bool out_flush() { return page_output().flush(); }

int shell_command(const char* command) {
  out_flush();
  std::fflush(nullptr);
  return std::system(command);
}

}  // namespace pagewright
