// The address book pages.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_phone_book(int argc, char** argv);
void gen_phone_book_name(int argc, char** argv);
void gen_phone_book_edit(int argc, char** argv);
void gen_phone_book_list(int argc, char** argv);
void gen_phone_book_display(int argc, char** argv);

}  // namespace pagewright
