#include "csv_export.h"

#include "csv_book.h"
#include "logins.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace web_front {
namespace {

constexpr std::uint16_t sms_server_port = 20205;
constexpr long sms_server_timeout_seconds = 5;
constexpr const char* export_request = "CSVEXPORT";
constexpr const char* export_file = "/var/run/ab_csv.csv";
constexpr std::size_t max_export = 16u << 20;

// The SMS server's request as the pages send it: its length, then the text.
std::string ask_sms_server(const std::string& text) {
  Fd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (s.get() < 0) return "";
  timeval tv{sms_server_timeout_seconds, 0};
  ::setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(sms_server_port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return "";
  const std::string length = std::to_string(text.size());
  if (::send(s.get(), length.data(), length.size(), 0) < 0 || ::send(s.get(), text.data(), text.size(), 0) < 0)
    return "";
  char buf[256];
  const ssize_t n = ::recv(s.get(), buf, sizeof buf, 0);
  return n > 0 ? std::string(buf, std::size_t(n)) : "";
}

}  // namespace

void csv_export(const Config& c) {
  const auto session = current_session(c);
  if (!session) return message_page(401, "Not logged in", "Log in first.");
  const auto user = user_named(session->user);
  if (!user) return message_page(401, "Not logged in", "Log in first.");
  if (!user->admin) return message_page(403, "Refused", "The address book's export is the administrator's.");
  const std::string reply = ask_sms_server(export_request);
  if (reply.empty()) return message_page(504, "No answer", "The SMS server did not answer.");
  if (reply.find("ERROR") != std::string::npos) return message_page(500, "Refused", reply);
  const auto csv = read_file(export_file, max_export);
  if (!csv) return message_page(500, "Server error", "The export could not be read.");
  respond(200, "text/csv; charset=iso-8859-1", neutralised_export(*csv),
          "Content-Disposition: attachment; filename=\"address-book.csv\"\r\nCache-Control: no-store\r\n");
}

}  // namespace web_front
