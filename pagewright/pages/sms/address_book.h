// The address book pages.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_phone_book(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_phone_book_name(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_phone_book_edit(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_phone_book_list(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_phone_book_display(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
