// web-cgi: the CGI adapter between lighttpd and pagewright.
//
//   web-cgi            (run by lighttpd; --help prints this)
//
// lighttpd runs it for every request with the request path in PATH_INFO.
// "<name>.html" renders the template of that name in the template folder
// with pagewright, the query string split at "&" and percent-decoded as its
// request words, less the first, the user id the pages' links carry (the
// user is the session's); "<name>.js"
// and ".css" are files of the template folder served as they are; "/login"
// and "/logout" keep the sessions; "/sendmsg" hands a send request to
// pagewright's /sendmsg with the session's identity; "/action" passes the
// pages' forms to the SMS server; "/phones" shows what each simulated modem
// sent and makes one receive an SMS. Outside input never
// reaches a shell: pagewright is run with execve and its arguments.
//
// Its settings come from /var/bench/web-front.conf ("templates=DIR",
// "pagewright=PATH", "bin=DIR" put first in pagewright's PATH, "time_scale=S"
// passed as PAGEWRIGHT_TIME_SCALE, as the simulated appliance scales the
// daemons' waits); the users
// from /var/config/web_users (see session.h).
#include "bench/common/usage.h"
#include "actions.h"
#include "request.h"
#include "session.h"

#include "bench/appliance-setup/appliance_setup.h"
#include "bench/modem-sim/client.h"
#include "tests/support/byte_order.h"

#include <cerrno>
#include <climits>
#include <chrono>
#include <crypt.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace web_front;

constexpr std::size_t max_body = 8192;
// Sessions kept at once; a login beyond drops the oldest.
constexpr std::size_t max_sessions = 64;
constexpr std::size_t max_page = 4u << 20;
constexpr int page_timeout_ms = 20000;
constexpr std::uint16_t sms_server_port = 20205;
constexpr long sms_server_timeout_seconds = 5;
// The token hash of the session store: SHA-256 crypt, a fixed salt (the
// token itself is 128 random bits), few rounds.
constexpr const char* token_salt = "$5$rounds=1000$gwsession$";
// Compared against when the user name is unknown, so that both failures
// take the same time.
constexpr const char* absent_user_hash =
    "$6$gwabsent$1bFhYgwmLw8f0aMiDwiGnYhGfK1B1H1bXk7bI6W0bUd0p3tqRHj6QhG8o1jv2Zz1A2bwGm8y3kq5C0Hf1b2k/.";

struct Config {
  std::string templates;
  std::string pagewright;
  std::string bin;
  std::string time_scale;  // PAGEWRIGHT_TIME_SCALE for the pages' waits on the daemons
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::optional<std::string> read_file(const std::string& path, std::size_t limit = 1u << 20) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::string out;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, std::size_t(n));
    if (out.size() > limit) return std::nullopt;
  }
  return out;
}

// Replaces path whole: a temporary file beside it, then rename.
bool write_file(const std::string& path, std::string_view text, mode_t mode = 0644) {
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (fd.get() < 0) return false;
    if (::write(fd.get(), text.data(), text.size()) != ssize_t(text.size())) return false;
  }
  return ::rename(tmp.c_str(), path.c_str()) == 0;
}

Config read_config() {
  Config c;
  const std::string text = read_file(config_file).value_or("");
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    const std::string line = text.substr(start, nl - start);
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) {
      const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      if (key == "templates") c.templates = value;
      if (key == "pagewright") c.pagewright = value;
      if (key == "bin") c.bin = value;
      if (key == "time_scale") c.time_scale = value;
    }
    start = nl + 1;
  }
  return c;
}

std::string html_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

void respond(int status, const std::string& type, std::string_view body, const std::string& extra = "") {
  std::printf("Status: %d\r\nContent-Type: %s\r\nX-Content-Type-Options: nosniff\r\n"
              "Content-Security-Policy: frame-ancestors 'self'\r\nCache-Control: no-store\r\n%s\r\n",
              status, type.c_str(), extra.c_str());
  std::fwrite(body.data(), 1, body.size(), stdout);
  std::fflush(stdout);
}

