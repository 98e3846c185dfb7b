#include "mdmrelay/wire/text.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace mdmrelay {

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    // One extra byte holds the terminating NUL, which the second resize drops again.
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, again);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return out;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<int> read_int_strict(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    // Growth stops once value exceeds INT_MAX, so long digit runs cannot overflow; "-2147483648"
    // still comes out exactly.
    if (value < static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
  }
  if (!any) return std::nullopt;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int read_int(std::string_view text) { return read_int_strict(text).value_or(0); }

std::uint32_t read_u32(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    // Checking after each digit keeps value far below the 64-bit limit.
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<std::uint32_t>(value);
}

long read_prefixed_integer(std::string_view text) {
  const std::string copy(text.substr(0, 64));
  errno = 0;
  return std::strtol(copy.c_str(), nullptr, 0);
}

std::string_view up_to_nul(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::optional<std::string_view> Tokens::next(std::string_view delimiters) {
  if (done_) return std::nullopt;
  const std::size_t start = rest_.find_first_not_of(delimiters);
  if (start == std::string_view::npos) {
    done_ = true;
    rest_ = {};
    return std::nullopt;
  }
  rest_.remove_prefix(start);
  const std::size_t end = rest_.find_first_of(delimiters);
  std::string_view token = rest_.substr(0, end);
  if (end == std::string_view::npos) {
    rest_ = {};
    done_ = true;
  } else {
    // With "a,,b" and ",", this leaves ",b": remainder would return that, while next skips the
    // comma and returns "b".
    rest_.remove_prefix(end + 1);
  }
  return token;
}

std::optional<std::string_view> Tokens::remainder() {
  if (done_ || rest_.empty()) return std::nullopt;
  std::string_view r = rest_;
  rest_ = {};
  done_ = true;
  return r;
}

bool Tokens::skip(char c) {
  if (done_ || rest_.empty() || rest_.front() != c) return false;
  rest_.remove_prefix(1);
  return true;
}

std::vector<std::string_view> line_pieces(std::string_view content, std::size_t max_chars) {
  std::vector<std::string_view> lines;
  if (max_chars == 0) return lines;
  while (!content.empty()) {
    std::size_t take = content.find('\n');
    take = take == std::string_view::npos ? content.size() : take + 1;
    if (take > max_chars) take = max_chars;
    lines.push_back(content.substr(0, take));
    content.remove_prefix(take);
  }
  return lines;
}

void replace_all(std::string& text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
}

}  // namespace mdmrelay
