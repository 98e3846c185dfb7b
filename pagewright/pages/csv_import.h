// The CSV preview of the import page: its line parser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

// The fields of one line of the CSV preview file (one read of at most
// csv_line_limit characters). A trailing newline is not part of the line.
// Outside quotes a comma ends a field; a quote opens quotes (kept only when
// it is the line's last character), a quote right after a closing quote
// puts one quote into the field and reopens them; inside quotes a quote
// closes them. A quote left at the start of a field is removed; the last
// field is cut at its first newline and its first carriage return.
std::vector<std::string> csv_line_fields(std::string_view line);
// The same into fields.
void read_csv_line_fields(std::string_view line, std::vector<std::string>& fields);

// The same as views into the parser's own room, which it keeps from line
// to line: a preview of any length builds no string per field.
class CsvLineParser {
 public:
  // The fields of line, valid until the next parse.
  const std::vector<std::string_view>& parse(std::string_view line);

 private:
  std::string bytes_;
  std::vector<std::string_view> fields_;
};

}  // namespace pagewright
