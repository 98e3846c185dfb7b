/*
 * Turns an uploaded file into numbered lines, checks each line as an address book entry, and
 * builds the texts that the SMS server and the preview page read. Nothing here touches files or
 * keeps state. import_lines comes first, and its results are views into the file's text, which
 * must outlive them. Preview and confirm both judge a line by checked_line, so they agree on its
 * form; duplicate and book_full are found only during confirm.
 */
#include "csv_import_rules.h"

#include "csv_book.h"

#include <charconv>

namespace web_front {
namespace {

constexpr std::size_t max_preview_field = 99;

bool valid_number(std::string_view n) {
  if (n.empty() || n.size() > max_entry_number) return false;
  // A plus is taken only in first place: "+4930" passes, "49+30" does not.
  for (std::size_t i = 0; i < n.size(); ++i)
    if (!((n[i] >= '0' && n[i] <= '9') || (i == 0 && n[i] == '+'))) return false;
  return true;
}

bool holds_separator(std::string_view s) {
  return s.find("^|^") != std::string_view::npos || s.find("]|[") != std::string_view::npos;
}

// Comma, quote and "%" are not kept, so in the preview file a comma always separates fields and a
// "%" always starts an escape.
bool kept_in_preview(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view(" +-.@_:/").find(char(c)) != std::string_view::npos;
}

}  // namespace

std::vector<ImportLine> import_lines(std::string_view file) {
  std::vector<ImportLine> out;
  std::size_t start = 0, number = 0;
  while (start < file.size()) {
    std::size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    ++number;
    std::string_view text = file.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!text.empty()) out.push_back({number, text});
    start = end + 1;
  }
  return out;
}

std::string_view refusal_text(Refusal r) {
  switch (r) {
    case Refusal::none:
      return "";
    case Refusal::unreadable:
      return "an unclosed quote";
    case Refusal::wrong_field_count:
      return "not name,number,description";
    case Refusal::missing_name:
      return "no name";
    case Refusal::bad_number:
      return "not a phone number";
    case Refusal::name_too_long:
      return "name longer than 51 characters";
    case Refusal::description_too_long:
      return "description longer than 203 characters";
    case Refusal::separator_in_field:
      return "a field holds ^|^ or ]|[";
    case Refusal::duplicate:
      return "the number is in the book already";
    case Refusal::book_full:
      return "the address book holds 20,000 entries";
    case Refusal::server_refused:
      return "refused by the SMS server";
  }
  return "";
}

CheckedLine checked_line(std::string_view line) {
  CheckedLine c;
  const auto fields = csv_fields(line);
  if (!fields) return {{}, Refusal::unreadable};
  if (fields->size() < 2 || fields->size() > 3) return {{}, Refusal::wrong_field_count};
  // Filled in before the checks below, so the preview can show the fields of a line they refuse.
  c.entry = {(*fields)[0], (*fields)[1], fields->size() == 3 ? (*fields)[2] : ""};
  // The first reason that applies wins: a line with neither a name nor a valid number is refused
  // for the name.
  if (holds_separator(line))
    c.refusal = Refusal::separator_in_field;
  else if (c.entry.name.empty())
    c.refusal = Refusal::missing_name;
  else if (!valid_number(c.entry.number))
    c.refusal = Refusal::bad_number;
  else if (c.entry.name.size() > max_entry_name)
    c.refusal = Refusal::name_too_long;
  else if (c.entry.description.size() > max_entry_description)
    c.refusal = Refusal::description_too_long;
  return c;
}

// Only an exact "OK" means taken. Other answers are searched for known words, and unknown wording
// ends as server_refused.
Refusal refusal_of_answer(std::string_view answer) {
  if (answer == "OK") return Refusal::none;
  if (answer.find("in the book already") != std::string_view::npos) return Refusal::duplicate;
  if (answer.find("not a phone number") != std::string_view::npos) return Refusal::bad_number;
  return Refusal::server_refused;
}

std::string add_request(const ImportEntry& e) {
  return "add-sms phone_book " + e.name + "^|^" + e.number + "^|^" + e.description + "^|^";
}

std::optional<std::size_t> book_total_of(std::string_view answer) {
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), n);
  // The whole answer must be the number: "120" gives 120, while "120\n" and an empty answer give
  // nullopt.
  if (ec != std::errc() || end == answer.data() || end != answer.data() + answer.size()) return std::nullopt;
  return n;
}

std::string preview_field(std::string_view field) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : field) {
    // Unsigned, so that c >> 4 stays within 0 to 15 as an index into hex; byte 0xE4 becomes %E4.
    const auto c = static_cast<unsigned char>(ch);
    const std::size_t width = kept_in_preview(c) ? 1 : 3;
    // The width is tested before adding, so an escape is never cut: at 97 characters an escaped
    // byte would make 100 and ends the field, while a kept byte still fits.
    if (out.size() + width > max_preview_field) break;
    if (width == 1)
      out += ch;
    else
      out += {'%', hex[c >> 4], hex[c & 0xF]};
  }
  return out;
}

std::string preview_file(const std::vector<ImportLine>& lines, std::size_t shown) {
  std::string out;
  for (std::size_t i = 0; i < lines.size() && i < shown; ++i) {
    // A refused line keeps its row; an unclosed quote gives ",,,an unclosed quote". An accepted
    // line ends in an empty reason.
    const auto c = checked_line(lines[i].text);
    out += preview_field(c.entry.name) + "," + preview_field(c.entry.number) + "," +
           preview_field(c.entry.description) + "," + preview_field(refusal_text(c.refusal)) + "\n";
  }
  return out;
}

// Looks at all lines, not just those shown, but only at quotes and field count: a bad number
// leaves the result true, and so does an empty list.
bool import_format_ok(const std::vector<ImportLine>& lines) {
  for (const auto& l : lines) {
    const auto f = csv_fields(l.text);
    if (!f || f->size() < 2 || f->size() > 3) return false;
  }
  return true;
}

}  // namespace web_front
