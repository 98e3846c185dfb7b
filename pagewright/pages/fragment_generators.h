// The webscript generators of the shared fragments: the modem, priority and
// encoding selectors and the CSV import flags.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_disp_modem_index(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_disp_priority_options(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_disp_encoding_styles(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_csv_format_file(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_csv_format_file_status(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
