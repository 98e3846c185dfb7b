#include "csv_import.h"

#include <algorithm>

namespace pagewright {
namespace {

constexpr char quote = '"';
constexpr char comma = ',';

// A quote that begins a finished field is removed.
void finish(std::string& field) {
  if (!field.empty() && field.front() == quote) field.erase(0, 1);
}

}  // namespace

void read_csv_line_fields(std::string_view line, std::vector<std::string>& fields) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  std::size_t count = 0;
  // The fields' strings are kept from line to line: only their number changes.
  const auto next_field = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& f = fields[count++];
    f.clear();
    return f;
  };
  std::string* field = &next_field();
  bool in_quotes = false;
  bool just_closed = false;  // the previous character closed the quotes
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    const bool closed_before = just_closed;
    just_closed = false;
    if (in_quotes) {
      if (c == quote) {
        in_quotes = false;
        just_closed = true;
        ++i;
      } else {
        // Everything up to the closing quote belongs to the field.
        const std::size_t end = std::min(line.find(quote, i), line.size());
        field->append(line, i, end - i);
        i = end;
      }
    } else if (c == comma) {
      finish(*field);
      field = &next_field();
      ++i;
    } else if (c == quote && closed_before) {
      *field += quote;
      in_quotes = true;
      ++i;
    } else if (c == quote) {
      in_quotes = true;
      if (i + 1 == line.size()) *field += quote;
      ++i;
    } else {
      // Ordinary characters up to the next comma or quote.
      std::size_t end = i;
      while (end < line.size() && line[end] != comma && line[end] != quote) ++end;
      field->append(line, i, end - i);
      i = end;
    }
  }
  field->resize(std::min(field->find('\n'), field->size()));
  field->resize(std::min(field->find('\r'), field->size()));
  finish(*field);
  fields.resize(count);
}

std::vector<std::string> csv_line_fields(std::string_view line) {
  std::vector<std::string> fields;
  read_csv_line_fields(line, fields);
  return fields;
}

}  // namespace pagewright
