// The address book's CSV import, its pure part: the uploaded file's lines,
// each line's entry or the reason it is refused, the SMS server's answers
// read as reasons, and the preview lines the import page's generator reads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web_front {

// The import's bounds: the file (kept in /var/run until it is confirmed),
// the lines one confirm request hands to the SMS server, the lines shown
// before the confirm.
inline constexpr std::size_t max_import_file = 1u << 20;
inline constexpr std::size_t import_batch_lines = 500;
inline constexpr std::size_t preview_lines = 10;
// The address book's own limits (its add form's).
inline constexpr std::size_t max_entry_name = 51;
inline constexpr std::size_t max_entry_number = 50;
inline constexpr std::size_t max_entry_description = 203;
// The book holds at most this many entries (its page's Add stops there).
inline constexpr std::size_t max_book_entries = 20000;

struct ImportLine {
  std::size_t number = 0;  // 1-based line of the file
  std::string_view text;   // without its line end
};
// The file's lines that are not empty ("\n" or "\r\n" ends).
std::vector<ImportLine> import_lines(std::string_view file);

enum class Refusal {
  none,
  unreadable,         // an unclosed quote
  wrong_field_count,  // not name,number[,description]
  missing_name,
  bad_number,
  name_too_long,
  description_too_long,
  separator_in_field,  // "^|^" or "]|[" would split the request
  duplicate,
  book_full,
  server_refused,
};
// The summary's words for a reason.
std::string_view refusal_text(Refusal r);

struct ImportEntry {
  std::string name, number, description;
};
struct CheckedLine {
  ImportEntry entry;
  Refusal refusal = Refusal::none;
};
// A line "name,number[,description]" checked by the address book's rules
// (the SMS server still refuses a number that is in the book already).
CheckedLine checked_line(std::string_view line);
// The SMS server's answer to an add request: none for "OK".
Refusal refusal_of_answer(std::string_view answer);
// The SMS server's add request for an entry.
std::string add_request(const ImportEntry& e);
// The request for the book's number of entries, and its answer read
// (nullopt for an answer that is no count).
inline constexpr std::string_view book_total_request = "get-sms total-entries phone_book^|^";
std::optional<std::size_t> book_total_of(std::string_view answer);

// One preview field as the page's generator prints it inside a script's
// string: bytes other than letters, digits and " +-.@_:/" as %XX (the page
// decodes them), cut to the generator's 99 characters at a whole %XX.
std::string preview_field(std::string_view field);
// The preview file: one line per shown entry, "name,number,description,
// reason" of preview fields, each ending in "\n".
std::string preview_file(const std::vector<ImportLine>& lines, std::size_t shown);
// Whether every line reads as name,number[,description] (the page's
// format flag).
bool import_format_ok(const std::vector<ImportLine>& lines);

}  // namespace web_front
