// web-cgi: the CGI adapter between lighttpd and pagewright.
//
//   web-cgi            (run by lighttpd; --help prints this)
//
// lighttpd runs it for every request with the request path in PATH_INFO.
// "<name>.html" renders the template of that name in the template folder
// with pagewright, the query string split at "&" and percent-decoded as its
// request words, less the first, the user id the pages' links carry (the
// user is the session's); an administrator template asked for by the
// ordinary user gets the access error page, status 403 (roles.h). Pages
// render at once unless they share fixed files (page_hold.h). "<name>.js"
// and ".css" are files of the template folder served as they are; "/login"
// and "/logout" keep the sessions (logins.h); "/sendmsg" hands the send
// request built from the form for the session's user to pagewright's
// /sendmsg with the session's identity and says what came of it
// (sendmsg.h); "/action" passes the pages' forms to the SMS server;
// "/phones" shows what each simulated modem sent and makes one receive an
// SMS. Outside input never reaches a shell: pagewright is run with execve
// and its arguments.
//
// Its settings come from /var/bench/web-front.conf (cgi_io.h); the users
// from /var/config/web_users (see session.h).
#include "actions.h"
#include "bench/common/usage.h"
#include "cgi_io.h"
#include "csv_export.h"
#include "csv_import.h"
#include "dashboard_data.h"
#include "form_answers.h"
#include "inbox_data.h"
#include "logins.h"
#include "page_hold.h"
#include "page_locks.h"
#include "request.h"
#include "roles.h"
#include "sendmsg.h"
#include "session.h"
#include "sms_request.h"

#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/byte_order.h"
#include "bench/modem-sim/client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace web_front;

constexpr const char* outbox_count_file = "/var/run/outbox_count";
// How long the front looks for the outbox to grow after pagewright passed
// a send request on (the SMS server counts it right after its answer).
constexpr auto outbox_growth_wait = std::chrono::milliseconds(2000);
constexpr auto outbox_poll = std::chrono::milliseconds(20);
// Send requests pass one at a time, so that the outbox's growth is theirs.
constexpr const char* sendmsg_lock_file = "/var/run/web_front.sendmsg.lock";

// The real path of a template folder file, or "" when it is none (absent,
// not a regular file, or reached through a link out of the folder).
std::string confined_path(const Config& c, const std::string& name) {
  char folder[PATH_MAX], file[PATH_MAX];
  if (c.templates.empty() || ::realpath(c.templates.c_str(), folder) == nullptr) return "";
  const std::string wanted = std::string(folder) + "/" + name;
  if (::realpath(wanted.c_str(), file) == nullptr) return "";
  std::string real = file;
  if (real.compare(0, std::strlen(folder) + 1, std::string(folder) + "/") != 0) return "";
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return real;
}

// Needs no session, since the login form itself loads "/style.css". A file above read_file's
// default limit of 1 MiB is answered like an absent one.
void serve_asset(const Config& c, const std::string& name) {
  const std::string path = confined_path(c, name);
  const auto body = path.empty() ? std::nullopt : read_file(path);
  if (!body) return message_page(404, "Not found", "There is no file " + name + " here.");
  respond(200, content_type_of(name), *body);
}

