// Address-book listings as the pages read them: entries of a result file
// (name, number, description, each ended by "^|^"), the page of ten, the
// total, the sort state and the entry a single-entry page shows. Pure: the
// readers take a ByteSource, nothing is printed.
#pragma once

#include "pagewright/services/result_file.h"
#include "pagewright/services/sms_contract.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

// List pages show this many entries (and groups, members) per page.
inline constexpr int list_page_size = 10;

// Field widths the pages handle; longer fields are cut to these.
inline constexpr std::size_t entry_name_limit = 51;
inline constexpr std::size_t entry_number_limit = 51;
inline constexpr std::size_t entry_description_limit = 203;

// From this total on the Add button only warns.
inline constexpr int address_book_limit = 20000;

// The search word that means "no search", and the defaults of a page
// called without its arguments: the first page, the current order.
inline constexpr std::string_view no_search_word = "[null]";
inline constexpr std::string_view first_start_word = "1";
inline constexpr std::string_view keep_order_word = "5";

enum class SortOrder { by_name, by_number };
// Sort choices of the page request that make the page re-sort the book.
enum class SortChoice { by_name = 0, by_number = 1 };

struct BookEntry {
  std::string name;
  std::string number;
  std::string description;
};

// Splits an entry body into its fields, each cut to its width. A field
// that is missing keeps the value it has in previous.
BookEntry split_entry(std::string body, const BookEntry& previous);
// The same, but nullopt when any of the three fields is missing.
std::optional<BookEntry> split_complete_entry(std::string body);

// What an entry beyond the page of ten does: it opens a row (colour only)
// and ends the reading, or it opens a row and reading goes on.
enum class BeyondPage { ends_reading, keeps_reading };
// What the total record does: it ends the reading, or it is passed over.
enum class AtTotal { ends_reading, is_skipped };

struct EntryPage {
  std::vector<BookEntry> shown;  // at most list_page_size
  int beyond = 0;                // entries read after the page was full
  int total = 0;                 // the "MAX_ELEMENTS=" value, 0 without one
  int read() const { return int(shown.size()) + beyond; }
};

EntryPage read_entry_page(ByteSource& source, BeyondPage beyond, AtTotal at_total);

// Word index of the dispatcher's word list, or missing when the list is
// shorter.
inline std::string_view page_word(int argc, char** argv, int index, std::string_view missing = {}) {
  return index < argc && argv[index] != nullptr ? std::string_view(argv[index]) : missing;
}

// Pages of list_page_size for total items, rounded up; 0 for none.
int page_count(int total);

// The start index of a page request as a number, held where the entry
// numbers of its page (up to start + 10) cannot overflow.
int start_number(std::string_view word);

// The order the sort state file's first line gives (nullopt: no file):
// by number for a first character "1", by name otherwise.
SortOrder sort_order_of(std::optional<std::string_view> first_line);
SortOrder read_sort_order();

// The record position (1 to 10) in the response file of the entry a
// single-entry page is asked for: the word with "*^*" restored, its
// leading number modulo 10, 10 for 0. Below 1 for a negative number (no
// record has that position).
int response_position(std::string word);

// The entry at position (1-based) of a result file, counting every record
// (the total record too); nullopt when the records end before it or one of
// its fields is missing.
std::optional<BookEntry> entry_at(ByteSource& source, int position);

// An attribute value printed without quotes (value=%s): as it stands when
// it cannot end the value early or open another attribute; otherwise
// quoted and escaped.
std::string unquoted_attr_value(std::string_view text);

}  // namespace pagewright
