// Which fixed files a page shares with other pages, so that only the pages
// that share one wait for each other. Pure: a table by template name;
// page_hold.cpp takes the locks.
//
// Every page reads the session files (/var/run/tmp_ses_file, user_id),
// which hold one user at a time: pages of the same user render together,
// another user's page waits until they are done (page_hold.h). Beyond
// them:
//   sms_results  the SMS server's fixed result files, read by the listing
//                pages and by the single-entry pages after them, the CSV
//                preview's files
//   inbox        the inbox page's client socket, its year file
//   outbox       the outbox page's client socket
//   api_logs     the log pages' rebuilt API logs
#pragma once

#include <string_view>
#include <vector>

namespace web_front {

enum class SharedFiles { sms_results, inbox, outbox, api_logs };

// The shared files of a template, in the order their locks are taken; a
// template not named shares only the session files.
std::vector<SharedFiles> shared_files_of(std::string_view template_name);

// The lock file of one kind of shared files.
const char* lock_file_of(SharedFiles f);

// A file whose appearance shows that the page has read the session files
// for good, nullptr for a page that may read them to its end: the inbox
// and outbox pages read the user before they bind their client address and
// wait for the SQL display service, so another user's pages need not wait
// for that service with them. The front removes the file before the page
// runs (it holds the list's lock).
const char* session_files_read_marker(std::string_view template_name);

}  // namespace web_front
