#include "address_book_listing.h"

#include "pagewright/engine/escape.h"
#include "pagewright/services/request_text.h"

#include "common-corvane/parsing/appliance_paths.h"
#include "common-corvane/parsing/parsing.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

namespace pagewright {
namespace {

// The entry numbers of a page run from the start index to ten past it; the
// pagination bar does its own arithmetic wide.
constexpr int start_number_bound = INT_MAX - list_page_size;

// The next field of the body, cut to limit; nullopt when there is none.
std::optional<std::string> next_field(char* text, char** saved, std::size_t limit) {
  const char* field = corvane::split_field_r(text, corvane::field_separator, saved);
  if (field == nullptr) return std::nullopt;
  return std::string(std::string_view(field).substr(0, limit));
}

struct EntryFields {
  std::optional<std::string> name, number, description;
};

EntryFields split_fields(std::string& body) {
  char* saved = nullptr;
  EntryFields fields;
  fields.name = next_field(body.data(), &saved, entry_name_limit);
  fields.number = next_field(nullptr, &saved, entry_number_limit);
  fields.description = next_field(nullptr, &saved, entry_description_limit);
  return fields;
}

}  // namespace

BookEntry split_entry(std::string body, const BookEntry& previous) {
  EntryFields fields = split_fields(body);
  return BookEntry{fields.name.value_or(previous.name), fields.number.value_or(previous.number),
                   fields.description.value_or(previous.description)};
}

std::optional<BookEntry> split_complete_entry(std::string body) {
  EntryFields fields = split_fields(body);
  if (!fields.name || !fields.number || !fields.description) return std::nullopt;
  return BookEntry{std::move(*fields.name), std::move(*fields.number), std::move(*fields.description)};
}

EntryPage read_entry_page(ByteSource& source, BeyondPage beyond, AtTotal at_total) {
  EntryPage page;
  BookEntry last;
  auto records = std::make_unique<RecordReader>(source);
  for (;;) {
    std::optional<std::string> body = records->next();
    if (!body) {
      if (records->end() != ReadEnd::total) break;
      page.total = records->total().value_or(0);
      if (at_total == AtTotal::ends_reading) break;
      // The total record is passed over: go on with the records after it.
      records = std::make_unique<RecordReader>(source);
      continue;
    }
    last = split_entry(std::move(*body), last);
    if (int(page.shown.size()) < list_page_size) {
      page.shown.push_back(last);
      continue;
    }
    ++page.beyond;
    if (beyond == BeyondPage::ends_reading) break;
  }
  return page;
}

int page_count(int total) {
  if (total <= 0) return 0;
  return total / list_page_size + (total % list_page_size != 0 ? 1 : 0);
}

int start_number(std::string_view word) {
  return std::clamp(leading_decimal(word), -start_number_bound, start_number_bound);
}

SortOrder sort_order_of(std::optional<std::string_view> first_line) {
  return first_line && first_line->starts_with('1') ? SortOrder::by_number : SortOrder::by_name;
}

SortOrder read_sort_order() {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(sort_status_file, "r"), std::fclose);
  if (!file) return sort_order_of(std::nullopt);
  std::string line;
  for (int c; line.size() < sort_status_line_limit && (c = std::fgetc(file.get())) != EOF;) {
    if (c == '\n') break;
    line.push_back(char(c));
  }
  return sort_order_of(std::string_view(line));
}

int response_position(std::string word) {
  const int position = leading_decimal(restore_blanks(word)) % list_page_size;
  return position == 0 ? list_page_size : position;
}

std::optional<BookEntry> entry_at(ByteSource& source, int position) {
  if (position < 1) return std::nullopt;
  // Every record counts, the total record too (it has no fields); the
  // reading goes on after it to the end of the records.
  std::optional<RecordReader> records(std::in_place, source);
  for (int at = 1;; ++at) {
    std::optional<std::string> body = records->next();
    if (!body) {
      if (records->end() != ReadEnd::total || at == position) return std::nullopt;
      records.emplace(source);
      continue;
    }
    if (at == position) return split_complete_entry(std::move(*body));
  }
}

std::string unquoted_attr_value(std::string_view text) {
  // Characters that end or break an unquoted attribute value.
  constexpr std::string_view breaking = " \t\n\f\r\"'=<>`&";
  const bool plain = !text.empty() && text.find_first_of(breaking) == std::string_view::npos &&
                     text.find('\0') == std::string_view::npos;
  if (plain) return std::string(text);
  return "\"" + html_attr(text) + "\"";
}

}  // namespace pagewright
