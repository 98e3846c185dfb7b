#include "output.h"

#include "escape.h"

#include "pagewright/byte_scan.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <cstdint>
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

// Zeroed storage, made the page's output at its first use: neither the
// buffer nor the format cache is touched before it is written.
alignas(Output) unsigned char standard_output_storage[sizeof(Output)];
Output* standard_output = nullptr;

void flush_at_exit() { standard_output->flush(); }

}  // namespace

Output& page_output() {
  if (standard_output == nullptr) {
    standard_output = new (standard_output_storage) Output(STDOUT_FILENO);
    std::atexit(flush_at_exit);
  }
  return *standard_output;
}

bool Output::flush() {
  if (used_ > 0 && !reader_gone_) reader_gone_ = !write_all(fd_, buffer_, used_);
  used_ = 0;
  return !reader_gone_;
}

void Output::raw_beyond_buffer(std::string_view bytes) {
  flush();
  if (bytes.size() >= buffer_size) {
    if (!reader_gone_) reader_gone_ = !write_all(fd_, bytes.data(), bytes.size());
    return;
  }
  std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void Output::format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vformat(format, args);
  va_end(args);
}

void Output::html_escape(std::string_view text, bool quotes) {
  const PaddedReplacements& replacements = quotes ? html_attr_bytes : html_text_bytes;
  // Written straight into the buffer, a stretch at a time that fits even
  // if every byte of it is replaced.
  constexpr std::size_t widest = sizeof(PaddedReplacement::bytes);
  // A text that fits even if every byte of it is replaced is copied whole
  // and looked at where it now lies (sixteen bytes at a time, the bytes
  // after it masked off); most texts hold nothing to replace.
  const std::size_t size = text.size();
  if (size <= buffer_size / (2 * widest) && buffer_size - used_ >= size * widest + byte_scan::width) {
    char* const out = buffer_ + used_;
    if (size > 0) std::memcpy(out, text.data(), size);
    const auto changes = [quotes](byte_scan::Bytes16 v) {
      auto hits = (v == 0) | (v == '&') | (v == '<') | (v == '>');
      if (quotes) hits |= (v == '"') | (v == '\'');
      return byte_scan::Bytes16(hits);
    };
    std::size_t first = size;
    for (std::size_t chunk = 0; chunk < size; chunk += byte_scan::width) {
      unsigned bits = byte_scan::hit_bits(changes(byte_scan::load(out + chunk)));
      if (size - chunk < byte_scan::width) bits &= (1u << (size - chunk)) - 1;
      if (bits != 0) {
        first = chunk + std::size_t(__builtin_ctz(bits));
        break;
      }
    }
    if (first == size) {
      used_ += size;
      return;
    }
    // From the first change on, the runs between changes.
    char* to = out + first;
    std::string_view rest = text.substr(first);
    for (;;) {
      const PaddedReplacement& r = replacements[static_cast<unsigned char>(rest[0])];
      std::memcpy(to, r.bytes, widest);
      to += r.length;
      rest.remove_prefix(1);
      const std::size_t run = next_html_change(rest, quotes);
      if (run > 0) std::memcpy(to, rest.data(), run);
      to += run;
      if (run == rest.size()) break;
      rest.remove_prefix(run);
    }
    used_ = std::size_t(to - buffer_);
    return;
  }
  while (!text.empty()) {
    if (buffer_size - used_ < 2 * widest) flush();
    const std::size_t take = std::min(text.size(), (buffer_size - used_) / widest);
    char* out = buffer_ + used_;
    std::string_view rest = text.substr(0, take);
    for (;;) {
      const std::size_t run = next_html_change(rest, quotes);
      if (run > 0) std::memcpy(out, rest.data(), run);
      out += run;
      if (run == rest.size()) break;
      const PaddedReplacement& r = replacements[static_cast<unsigned char>(rest[run])];
      std::memcpy(out, r.bytes, widest);
      out += r.length;
      rest.remove_prefix(run + 1);
    }
    used_ = std::size_t(out - buffer_);
    text.remove_prefix(take);
  }
}


