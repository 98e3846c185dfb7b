// The webscript generators of the shared fragments: the modem, priority and
// encoding selectors and the CSV import flags.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_disp_modem_index(int argc, char** argv);
void gen_disp_priority_options(int argc, char** argv);
void gen_disp_encoding_styles(int argc, char** argv);
void gen_csv_format_file(int argc, char** argv);
void gen_csv_format_file_status(int argc, char** argv);

}  // namespace pagewright
