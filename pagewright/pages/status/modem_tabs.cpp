#include "modem_tabs.h"

#include "pagewright/engine/output.h"
#include "pagewright/pages/page_context.h"

namespace pagewright {

void modem_tabs(Output& out, PageState& state, TabsCell cell, int selected) {
  const int modems = state.modem_count();
  if (modems == 1) return;
  if (cell == TabsCell::one_column) out.format("<tr><td bgcolor=#4f7db0 class=pghdng>");
  if (cell == TabsCell::three_columns) out.format("<tr><td colspan=3 bgcolor=#4f7db0 class=pghdng>");
  for (int i = 1; i <= modems; ++i) {
    if (i == selected)
      out.format("<span id=anch%d><a class=\"test\" href=\"#\" onclick=changeColor(%d)>Modem%d</a></span>", i, i, i);
    else
      out.format("<span id=anch%d><a class=\"tab\" href=\"#\" onclick=changeColor(%d)>Modem%d</a></span>", i, i, i);
  }
  if (cell != TabsCell::none) out.format("</td></tr>");
}

}  // namespace pagewright