void message_page(int status, const std::string& title, const std::string& text) {
  const std::string body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + html_escape(title) +
                           "</title><link rel=\"stylesheet\" href=\"/style.css\"></head>\n<body><main class=\"message\"><h1>" +
                           html_escape(title) + "</h1>\n<p>" + html_escape(text) +
                           "</p>\n<p><a href=\"/\">Home</a></p></main></body></html>\n";
  respond(status, "text/html; charset=utf-8", body);
}

void redirect(const std::string& to, const std::string& extra = "") {
  respond(303, "text/html; charset=utf-8", "<a href=\"" + html_escape(to) + "\">continue</a>\n",
          "Location: " + to + "\r\n" + extra);
}

std::string random_bytes(std::size_t n) {
  std::string out(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::getrandom(out.data() + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) std::abort();  // no randomness: never hand out a guessable session
    got += std::size_t(r);
  }
  return out;
}

std::string crypt_text(const std::string& phrase, const char* setting) {
  crypt_data data{};
  const char* h = ::crypt_r(phrase.c_str(), setting, &data);
  if (h == nullptr || h[0] == '*') return "";
  return h;
}

// Holds the front's lock (the session files are the appliance's, one set
// for every page process) for the life of the object.
class FrontLock {
 public:
  FrontLock() : fd_(::open(lock_file, O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_.get() >= 0) ::flock(fd_.get(), LOCK_EX);
  }

 private:
  Fd fd_;
};

std::vector<Session> sessions() { return parse_sessions(read_file(sessions_file).value_or("")); }

std::optional<Session> current_session() {
  const auto token = cookie_value(env("HTTP_COOKIE"), session_cookie);
  if (!token || token->size() != 32) return std::nullopt;
  const std::string h = crypt_text(*token, token_salt);
  if (h.empty()) return std::nullopt;
  for (const auto& s : sessions())
    if (constant_time_equal(s.token_hash, h)) return s;
  return std::nullopt;
}

std::optional<WebUser> user_named(const std::string& name) {
  for (auto& u : parse_users(read_file(users_file).value_or("")))
    if (u.name == name) return u;
  return std::nullopt;
}

// The query as the browser sent it: lighttpd's QUERY_STRING is already
// normalised (a bad escape re-encoded, unreserved bytes decoded), so the
// words are taken from the raw request target.
std::string raw_query() {
  const std::string uri = env("REQUEST_URI");
  const std::size_t q = uri.find('?');
  if (uri.empty()) return env("QUERY_STRING");
  return q == std::string::npos ? "" : uri.substr(q + 1);
}

std::string client_address() {
  const std::string a = env("REMOTE_ADDR");
  return a.empty() ? "127.0.0.1" : a;
}

// Writes the session files the pages read for this session's user.
bool write_session_files(const WebUser& user) {
  return write_file(session_user_file, session_user_text(user.name, client_address())) &&
         write_file(user_id_file, "id=" + std::to_string(user.id) + "\n");
}

