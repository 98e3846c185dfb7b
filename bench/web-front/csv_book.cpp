/*
 * Splits CSV text into fields, joins fields back into records and marks fields a spreadsheet would
 * run. neutralised_export drives the rest: it cuts a record out of the text, parses it with
 * csv_fields, passes each field through neutralised and writes it back with csv_record. No state
 * is kept between calls; a nullopt from csv_fields tells the export that the record may go on past
 * the line end.
 */
#include "csv_book.h"

namespace web_front {

std::optional<std::vector<std::string>> csv_fields(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Starting with one field makes an empty line one empty field, and "a," two fields.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Tested before the closing quote: within quotes, a""b adds one quote and skips the second.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return out;
}

std::string csv_record(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    const std::string& f = fields[i];
    if (f.find_first_of(",\"\r\n") == std::string::npos) {
      line += f;
      continue;
    }
    line += '"';
    for (const char c : f) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line;
}

std::string neutralised(std::string_view f) {
  if (f.empty()) return "";
  // "+4912" passes unchanged; a lone "+" or "+1-2" gets the apostrophe.
  const bool phone_number =
      f[0] == '+' && f.size() > 1 && f.find_first_not_of("0123456789", 1) == std::string_view::npos;
  if (f[0] == '=' || f[0] == '-' || f[0] == '@' || (f[0] == '+' && !phone_number)) return "'" + std::string(f);
  return std::string(f);
}

std::string neutralised_export(std::string_view csv) {
  std::string out;
  std::size_t start = 0;
  while (start < csv.size()) {
    std::size_t end = csv.find('\n', start);
    if (end == std::string_view::npos) end = csv.size();
    // A quoted field may hold a line end: the record goes on to the next.
    std::optional<std::vector<std::string>> f;
    // Each try parses again from the record's start, with one more line.
    while (!(f = csv_fields(csv.substr(start, end - start))) && end < csv.size()) {
      end = csv.find('\n', end + 1);
      if (end == std::string_view::npos) end = csv.size();
    }
    if (f && end > start) {
      for (auto& field : *f) field = neutralised(field);
      out += csv_record(*f) + "\r\n";
    }
    start = end + 1;
  }
  return out;
}

}  // namespace web_front