namespace {

// The bytes each context may change, sixteen at a time.
enum class EscapeContext { html_text, html_attr, js_string };

template <EscapeContext context>
byte_scan::Bytes16 may_change(byte_scan::Bytes16 v) {
  if constexpr (context == EscapeContext::js_string)
    return byte_scan::Bytes16((v < 0x20) | (v == '\\') | (v == '\'') | (v == '"') | (v == '&') | (v == '<') |
                              (v == '>') | (v == 0x7f) | (v == 0xe2));
  auto hits = (v == 0) | (v == '&') | (v == '<') | (v == '>');
  if constexpr (context == EscapeContext::html_attr) hits |= (v == '"') | (v == '\'');
  return byte_scan::Bytes16(hits);
}

// A text of at most sixteen bytes (a number, a name, a time) copied to to,
// which has room for sixteen: true when nothing in it changes. Most of a
// list row's values are such texts.
template <EscapeContext context>
bool copied_short_unchanged(char* to, std::string_view text) {
  namespace scan = byte_scan;
  const std::size_t n = text.size();
  const char* const from = text.data();
  // Two overlapping moves copy any length within their range.
  if (n >= 8) {
    __builtin_memcpy(to, from, 8);
    __builtin_memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    __builtin_memcpy(to, from, 4);
    __builtin_memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
  // The bytes after the copy are masked off.
  return (scan::hit_bits(may_change<context>(scan::load(to))) & ((1u << n) - 1)) == 0;
}

}  // namespace

bool Output::short_room(std::string_view text) const {
  return text.size() <= byte_scan::width && buffer_size - used_ >= 2 * byte_scan::width;
}

void Output::html_text(std::string_view text) {
  if (short_room(text) && copied_short_unchanged<EscapeContext::html_text>(buffer_ + used_, text)) {
    used_ += text.size();
    return;
  }
  html_escape(text, false);
}

void Output::html_attr(std::string_view text) {
  if (short_room(text) && copied_short_unchanged<EscapeContext::html_attr>(buffer_ + used_, text)) {
    used_ += text.size();
    return;
  }
  html_escape(text, true);
}

void Output::js_string(std::string_view text) {
  if (short_room(text) && copied_short_unchanged<EscapeContext::js_string>(buffer_ + used_, text)) {
    used_ += text.size();
    return;
  }
  std::size_t run = 0;
  // A text that fits is copied whole and looked at where it now lies, the
  // bytes after it masked off; most texts hold nothing to replace.
  const std::size_t size = text.size();
  std::size_t from = 0;
  if (size <= buffer_size / 2 && buffer_size - used_ >= size + byte_scan::width) {
    char* const out = buffer_ + used_;
    if (size > 0) std::memcpy(out, text.data(), size);
    std::size_t chunk = 0;
    for (; chunk < size; chunk += byte_scan::width) {
      const byte_scan::Bytes16 v = byte_scan::load(out + chunk);
      unsigned bits = byte_scan::hit_bits(byte_scan::Bytes16((v < 0x20) | (v == '\\') | (v == '\'') | (v == '"') |
                                                             (v == '&') | (v == '<') | (v == '>') | (v == 0x7f) |
                                                             (v == 0xe2)));
      if (size - chunk < byte_scan::width) bits &= (1u << (size - chunk)) - 1;
      if (bits != 0) break;
    }
    if (chunk >= size) {
      used_ += size;
      return;
    }
    // From the chunk that holds the first candidate on, a byte at a time,
    // each byte's padded replacement copied whatever it is; room enough
    // when every byte is replaced.
    constexpr std::size_t widest = sizeof(PaddedJsReplacement::bytes);
    constexpr std::size_t longest = 4;  // \xHH; \u2028 stands for three bytes
    if (buffer_size - used_ >= size * longest + widest) {
      char* to = out + chunk;
      for (std::size_t i = chunk; i < size;) {
        const PaddedJsReplacement& r = js_padded_bytes[static_cast<unsigned char>(text[i])];
        if (r.looks_ahead) {
          const JsReplacement line_end = js_replacement(text, i);
          if (line_end.replaced) {
            std::memcpy(to, line_end.bytes, line_end.length);
            to += line_end.length;
            i += line_end.consumed;
            continue;
          }
        }
        std::memcpy(to, r.bytes, widest);
        to += r.length;
        ++i;
      }
      used_ = std::size_t(to - buffer_);
      return;
    }
    // The bytes before the chunk that holds the first candidate stay.
    used_ += chunk;
    run = from = chunk;
  }
  for (std::size_t i = next_js_candidate(text, from); i < text.size(); i = next_js_candidate(text, i)) {
    const JsReplacement r = js_replacement(text, i);
    if (!r.replaced) {
      ++i;
      continue;
    }
    raw(text.substr(run, i - run));
    raw(r.text());
    i += r.consumed;
    run = i;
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
