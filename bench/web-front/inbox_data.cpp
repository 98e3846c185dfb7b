/*
 * Answers the inbox page's data request with JSON built from the modem model, the inbox counts
 * and, unless only counts are asked for, one page of messages. For the messages it sends a
 * datagram to the display service, which answers with a count and the path of a reply file; that
 * file is read and then removed. The session is checked before anything else is read, and the
 * modem count must be known before the query can be checked against it.
 */
#include "inbox_data.h"

#include "bench/common/appliance-setup/appliance_setup.h"
#include "inbox_view.h"
#include "logins.h"
#include "request.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <ctime>

namespace web_front {
namespace {

constexpr const char* inbox_counts_file = "/var/Inbox/inbox_count";
constexpr const char* model_file = "/var/run/model-no";
constexpr const char* date_format_file = "/var/config/date_format";
constexpr const char* display_service = "/var/run/INBOXSQL_HTML_CM";
constexpr const char* reply_folder = "/var/run/";
constexpr std::size_t max_answer = 100;
// "counts=1": the counts alone, without asking the display service (the
// tabs of the generators' inbox page and the log pages' modem selector).
constexpr std::string_view counts_only_field = "counts";

bool set_address(sockaddr_un& a, const std::string& path) {
  a.sun_family = AF_UNIX;
  // The path and its terminating zero must both fit in sun_path; a longer one is refused, not cut.
  if (path.size() >= sizeof a.sun_path) return false;
  std::copy(path.begin(), path.end(), a.sun_path);
  a.sun_path[path.size()] = '\0';
  return true;
}

// One "display" exchange; the answer, or nullopt when none came in time.
std::optional<DisplayAnswer> ask_display(int modem, std::size_t start, long timeout_ms) {
  // The process id gives each running request its own address for the answer.
  const std::string client = std::string(reply_folder) + "web_inbox_" + std::to_string(::getpid());
  Fd s(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  sockaddr_un me{}, service{};
  if (s.get() < 0 || !set_address(me, client) || !set_address(service, display_service)) return std::nullopt;
  ::unlink(client.c_str());
  // The service can only answer a socket that has a name. bind fails when the name exists, so one
  // left by an earlier process with the same id is unlinked first.
  if (::bind(s.get(), reinterpret_cast<sockaddr*>(&me), sizeof me) != 0) return std::nullopt;
  // The terminating zero is sent as part of the request; appending the literal "\0" would add
  // nothing.
  const std::string request = "display " + std::to_string(modem) + " " + std::to_string(start) + std::string(1, '\0');
  std::optional<DisplayAnswer> answer;
  if (::sendto(s.get(), request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&service), sizeof service) >=
      0) {
    pollfd p{s.get(), POLLIN, 0};
    // The cap of 60000 ms keeps the value within int. A timeout or a poll error leaves answer
    // empty.
    if (::poll(&p, 1, int(std::min(timeout_ms, 60000L))) == 1) {
      char buf[max_answer + 1] = {};
      // A longer datagram is cut to max_answer bytes.
      const ssize_t n = ::recv(s.get(), buf, max_answer, 0);
      if (n > 0) answer = parse_display_answer(std::string_view(buf, std::size_t(n)));
    }
  }
  ::unlink(client.c_str());
  return answer;
}

}  // namespace

void inbox_data(const Config& c) {
  const auto session = current_session(c);
  if (!session || !user_named(session->user)) return message_page(401, "Not logged in", "Log in first.");
  const auto model = read_file(model_file).value_or("");
  InboxView v;
  // Only the first line of the model file counts; without a line break substr takes the whole
  // text.
  v.modems = bench::modem_count_of(model.substr(0, model.find('\n')));
  v.counts = inbox_counts_of(read_file(inbox_counts_file).value_or(""), v.modems);
  const std::string query = raw_query();
  const auto q = parse_inbox_query(query, v.modems);
  if (!q) return message_page(400, "Malformed request", "modem is 0 to the modem count, start 1, 11, 21, ...");
  v.query = *q;
  if (!form_field(query, counts_only_field)) {
    const auto answer = ask_display(v.query.modem, v.query.start, c.sql_timeout_ms);
    // Lets the page tell an empty inbox from a service that did not answer.
    v.answered = answer.has_value();
    if (answer) {
      v.total = answer->count;
      // The reply file is ours once named; only the service's own folder.
      if (answer->count > 0 && answer->path.rfind(std::string(reply_folder) + "inbox_reply_", 0) == 0 &&
          answer->path.find("/..") == std::string::npos) {
        // Read before the unlink, as the messages exist for this request only in that file.
        v.messages = parse_inbox_reply(read_file(answer->path).value_or(""));
        ::unlink(answer->path.c_str());
        const std::string format = read_file(date_format_file).value_or("");
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        for (auto& m : v.messages)
          m.date = inbox_date(m.date, format.substr(0, format.find('\n')), local.tm_year + 1900);
      }
    }
  }
  // The inbox changes between requests, so no cache may keep this answer.
  respond(200, "application/json; charset=utf-8", inbox_json(v), "Cache-Control: no-store\r\n");
}

}  // namespace web_front
