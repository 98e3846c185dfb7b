#include "csv_import.h"

#include "pagewright/byte_scan.h"

#include <algorithm>

namespace pagewright {
namespace {

constexpr char quote = '"';
constexpr char comma = ',';

// Copies the bytes from p up to the first quote (or comma too, outside
// quotes) or end to to; returns how many. Sixteen bytes are looked at and
// moved at a time while sixteen are left before end: to never runs ahead
// of p, so it has that room too.
template <bool comma_ends>
std::size_t copy_run(const char* p, const char* end, char* to) {
  namespace scan = byte_scan;
  const char* const start = p;
  while (end - p >= std::ptrdiff_t(scan::width)) {
    const scan::Bytes16 v = scan::load(p);
    __builtin_memcpy(to, &v, sizeof v);
    auto hits = v == quote;
    if constexpr (comma_ends) hits |= v == comma;
    const unsigned bits = scan::hit_bits(scan::Bytes16(hits));
    if (bits != 0) return std::size_t(p - start) + std::size_t(__builtin_ctz(bits));
    p += scan::width;
    to += scan::width;
  }
  for (; p < end && *p != quote && (!comma_ends || *p != comma); ++p, ++to) *to = *p;
  return std::size_t(p - start);
}

}  // namespace

const std::vector<std::string_view>& CsvLineParser::parse(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  // A field never holds more bytes than the line: every quote put into a
  // field stands for one taken from it.
  if (bytes_.size() < line.size()) bytes_.resize(line.size());
  fields_.clear();
  char* const base = bytes_.data();
  char* to = base;
  char* field = base;
  // A quote left at the start of a finished field is removed.
  const auto finish = [this](const char* start, const char* stop) {
    if (stop > start && *start == quote) ++start;
    fields_.emplace_back(start, std::size_t(stop - start));
  };
  const char* p = line.data();
  const char* const end = p + line.size();
  bool in_quotes = false;
  bool just_closed = false;  // the previous character closed the quotes
  while (p < end) {
    const bool closed_before = just_closed;
    just_closed = false;
    if (in_quotes) {
      // Everything up to the closing quote belongs to the field.
      const std::size_t run = copy_run<false>(p, end, to);
      p += run;
      to += run;
      if (p < end) {
        in_quotes = false;
        just_closed = true;
        ++p;
      }
    } else if (*p == comma) {
      finish(field, to);
      field = to;
      ++p;
    } else if (*p == quote) {
      // A quote right after a closing one is kept; one that opens quotes
      // only when it is the line's last character.
      if (closed_before || p + 1 == end) *to++ = quote;
      in_quotes = true;
      ++p;
    } else {
      // Ordinary characters up to the next comma or quote.
      const std::size_t run = copy_run<true>(p, end, to);
      p += run;
      to += run;
    }
  }
  // The last field ends at its first newline or carriage return.
  const char* const last_end = std::find_if(static_cast<const char*>(field), static_cast<const char*>(to),
                                            [](char c) { return c == '\n' || c == '\r'; });
  finish(field, last_end);
  return fields_;
}

void read_csv_line_fields(std::string_view line, std::vector<std::string>& fields) {
  CsvLineParser parser;
  const std::vector<std::string_view>& views = parser.parse(line);
  fields.resize(views.size());
  for (std::size_t i = 0; i < views.size(); ++i) fields[i].assign(views[i]);
}

std::vector<std::string> csv_line_fields(std::string_view line) {
  std::vector<std::string> fields;
  read_csv_line_fields(line, fields);
  return fields;
}

}  // namespace pagewright