void serve_page(const Config& c, const std::string& requested) {
  const auto session = current_session(c);
  if (!session) return redirect("/login");
  const auto user = user_named(session->user);
  if (!user) return redirect("/login");
  // An administrator template is never rendered for the ordinary user:
  // the access error page takes its place.
  const bool allowed = template_allowed(requested, user->admin);
  const std::string name = allowed ? requested : access_error_template;
  const std::string path = confined_path(c, name);
  if (path.empty()) return message_page(404, "Not found", "There is no page " + requested + " here.");
  const QueryWords q = allowed ? page_words(raw_query()) : QueryWords{true, {}, ""};
  if (!q.ok) return message_page(400, "Malformed request", q.error);
  std::vector<std::string> args = {c.pagewright, path};
  args.insert(args.end(), q.words.begin(), q.words.end());
  const std::chrono::milliseconds bound(page_bound_ms(c));
  ProgramResult page;
  {
    PageHold hold(shared_files_of(name), session_user_text(user->name, client_address()),
                  "id=" + std::to_string(user->id) + "\n", bound);
    if (hold.error() == "busy")
      return message_page(503, "Busy", "The gateway is busy with other pages; try again in a few seconds.",
                          "Retry-After: 5\r\n");
    if (!hold.error().empty()) return message_page(500, "Server error", hold.error());
    const char* marker = session_files_read_marker(name);
    if (marker != nullptr) ::unlink(marker);
    bool released = false;
    page = run_program(args, page_environment(c), bound, [&] {
      if (marker == nullptr || released || ::access(marker, F_OK) != 0) return;
      hold.release_session_files();
      released = true;
    });
  }
  if (!page.ran) return message_page(500, "Server error", "The page could not be rendered.");
  // The page scripts copy the form token into the forms that change
  // something, and the user id into the pages' links.
  respond(allowed ? 200 : 403, content_type_of(name), page.output,
          "Set-Cookie: " + std::string(form_token_cookie) + "=" + session->form_token +
              "; Path=/; SameSite=Strict\r\nSet-Cookie: " + user_id_cookie + "=" + std::to_string(user->id) +
              "; Path=/; SameSite=Strict\r\n");
}

// A form that changes something came from our own pages: posted, with the
// session's form token.
bool form_from_our_pages(const Session& s, const std::string& body) {
  if (env("REQUEST_METHOD") != "POST") return false;
  const auto token = form_field(body, form_token_field);
  return token && constant_time_equal(*token, s.form_token);
}

std::string outbox_count() { return read_file(outbox_count_file).value_or(""); }

// "/sendmsg": pagewright passes the send request on with the session's
// identity; the answer says whether the SMS server recorded it.
void sendmsg(const Config& c) {
  const auto session = current_session(c);
  if (!session) return redirect("/login");
  const std::string body = read_body();
  if (!form_from_our_pages(*session, body))
    return message_page(403, "Refused", "A send request must be posted from the gateway's own pages.");
  const SendmsgArgument a = build_sendmsg([&](std::string_view name) { return form_field(body, name); }, session->user);
  if (a.argument.empty()) return message_page(400, "Refused", a.error);
  auto envs = page_environment(c);
  envs.push_back("PAGEWRIGHT_SESSION_ID=" + std::to_string(session->identity));
  SendOutcome outcome = SendOutcome::not_taken;
  {
    const FileLock one_at_a_time(sendmsg_lock_file, std::chrono::milliseconds(page_bound_ms(c)));
    if (!one_at_a_time.held())
      return message_page(503, "Busy", "Other send requests are being passed on; try again in a few seconds.");
    const std::string before = outbox_count();
    if (!session_file_holds(read_file(session_records_file).value_or(""), session->identity)) {
      outcome = SendOutcome::no_record;
    } else if (!run_program({c.pagewright, "/sendmsg", a.argument}, envs, std::chrono::milliseconds(page_bound_ms(c)))
                    .ran) {
      outcome = SendOutcome::not_run;
    } else {
      const auto deadline = std::chrono::steady_clock::now() + outbox_growth_wait;
      while (outcome != SendOutcome::taken && std::chrono::steady_clock::now() < deadline) {
        if (outbox_count() != before)
          outcome = SendOutcome::taken;
        else
          std::this_thread::sleep_for(outbox_poll);
      }
    }
  }
  const OutcomeText t = outcome_text(outcome);
  message_page(t.status, t.title, t.text);
}

