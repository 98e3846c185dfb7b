// The modem tabs of the status pages: one link per modem, the selected one
// in the "test" class, the others in the "tab" class; nothing at all on a
// one-modem box.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

// The cell the tabs stand in: none (the page has opened it), or a heading
// row of one or of three columns that the tabs open and close.
enum class TabsCell { none, one_column, three_columns };

void modem_tabs(Output& out, PageState& state, TabsCell cell, int selected);

}  // namespace pagewright
