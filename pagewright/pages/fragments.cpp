#include "fragments.h"

namespace pagewright {

void row_colour(int) {}
void five_step_pagination(const ListPosition&) {}
void ten_step_pagination(const ListPosition&) {}
void page_of_pages_pagination(const ListPosition&) {}
void page_of_pages_pagination_modem(const ListPosition&, int) {}
void priority_selector(int) {}
void encoding_selector(int, int) {}
int hex_list_encode(std::string_view, std::string& destination) { destination.clear(); return 0; }
int decimal_list_encode(std::string_view, std::string& destination) { destination.clear(); return 0; }
int character_reference_encode(std::string_view, std::string& destination) { destination.clear(); return 0; }

}  // namespace pagewright
