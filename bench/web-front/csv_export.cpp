/*
 * Answers the address book's download. It checks the session, its user and the administrator role
 * before anything is asked of the SMS server, and reads the export file only after the server has
 * answered. Each failed step ends the request with its own message page.
 */
#include "csv_export.h"

#include "csv_book.h"
#include "logins.h"
#include "sms_request.h"

namespace web_front {
namespace {

constexpr const char* export_request = "CSVEXPORT";
constexpr const char* export_file = "/var/run/ab_csv.csv";
constexpr std::size_t max_export = 16u << 20;

}  // namespace

void csv_export(const Config& c) {
  const auto session = current_session(c);
  if (!session) return message_page(401, "Not logged in", "Log in first.");
  const auto user = user_named(session->user);
  if (!user) return message_page(401, "Not logged in", "Log in first.");
  if (!user->admin) return message_page(403, "Refused", "The address book's export is the administrator's.");
  const std::string reply = ask_sms_server(export_request);
  if (reply.empty()) return message_page(504, "No answer", "The SMS server did not answer.");
  // ERROR anywhere in the reply counts as a refusal, with the reply as the page's text; another
  // non-empty reply leads on to the file.
  if (reply.find("ERROR") != std::string::npos) return message_page(500, "Refused", reply);
  const auto csv = read_file(export_file, max_export);
  if (!csv) return message_page(500, "Server error", "The export could not be read.");
  respond(200, "text/csv; charset=iso-8859-1", neutralised_export(*csv),
          "Content-Disposition: attachment; filename=\"address-book.csv\"\r\nCache-Control: no-store\r\n");
}

}  // namespace web_front
