// The administrator settings.
// Each takes the dispatcher's word list (pagewright/engine/dispatcher.h).
#pragma once

namespace pagewright {

void gen_admin_networks(int argc, char** argv);
void gen_admin_emailid(int argc, char** argv);
void gen_admin_email_notify(int argc, char** argv);
void gen_confFileName(int argc, char** argv);
void gen_get_csv_file(int argc, char** argv);
void gen_get_csv_file_name(int argc, char** argv);
void gen_allowednetworks(int argc, char** argv);

}  // namespace pagewright
