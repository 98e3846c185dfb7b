#include "output.h"

#include "escape.h"

#include "pagewright/byte_scan.h"

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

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

}  // namespace

void Output::deliver(const char* bytes, std::size_t length) {
  if (text_ != nullptr) {
    text_->append(bytes, length);
    return;
  }
  if (!reader_gone_) reader_gone_ = !write_all(fd_, bytes, length);
}

bool Output::flush() {
  if (used_ > 0) deliver(buffer_, used_);
  used_ = 0;
  return !reader_gone_;
}

void Output::raw_beyond_buffer(std::string_view bytes) {
  flush();
  if (bytes.size() >= buffer_size) {
    deliver(bytes.data(), bytes.size());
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

namespace {

constexpr std::size_t widest_html = sizeof(PaddedReplacement::bytes);

// The first byte of the size bytes at copy that its context changes (size
// when none): sixteen at a time, the bytes after them masked off (copy has
// room for sixteen more).
std::size_t first_html_change(const char* copy, std::size_t size, bool quotes) {
  const auto changes = [quotes](byte_scan::Bytes16 v) {
    auto hits = (v == 0) | (v == '&') | (v == '<') | (v == '>');
    if (quotes) hits |= (v == '"') | (v == '\'');
    return byte_scan::Bytes16(hits);
  };
  for (std::size_t chunk = 0; chunk < size; chunk += byte_scan::width) {
    unsigned bits = byte_scan::hit_bits(changes(byte_scan::load(copy + chunk)));
    if (size - chunk < byte_scan::width) bits &= (1u << (size - chunk)) - 1;
    if (bits != 0) return chunk + std::size_t(__builtin_ctz(bits));
  }
  return size;
}

// The same for a text of sixteen bytes or more, looked at where it lies
// (not read back from a copy just made): sixteen bytes at a time, the last
// sixteen for its end.
std::size_t first_html_change_in_place(std::string_view text, bool quotes) {
  namespace scan = byte_scan;
  const auto changes = [quotes](scan::Bytes16 v) {
    auto hits = (v == 0) | (v == '&') | (v == '<') | (v == '>');
    if (quotes) hits |= (v == '"') | (v == '\'');
    return scan::Bytes16(hits);
  };
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t chunk = 0;
  for (; chunk + scan::width <= size; chunk += scan::width) {
    const unsigned bits = scan::hit_bits(changes(scan::load(data + chunk)));
    if (bits != 0) return chunk + std::size_t(__builtin_ctz(bits));
  }
  if (chunk == size) return size;
  const unsigned bits =
      scan::hit_bits(changes(scan::load(data + size - scan::width))) >> (scan::width - (size - chunk));
  return bits != 0 ? chunk + std::size_t(__builtin_ctz(bits)) : size;
}

// Writes rest, whose first byte changes, to to: each change, then the run
// up to the next. Returns the end of what was written (to has room for
// every byte replaced).
char* replaced_from_change(char* to, std::string_view rest, const PaddedReplacements& replacements, bool quotes) {
  for (;;) {
    const PaddedReplacement& r = replacements[static_cast<unsigned char>(rest[0])];
    std::memcpy(to, r.bytes, widest_html);
    to += r.length;
    rest.remove_prefix(1);
    const std::size_t run = next_html_change(rest, quotes);
    if (run > 0) std::memcpy(to, rest.data(), run);
    to += run;
    if (run == rest.size()) return to;
    rest.remove_prefix(run);
  }
}

// Writes text to to: the runs between changes and each change. Returns the
// end of what was written (to has room for every byte replaced).
char* replaced_runs(char* to, std::string_view text, const PaddedReplacements& replacements, bool quotes) {
  for (;;) {
    const std::size_t run = next_html_change(text, quotes);
    if (run > 0) std::memcpy(to, text.data(), run);
    to += run;
    if (run == text.size()) return to;
    const PaddedReplacement& r = replacements[static_cast<unsigned char>(text[run])];
    std::memcpy(to, r.bytes, widest_html);
    to += r.length;
    text.remove_prefix(run + 1);
  }
}

}  // namespace

void Output::html_escape(std::string_view text, bool quotes) {
  const PaddedReplacements& replacements = quotes ? html_attr_bytes : html_text_bytes;
  // A text that fits even if every byte of it is replaced is copied whole
  // and looked at where it now lies; most texts hold nothing to replace.
  const std::size_t size = text.size();
  if (size <= buffer_size / (2 * widest_html) && buffer_size - used_ >= size * widest_html + byte_scan::width) {
    char* const copy = buffer_ + used_;
    if (size > 0) std::memcpy(copy, text.data(), size);
    const std::size_t first =
        size >= byte_scan::width ? first_html_change_in_place(text, quotes) : first_html_change(copy, size, quotes);
    if (first == size) {
      used_ += size;
      return;
    }
    used_ = std::size_t(replaced_from_change(copy + first, text.substr(first), replacements, quotes) - buffer_);
    return;
  }
  // Otherwise written straight into the buffer, a stretch at a time that
  // fits even if every byte of it is replaced.
  while (!text.empty()) {
    if (buffer_size - used_ < 2 * widest_html) flush();
    const std::size_t take = std::min(text.size(), (buffer_size - used_) / widest_html);
    used_ = std::size_t(replaced_runs(buffer_ + used_, text.substr(0, take), replacements, quotes) - buffer_);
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
// list row's values are such texts. The text is read as two overlapping
// pieces (its first, middle and last byte when shorter than four), which
// hold every byte of it: they are looked at as read and then written, not
// read back from the buffer (a load of bytes just stored in smaller
// pieces would wait for the stores).
template <EscapeContext context>
bool copied_short_unchanged(char* to, std::string_view text) {
  using Halves = std::uint64_t __attribute__((vector_size(byte_scan::width)));
  using Quarters = std::uint32_t __attribute__((vector_size(byte_scan::width)));
  const std::size_t n = text.size();
  const char* const from = text.data();
  byte_scan::Bytes16 v;
  if (n >= 8) {
    std::uint64_t head = 0, tail = 0;
    __builtin_memcpy(&head, from, 8);
    __builtin_memcpy(&tail, from + n - 8, 8);
    __builtin_memcpy(to, &head, 8);
    __builtin_memcpy(to + n - 8, &tail, 8);
    v = byte_scan::Bytes16(Halves{head, tail});
  } else if (n >= 4) {
    std::uint32_t head = 0, tail = 0;
    __builtin_memcpy(&head, from, 4);
    __builtin_memcpy(&tail, from + n - 4, 4);
    __builtin_memcpy(to, &head, 4);
    __builtin_memcpy(to + n - 4, &tail, 4);
    v = byte_scan::Bytes16(Quarters{head, tail, head, tail});
  } else if (n > 0) {
    const auto first = static_cast<unsigned char>(from[0]);
    const auto middle = static_cast<unsigned char>(from[n / 2]);
    const auto last = static_cast<unsigned char>(from[n - 1]);
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
    const std::uint32_t bytes = first | unsigned(middle) << 8 | unsigned(last) << 16 | unsigned(first) << 24;
    v = byte_scan::Bytes16(Quarters{bytes, bytes, bytes, bytes});
  } else {
    return true;
  }
  return byte_scan::hit_bits(may_change<context>(v)) == 0;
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

namespace {

// The first sixteen-byte chunk of the size bytes at copy that holds a byte
// a JavaScript string may change (size or beyond when none); copy has room
// for sixteen more.
std::size_t first_js_candidate_chunk(const char* copy, std::size_t size) {
  std::size_t chunk = 0;
  for (; chunk < size; chunk += byte_scan::width) {
    unsigned bits = byte_scan::hit_bits(may_change<EscapeContext::js_string>(byte_scan::load(copy + chunk)));
    if (size - chunk < byte_scan::width) bits &= (1u << (size - chunk)) - 1;
    if (bits != 0) break;
  }
  return chunk;
}

// Writes text from at on to to, a byte at a time, each byte's padded
// replacement copied whatever it is. Returns the end of what was written
// (to has room for every byte replaced).
char* js_replaced_from(char* to, std::string_view text, std::size_t at) {
  constexpr std::size_t widest = sizeof(PaddedJsReplacement::bytes);
  while (at < text.size()) {
    const PaddedJsReplacement& r = js_padded_bytes[static_cast<unsigned char>(text[at])];
    if (r.looks_ahead) {
      const JsReplacement line_end = js_replacement(text, at);
      if (line_end.replaced) {
        std::memcpy(to, line_end.bytes, line_end.length);
        to += line_end.length;
        at += line_end.consumed;
        continue;
      }
    }
    std::memcpy(to, r.bytes, widest);
    to += r.length;
    ++at;
  }
  return to;
}

}  // namespace

void Output::js_string(std::string_view text) {
  if (short_room(text) && copied_short_unchanged<EscapeContext::js_string>(buffer_ + used_, text)) {
    used_ += text.size();
    return;
  }
  const std::size_t kept = js_string_in_buffer(text);
  if (kept == text.size()) return;
  js_string_in_runs(text, kept);
}

std::size_t Output::js_string_in_buffer(std::string_view text) {
  // A text that fits is copied whole and looked at where it now lies, the
  // bytes after it masked off; most texts hold nothing to replace.
  const std::size_t size = text.size();
  if (size > buffer_size / 2 || buffer_size - used_ < size + byte_scan::width) return 0;
  char* const copy = buffer_ + used_;
  if (size > 0) std::memcpy(copy, text.data(), size);
  const std::size_t chunk = first_js_candidate_chunk(copy, size);
  if (chunk >= size) {
    used_ += size;
    return size;
  }
  // From the chunk that holds the first candidate on, when there is room
  // enough for every byte replaced.
  constexpr std::size_t widest = sizeof(PaddedJsReplacement::bytes);
  constexpr std::size_t longest = 4;  // \xHH; \u2028 stands for three bytes
  if (buffer_size - used_ >= size * longest + widest) {
    used_ = std::size_t(js_replaced_from(copy + chunk, text, chunk) - buffer_);
    return size;
  }
  // The bytes before the chunk that holds the first candidate stay.
  used_ += chunk;
  return chunk;
}

void Output::js_string_in_runs(std::string_view text, std::size_t from) {
  std::size_t run = from;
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

int shell_command(Output& out, const char* command) {
  out.flush();
  std::fflush(nullptr);
  return std::system(command);
}

}  // namespace pagewright
