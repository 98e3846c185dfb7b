// The page's own formatting of printf formats (output.h): the conversions
// its formats use are formatted here, each literal format parsed once;
// anything else goes to vsnprintf whole.
#include "output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace pagewright {

namespace {

// One conversion of a format: flags '-' and '0', a width, 'l', then the
// conversion character. The page's formats use nothing else; anything
// else goes to vsnprintf whole.
struct Conversion {
  bool left = false, zeros = false, is_long = false;
  int width = 0;
  char kind = 0;
  const char* end = nullptr;  // after the conversion character
};

bool parse_conversion(const char* at, Conversion& c) {  // at: after '%'
  for (;; ++at) {
    if (*at == '-')
      c.left = true;
    else if (*at == '0')
      c.zeros = true;
    else
      break;
  }
  while (*at >= '0' && *at <= '9') {
    if (c.width > 1000) return false;
    c.width = c.width * 10 + (*at++ - '0');
  }
  if (*at == 'l') {
    c.is_long = true;
    ++at;
  }
  switch (*at) {
    case 's':
    case 'c':
    case '%':
      if (c.is_long || (c.zeros && *at != '%')) return false;
      break;
    case 'd':
    case 'i':
    case 'u':
    case 'x':
      break;
    default:
      return false;
  }
  c.kind = *at;
  c.end = at + 1;
  return true;
}

// The digits of value in base 10 or 16, at the end of room; returns where
// they begin.
char* digits_of(unsigned long long value, unsigned base, char* end) {
  do {
    *--end = "0123456789abcdef"[value % base];
    value /= base;
  } while (value != 0);
  return end;
}

}  // namespace

void Output::padded(std::string_view text, std::string_view sign, int width, bool left, bool zeros) {
  const std::size_t shown = sign.size() + text.size();
  const std::size_t pad = width > 0 && std::size_t(width) > shown ? std::size_t(width) - shown : 0;
  constexpr std::string_view blanks = "                                ";
  constexpr std::string_view noughts = "00000000000000000000000000000000";
  const auto fill = [&](std::string_view with, std::size_t n) {
    for (; n > 0; n -= std::min(n, with.size())) raw(with.substr(0, std::min(n, with.size())));
  };
  if (!left && !zeros) fill(blanks, pad);
  raw(sign);
  if (!left && zeros) fill(noughts, pad);
  raw(text);
  if (left) fill(blanks, pad);
}

const Output::ParsedFormat* Output::parsed(const char* format) {
  // Formats are literals: each is parsed once, into its literal runs and
  // conversions.
  for (std::size_t i = 0; i < parsed_count_; ++i)
    if (parsed_formats_[i].format == format) return &parsed_formats_[i];
  ParsedFormat p;
  const char* at = format;
  for (const char* percent = std::strchr(at, '%'); percent != nullptr; percent = std::strchr(at, '%')) {
    Conversion c;
    const std::size_t literal = std::size_t(percent - at);
    if (!parse_conversion(percent + 1, c) || p.step_count == p.steps.size() || literal > UINT16_MAX ||
        c.end - percent > UINT8_MAX || c.width > UINT16_MAX)
      return nullptr;
    p.steps[p.step_count++] = {std::uint16_t(literal),
                               std::uint8_t(c.end - percent),
                               c.left,
                               c.zeros,
                               c.is_long,
                               std::uint16_t(c.width),
                               c.kind};
    at = c.end;
  }
  p.tail = std::strlen(at);
  ParsedFormat& slot = parsed_formats_[next_parsed_format_];
  next_parsed_format_ = (next_parsed_format_ + 1) % parsed_formats_.size();
  parsed_count_ = std::max(parsed_count_, next_parsed_format_ == 0 ? parsed_formats_.size() : next_parsed_format_);
  slot.format = format;
  slot.step_count = p.step_count;
  slot.tail = p.tail;
  std::copy_n(p.steps.begin(), p.step_count, slot.steps.begin());
  return &slot;
}

void Output::text_conversion(const char* text, const FormatStep& c) {
  const std::string_view shown = text != nullptr ? std::string_view(text) : std::string_view("(null)");
  if (c.width == 0)
    raw(shown);
  else
    padded(shown, {}, c.width, c.left, false);
}

void Output::signed_conversion(long long value, const FormatStep& c) {
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char room[24];
  char* const room_end = room + sizeof room;
  const char* digits = digits_of(magnitude, 10, room_end);
  padded(std::string_view(digits, std::size_t(room_end - digits)), value < 0 ? "-" : "", c.width, c.left, c.zeros);
}

void Output::unsigned_conversion(unsigned long long value, const FormatStep& c) {
  char room[24];
  char* const room_end = room + sizeof room;
  const char* digits = digits_of(value, c.kind == 'x' ? 16 : 10, room_end);
  padded(std::string_view(digits, std::size_t(room_end - digits)), {}, c.width, c.left, c.zeros);
}

void Output::vformat(const char* format, va_list args) {
  const ParsedFormat* p = parsed(format);
  if (p == nullptr) {
    vformat_through_libc(format, args);
    return;
  }
  const char* at = format;
  for (std::size_t step = 0; step < p->step_count; ++step) {
    const FormatStep& c = p->steps[step];
    raw(std::string_view(at, c.literal));
    at += c.literal + c.length;
    switch (c.kind) {
      case '%':
        raw("%");
        break;
      case 's':
        text_conversion(va_arg(args, const char*), c);
        break;
      case 'c': {
        const char one = char(va_arg(args, int));
        padded(std::string_view(&one, 1), {}, c.width, c.left, false);
        break;
      }
      case 'd':
      case 'i':
        signed_conversion(c.is_long ? va_arg(args, long) : va_arg(args, int), c);
        break;
      default:  // 'u', 'x'
        unsigned_conversion(c.is_long ? va_arg(args, unsigned long) : va_arg(args, unsigned), c);
    }
  }
  raw(std::string_view(at, p->tail));
}

void Output::vformat_through_libc(const char* format, va_list args) {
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

}  // namespace pagewright