void action(const Config& c) {
  const auto session = current_session(c);
  if (!session) return redirect("/login");
  const auto user = user_named(session->user);
  if (!user) return redirect("/login");
  const std::string body = read_body();
  if (!form_from_our_pages(*session, body))
    return message_page(403, "Refused", "A form must be posted from the gateway's own pages.");
  const auto verb = form_field(body, "verb").value_or("");
  const ActionRequest a = build_action(
      verb, [&](std::string_view name) { return form_field(body, name); }, user->name, user->admin);
  // The page scripts' forms carry a one-time id: carried out once, the
  // result shown on the page they came from (form_answers.h).
  if (const auto id = form_field(body, form_id_field); id && valid_form_id(*id))
    return answer_form_post(
        session->identity, *id, form_field(body, form_from_field).value_or(""),
        [&] { return a.request.empty() ? plain_refusal(a.error) : plain_answer(verb, ask_sms_server(a.request)); },
        page_bound_ms(c));
  if (a.request.empty()) return message_page(400, "Refused", a.error);
  const std::string reply = ask_sms_server(a.request);
  std::string back = form_field(body, "back").value_or("");
  if (route_of("/" + back.substr(0, back.find('?'))).route != Route::page) back = "home.html";
  const bool ok = !reply.empty() && reply.find("ERROR") == std::string::npos;
  const std::string title = reply.empty() ? "No answer" : ok ? "Done" : "Refused";
  const std::string text = reply.empty() ? "The SMS server did not answer." : reply;
  const std::string page =
      own_page(user->admin ? PageRole::administrator : PageRole::user, title,
               "<h1 id=\"result_title\">" + title + "</h1>\n<p id=\"result\">" + html_escape(text) +
                   "</p>\n<p><a id=\"back\" href=\"" + html_escape(back) + "\">Back</a></p>");
  respond(ok ? 200 : reply.empty() ? 504 : 400, "text/html; charset=utf-8", page);
}

// The simulated phones: each modem's control socket in the box.
std::string modem_control(int index) { return "/var/bench/modem-" + std::string(1, char('a' + index)) + ".ctl"; }

// The number of modems follows from the first line of the model file; the rest is cut off. The
// range check and both loops in phones rely on this number.
int modem_count() {
  const auto model = read_file("/var/run/model-no").value_or("");
  return bench::modem_count_of(model.substr(0, model.find('\n')));
}