std::string read_body() {
  const long length = std::strtol(env("CONTENT_LENGTH").c_str(), nullptr, 10);
  if (length <= 0 || std::size_t(length) > max_body) return "";
  std::string body(std::size_t(length), '\0');
  std::size_t got = 0;
  while (got < body.size()) {
    const ssize_t n = ::read(0, body.data() + got, body.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  body.resize(got);
  return body;
}

// Runs argv with envp, its standard output the result; bounded in time and
// size. nullopt when it could not run or overran.
std::optional<std::string> run_program(const std::vector<std::string>& args, const std::vector<std::string>& envs) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<char*> argv, envp;
  std::vector<std::string> a = args, e = envs;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::dup2(out[1], 1);
    const int err = ::open("/var/bench/pagewright.stderr", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (err >= 0) ::dup2(err, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  Fd rd(out[0]);
  std::string page;
  bool overran = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(page_timeout_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      overran = true;
      break;
    }
    pollfd p{rd.get(), POLLIN, 0};
    const int r = ::poll(&p, 1, int(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char buf[16384];
    const ssize_t n = ::read(rd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    page.append(buf, std::size_t(n));
    if (page.size() > max_page) {
      overran = true;
      break;
    }
  }
  if (overran) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (overran || !WIFEXITED(status) || WEXITSTATUS(status) == 127) return std::nullopt;
  return page;
}

std::vector<std::string> page_environment(const Config& c) {
  std::vector<std::string> e = {"PATH=" + (c.bin.empty() ? std::string() : c.bin + ":") + "/usr/sbin:/usr/bin:/sbin:/bin"};
  if (!c.time_scale.empty()) e.push_back("PAGEWRIGHT_TIME_SCALE=" + c.time_scale);
  return e;
}

// The real path of a template folder file, or "" when it is none (absent,
// not a regular file, or reached through a link out of the folder).
std::string confined_path(const Config& c, const std::string& name) {
  char folder[PATH_MAX], file[PATH_MAX];
  if (c.templates.empty() || ::realpath(c.templates.c_str(), folder) == nullptr) return "";
  const std::string wanted = std::string(folder) + "/" + name;
  if (::realpath(wanted.c_str(), file) == nullptr) return "";
  const std::string real = file;
  if (real.compare(0, std::strlen(folder) + 1, std::string(folder) + "/") != 0) return "";
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return real;
}

void serve_asset(const Config& c, const std::string& name) {
  const std::string path = confined_path(c, name);
  const auto body = path.empty() ? std::nullopt : read_file(path);
  if (!body) return message_page(404, "Not found", "There is no file " + name + " here.");
  respond(200, content_type_of(name), *body);
}

void serve_page(const Config& c, const std::string& name) {
  const auto session = current_session();
  if (!session) return redirect("/login");
  const auto user = user_named(session->user);
  if (!user) return redirect("/login");
  const std::string path = confined_path(c, name);
  if (path.empty()) return message_page(404, "Not found", "There is no page " + name + " here.");
  const QueryWords q = page_words(raw_query());
  if (!q.ok) return message_page(400, "Malformed request", q.error);
  std::vector<std::string> args = {c.pagewright, path};
  args.insert(args.end(), q.words.begin(), q.words.end());
  std::optional<std::string> page;
  {
    FrontLock lock;
    if (!write_session_files(*user)) return message_page(500, "Server error", "The session files cannot be written.");
    page = run_program(args, page_environment(c));
  }
  if (!page) return message_page(500, "Server error", "The page could not be rendered.");
  // The page scripts copy the form token into the forms that change
  // something, and the user id into the pages' links.
  respond(200, content_type_of(name), *page,
          "Set-Cookie: " + std::string(form_token_cookie) + "=" + session->form_token +
              "; Path=/; SameSite=Strict\r\nSet-Cookie: " + user_id_cookie + "=" + std::to_string(user->id) +
              "; Path=/; SameSite=Strict\r\n");
}

std::string login_form(const std::string& note) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Log in</title>"
         "<link rel=\"stylesheet\" href=\"/style.css\"></head>\n<body><main class=\"login\">\n"
         "<h1>SMS gateway</h1>\n" +
         (note.empty() ? std::string() : "<p class=\"error\" id=\"login_error\">" + html_escape(note) + "</p>\n") +
         "<form method=\"post\" action=\"/login\" id=\"login_form\">\n"
         "<label>User name <input name=\"username\" id=\"username\" autocomplete=\"username\" required></label>\n"
         "<label>Password <input name=\"password\" id=\"password\" type=\"password\" "
         "autocomplete=\"current-password\" required></label>\n"
         "<button type=\"submit\" id=\"login_button\">Log in</button>\n</form>\n</main></body></html>\n";
}

int failures() { return std::atoi(read_file(failures_file).value_or("0").c_str()); }

void login(const Config&) {
  if (env("REQUEST_METHOD") != "POST") return respond(200, "text/html; charset=utf-8", login_form(""));
  const std::string body = read_body();
  const std::string name = form_field(body, "username").value_or("");
  const std::string password = form_field(body, "password").value_or("");
  const auto user = user_named(name);
  FrontLock lock;
  // Repeated failures slow every further attempt down, whoever makes it.
  const int failed = failures();
  if (failed >= free_login_failures)
    ::sleep(unsigned(std::min(failed - free_login_failures + 1, max_login_delay_seconds)));
  const std::string hash = crypt_text(password, user ? user->hash.c_str() : absent_user_hash);
  const bool ok = user && !hash.empty() && constant_time_equal(hash, user->hash);
  if (!ok) {
    write_file(failures_file, std::to_string(failed + 1) + "\n", 0600);
    return respond(403, "text/html; charset=utf-8", login_form("Wrong user name or password."));
  }
  write_file(failures_file, "0\n", 0600);
  const std::string token = hex(random_bytes(16));
  std::uint32_t identity = 0;
  while (identity == 0) std::memcpy(&identity, random_bytes(4).data(), sizeof identity);
  Session s{crypt_text(token, token_salt), user->name, identity, hex(random_bytes(16))};
  // The newest sessions are kept, the oldest dropped with their records.
  std::vector<Session> kept = sessions();
  if (kept.size() >= max_sessions) kept.erase(kept.begin(), kept.end() - long(max_sessions - 1));
  std::string store;
  for (const auto& k : kept) store += session_line(k);
  store += session_line(s);
  std::string records;
  const std::string old_records = read_file(session_records_file).value_or("");
  for (std::size_t at = 0; at + session_record_size <= old_records.size(); at += session_record_size) {
    const auto id = testsupport::int_at<std::uint32_t>(old_records, at + session_record_identity_offset);
    for (const auto& k : kept)
      if (k.identity == id) {
        records += old_records.substr(at, session_record_size);
        break;
      }
  }
  records += session_record(user->name, client_address(), identity);
  if (s.token_hash.empty() || !write_file(sessions_file, store, 0600) ||
      !write_file(session_records_file, records, 0600))
    return message_page(500, "Server error", "The session cannot be stored.");
  redirect("/", "Set-Cookie: " + std::string(session_cookie) + "=" + token +
                    "; Path=/; HttpOnly; SameSite=Strict\r\nSet-Cookie: " + form_token_cookie + "=" +
                    s.form_token + "; Path=/; SameSite=Strict\r\n");
}

void logout() {
  if (const auto s = current_session()) {
    FrontLock lock;
    std::string store, records;
    for (const auto& other : sessions())
      if (other.token_hash != s->token_hash) store += session_line(other);
    const std::string old = read_file(session_records_file).value_or("");
    for (std::size_t at = 0; at + session_record_size <= old.size(); at += session_record_size) {
      const auto id = testsupport::int_at<std::uint32_t>(old, at + session_record_identity_offset);
      if (id != s->identity) records += old.substr(at, session_record_size);
    }
    write_file(sessions_file, store, 0600);
    write_file(session_records_file, records, 0600);
  }
  redirect("/login", "Set-Cookie: " + std::string(session_cookie) +
                         "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0\r\n");
}

// A form that changes something came from our own pages: posted, with the
// session's form token.
bool form_from_our_pages(const Session& s, const std::string& body) {
  if (env("REQUEST_METHOD") != "POST") return false;
  const auto token = form_field(body, form_token_field);
  return token && constant_time_equal(*token, s.form_token);
}

void sendmsg(const Config& c) {
  const auto session = current_session();
  if (!session) return redirect("/login");
  const std::string body = read_body();
  if (!form_from_our_pages(*session, body))
    return message_page(403, "Refused", "A send request must be posted from the gateway's own pages.");
  const auto request = form_field(body, "request");
  if (!request || request->empty()) return message_page(400, "Malformed request", "The send request is empty.");
  auto envs = page_environment(c);
  envs.push_back("PAGEWRIGHT_SESSION_ID=" + std::to_string(session->identity));
  if (!run_program({c.pagewright, "/sendmsg", *request}, envs))
    return message_page(500, "Server error", "The send request could not be passed on.");
  message_page(200, "Send request passed on", "The SMS server has the request.");
}

// One SMS server request as the pages send it (its length, then the
// text); the reply, or "" when none came within the time-out.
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
  char buf[1024];
  const ssize_t n = ::recv(s.get(), buf, sizeof buf, 0);
  return n > 0 ? std::string(buf, std::size_t(n)) : "";
}

void action() {
  const auto session = current_session();
  if (!session) return redirect("/login");
  const auto user = user_named(session->user);
  if (!user) return redirect("/login");
  const std::string body = read_body();
  if (!form_from_our_pages(*session, body))
    return message_page(403, "Refused", "A form must be posted from the gateway's own pages.");
  const auto verb = form_field(body, "verb").value_or("");
  const ActionRequest a =
      build_action(verb, [&](std::string_view name) { return form_field(body, name); }, user->name, user->admin);
  if (a.request.empty()) return message_page(400, "Refused", a.error);
  const std::string reply = ask_sms_server(a.request);
  std::string back = form_field(body, "back").value_or("");
  if (route_of("/" + back.substr(0, back.find('?'))).route != Route::page) back = "home.html";
  const bool ok = !reply.empty() && reply.find("ERROR") == std::string::npos;
  const std::string title = reply.empty() ? "No answer" : ok ? "Done" : "Refused";
  const std::string text = reply.empty() ? "The SMS server did not answer." : reply;
  const std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
                           "</title><link rel=\"stylesheet\" href=\"/style.css\"></head>\n<body><main class=\"message\">"
                           "<h1 id=\"result_title\">" + title + "</h1>\n<p id=\"result\">" + html_escape(text) +
                           "</p>\n<p><a id=\"back\" href=\"" + html_escape(back) + "\">Back</a></p></main></body></html>\n";
  respond(ok ? 200 : reply.empty() ? 504 : 400, "text/html; charset=utf-8", page);
}

// The simulated phones: each modem's control socket in the box.
std::string modem_control(int index) { return "/var/bench/modem-" + std::string(1, char('a' + index)) + ".ctl"; }

int modem_count() {
  const auto model = read_file("/var/run/model-no").value_or("");
  return bench::modem_count_of(model.substr(0, model.find('\n')));
}

// "/phones": GET shows what every simulated modem has sent and a form that
// makes one of them receive an SMS; POST (that form) delivers it.
void phones() {
  const auto session = current_session();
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
      return message_page(400, "Refused", "A modem 1 to " + std::to_string(modems) + ", a sender and a text are needed.");
    modem_sim::Client c(modem_control(modem - 1), std::chrono::milliseconds(3000));
    note = c.inject_sms(sms) ? "Modem " + std::to_string(modem) + " received the SMS from " + sms.sender + "."
                             : "Modem " + std::to_string(modem) + " refused it: " + c.last_error();
  }
  std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Simulated phones</title>"
                     "<link rel=\"stylesheet\" href=\"/style.css\"><script src=\"/js/general.js\"></script></head>\n"
                     "<body><nav id=\"topbar\"><span class=\"title\">SMS gateway</span><a href=\"/\">Home</a>"
                     "<a href=\"/smsInbox.html?1&amp;1\">Inbox</a><a href=\"/smsSent.html?1\">Outbox</a></nav>\n"
                     "<main id=\"content\" style=\"margin-left:24px\"><h1>Simulated phones</h1>\n";
  if (!note.empty()) page += "<p id=\"phone_result\">" + html_escape(note) + "</p>\n";
  page += "<h2>A phone sends an SMS in</h2>\n<form method=\"post\" action=\"/phones\" id=\"phone_form\">"
          "<label>Modem <select name=\"modem\" id=\"phone_modem\">";
  for (int i = 1; i <= modems; ++i) page += "<option value=\"" + std::to_string(i) + "\">" + std::to_string(i) + "</option>";
  page += "</select></label> <label>From <input name=\"sender\" id=\"phone_sender\" value=\"+4915255501\"></label> "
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
  respond(200, "text/html; charset=utf-8", page + "</main></body></html>\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::puts("usage: web-cgi (no arguments: lighttpd runs it)\n"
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
  const PathTarget t = route_of(env("PATH_INFO"));
  switch (t.route) {
    case Route::home: serve_page(c, "home.html"); break;
    case Route::page: serve_page(c, t.name); break;
    case Route::asset: serve_asset(c, t.name); break;
    case Route::login: login(c); break;
    case Route::logout: logout(); break;
    case Route::sendmsg: sendmsg(c); break;
    case Route::action: action(); break;
    case Route::phones: phones(); break;
    case Route::invalid: message_page(404, "Not found", "No page of the gateway has this address."); break;
  }
  return 0;
}
