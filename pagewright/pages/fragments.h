// The small printers that many pages share: row colour, the pagination bars,
// the priority and encoding selectors of the edit pages, and the encoders of
// stored UCS-2 text. They print to the page through engine/output.h.
#pragma once

#include "pagewright/engine/output.h"

#include <string>
#include <string_view>

namespace pagewright {

// "<tr bgcolor=\"#EEEEEE\">" and a newline when row % 2 == 1, else the
// white row.
void row_colour(Output& out, int row);
// The same row start as text.
std::string_view row_colour_text(int row);

// Where a list page stands, for its pagination bar.
struct ListPosition {
  int page_count = 0;          // P
  std::string_view search;     // S: the search word or group name
  std::string_view page_name;  // N: without the leading "/"
  int start = 1;               // s: 1-based start index of the page shown
  int total = 0;               // T: entries in all
  int user_id = 0;             // U
};

void five_step_pagination(Output& out, const ListPosition& at);
void ten_step_pagination(Output& out, const ListPosition& at);
void page_of_pages_pagination(Output& out, const ListPosition& at);
// The modem form: S is not used; M is the modem number.
void page_of_pages_pagination_modem(Output& out, const ListPosition& at, int modem);

// The priority selector of the edit pages with selected (1 to 3) selected;
// none is selected for any other value.
void priority_selector(Output& out, int selected);
// The encoding selector of the edit pages for encoding code encoding in
// mode mode.
void encoding_selector(Output& out, int encoding, int mode);

// Encoders of stored UCS-2 text (four hexadecimal digits per character).
// Each clears destination first and returns the number of groups.
int hex_list_encode(std::string_view stored, std::string& destination);
int decimal_list_encode(std::string_view stored, std::string& destination);
int character_reference_encode(std::string_view stored, std::string& destination);

}  // namespace pagewright
