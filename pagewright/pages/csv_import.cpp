/*
 * Splits one CSV line in a single pass that remembers two things: whether it is inside quotes and
 * whether the previous character closed them. For example, "a""b",c gives the fields a"b and c.
 */
#include "csv_import.h"

namespace pagewright {
namespace {

constexpr char quote = '"';
constexpr char comma = ',';

std::string finished(std::string field) {
  if (!field.empty() && field.front() == quote) field.erase(0, 1);
  return field;
}

}  // namespace

std::vector<std::string> csv_line_fields(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  std::vector<std::string> fields;
  std::string field;
  bool in_quotes = false;
  bool just_closed = false;  // the previous character closed the quotes
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // The flag lasts for one character, so a quote counts as doubled only directly after a closing
    // one.
    const bool closed_before = just_closed;
    just_closed = false;
    if (in_quotes) {
      if (c == quote) {
        in_quotes = false;
        just_closed = true;
      } else {
        field += c;
      }
    } else if (c == comma) {
      fields.push_back(finished(std::move(field)));
      // A moved-from string has no guaranteed content, hence the explicit clear.
      field.clear();
    } else if (c == quote && closed_before) {
      field += quote;
      in_quotes = true;
    } else if (c == quote) {
      in_quotes = true;
      if (i + 1 == line.size()) field += quote;
    } else {
      field += c;
    }
  }
  field = field.substr(0, field.find('\n'));
  field = field.substr(0, field.find('\r'));
  // The last field is added even when empty, so an empty line gives one empty field.
  fields.push_back(finished(std::move(field)));
  return fields;
}

}  // namespace pagewright
