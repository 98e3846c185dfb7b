#include "admin_settings.h"

namespace pagewright {

void gen_admin_networks(int, char**) {}
void gen_admin_emailid(int, char**) {}
void gen_admin_email_notify(int, char**) {}
void gen_confFileName(int, char**) {}
void gen_get_csv_file(int, char**) {}
void gen_get_csv_file_name(int, char**) {}
void gen_allowednetworks(int, char**) {}

}  // namespace pagewright
