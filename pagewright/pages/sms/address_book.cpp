#include "address_book.h"

namespace pagewright {

void gen_phone_book(int, char**) {}
void gen_phone_book_name(int, char**) {}
void gen_phone_book_edit(int, char**) {}
void gen_phone_book_list(int, char**) {}
void gen_phone_book_display(int, char**) {}

}  // namespace pagewright