// "/phones": GET shows what every simulated modem has sent and a form that
// makes one of them receive an SMS; POST (that form) delivers it.
void phones(const Config& config) {
  const auto session = current_session(config);
  if (!session) return redirect("/login");
  const auto user = user_named(session->user);
  if (!user) return redirect("/login");
  if (!user->admin) return message_page(403, "Refused", "Only the administrator may use the simulated phones.");
  const int modems = modem_count();
  std::string note;
  if (env("REQUEST_METHOD") == "POST") {
    const std::string body = read_body();
    if (!form_from_our_pages(*session, body))
      return message_page(403, "Refused", "A form must be posted from the gateway's own pages.");
    const int modem = std::atoi(form_field(body, "modem").value_or("0").c_str());
    modem_sim::IncomingSms sms;
    sms.sender = form_field(body, "sender").value_or("");
    sms.text = form_field(body, "text").value_or("");
    sms.dcs = form_field(body, "encoding").value_or("0") == "8" ? 8 : 0;
    if (modem < 1 || modem > modems || sms.sender.empty() || sms.sender.size() > 20 || sms.text.empty())
      return message_page(400, "Refused",
                          "A modem 1 to " + std::to_string(modems) + ", a sender and a text are needed.");
    modem_sim::Client c(modem_control(modem - 1), std::chrono::milliseconds(3000));
    note = c.inject_sms(sms) ? "Modem " + std::to_string(modem) + " received the SMS from " + sms.sender + "."
                             : "Modem " + std::to_string(modem) + " refused it: " + c.last_error();
  }
  std::string page = "<h1>Simulated phones</h1>\n";
  if (!note.empty()) page += "<p id=\"phone_result\">" + html_escape(note) + "</p>\n";
  page +=
      "<h2>A phone sends an SMS in</h2>\n<form method=\"post\" action=\"/phones\" id=\"phone_form\">"
      "<label>Modem <select name=\"modem\" id=\"phone_modem\">";
  for (int i = 1; i <= modems; ++i)
    page += "<option value=\"" + std::to_string(i) + "\">" + std::to_string(i) + "</option>";
  page +=
      "</select></label> <label>From <input name=\"sender\" id=\"phone_sender\" value=\"+4915255501\"></label> "
      "<label>Encoding <select name=\"encoding\" id=\"phone_encoding\"><option value=\"0\">text</option>"
      "<option value=\"8\">UCS-2 (hexadecimal)</option></select></label><br>"
      "<label>Text <textarea name=\"text\" id=\"phone_text\" rows=\"3\" cols=\"60\"></textarea></label> "
      "<button type=\"submit\" id=\"phone_send\">Deliver</button></form>\n";
  for (int i = 0; i < modems; ++i) {
    modem_sim::Client c(modem_control(i), std::chrono::milliseconds(2000));
    const auto sent = c.sent();
    page += "<h2>Modem " + std::to_string(i + 1) + " has sent</h2>\n";
    if (!sent) {
      page += "<p>(its simulator does not answer)</p>\n";
      continue;
    }
    page += "<table id=\"sent" + std::to_string(i + 1) + "\"><tr><th>To</th><th>Outcome</th><th>Text</th></tr>\n";
    for (const auto& m : *sent)
      page += "<tr><td>" + html_escape(m.number) + "</td><td>" + html_escape(m.outcome) + "</td><td>" +
              html_escape(m.text) + "</td></tr>\n";
    page += "</table>\n";
  }
  respond(200, "text/html; charset=utf-8", own_page(PageRole::administrator, "Simulated phones", page));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::puts(
        "usage: web-cgi (no arguments: lighttpd runs it)\n"
        "the CGI adapter lighttpd runs for every request of the appliance's pages;\n"
        "settings in /var/bench/web-front.conf, users in /var/config/web_users.");
    return 0;
  }
  // The web server runs it with no arguments.
  if (argc > 1)
    return bench::refuse_option("web-cgi", argv[1], "usage: web-cgi (run by the web server) | web-cgi --help\n");
  const Config c = read_config();
  if (c.templates.empty() || c.pagewright.empty()) {
    message_page(500, "Server error", "The web front is not configured.");
    return 0;
  }
  // The front's own pages carry the menu of the session's role.
  set_page_role_source([&c] {
    const auto session = current_session(c);
    const auto user = session ? user_named(session->user) : std::nullopt;
    return !user ? PageRole::none : user->admin ? PageRole::administrator : PageRole::user;
  });
  const PathTarget t = route_of(env("PATH_INFO"));
  switch (t.route) {
    case Route::home:
      serve_page(c, "home.html");
      break;
    case Route::page:
      serve_page(c, t.name);
      break;
    case Route::asset:
      serve_asset(c, t.name);
      break;
    case Route::login:
      login(c);
      break;
    case Route::logout:
      logout();
      break;
    case Route::sendmsg:
      sendmsg(c);
      break;
    case Route::action:
      action(c);
      break;
    case Route::result: {
      const auto session = current_session(c);
      if (!session) {
        respond(401, "application/json; charset=utf-8", "{\"found\":false}\n");
        break;
      }
      std::string q = raw_query();
      answer_result(session->identity, q, session->user, ask_sms_server);
      break;
    }
    case Route::phones:
      phones(c);
      break;
    case Route::inbox_data:
      inbox_data(c);
      break;
    case Route::dashboard_data:
      dashboard_data(c);
      break;
    case Route::csv_export:
      csv_export(c);
      break;
    case Route::csv_import:
      csv_import(c);
      break;
    case Route::invalid:
      message_page(404, "Not found", "No page of the gateway has this address.");
      break;
  }
  return 0;
}
