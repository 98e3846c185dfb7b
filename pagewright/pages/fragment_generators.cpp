#include "fragment_generators.h"

namespace pagewright {

void gen_disp_modem_index(int, char**) {}
void gen_disp_priority_options(int, char**) {}
void gen_disp_encoding_styles(int, char**) {}
void gen_csv_format_file(int, char**) {}
void gen_csv_format_file_status(int, char**) {}

}  // namespace pagewright
