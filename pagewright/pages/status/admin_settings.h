// The administrator settings.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"

namespace pagewright {

void gen_admin_networks(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_admin_emailid(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_admin_email_notify(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_confFileName(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_get_csv_file(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_get_csv_file_name(Output& out, const PageContext& page, PageState& state, int argc, char** argv);
void gen_allowednetworks(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
