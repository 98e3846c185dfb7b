// The web front under attack, against the running appliance: roles the
// server enforces, /sendmsg from the session, login guessing, a failed-login
// storm, a login flood, sessions' time-outs, two users' pages at once, a
// silent SQL display service, slow and idle clients. Each test is bounded
// to seconds and prints the figure it measures.
#include "bench/common/http_client.h"
#include "running_appliance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace appliance_test;
using Clock = std::chrono::steady_clock;

// One exchange from a loopback address of the test's choosing, so that the
// front sees different clients.
int connect_from(const std::string& from, int port) { return bench::connect_from(from, port, 15); }
std::string http_from(const std::string& from, int port, const std::string& method, const std::string& target,
                      const std::string& cookie = "", const std::string& body = "") {
  return bench::http_from(from, port, method, target, cookie, body, 15);
}

struct Login {
  std::string cookie;  // "gw_session=..."
  std::string token;   // the form token
  std::string response;
};

Login login_from(const std::string& from, int port, const std::string& user, const std::string& password) {
  Login l;
  l.response = http_from(from, port, "POST", "/login", "", "username=" + user + "&password=" + password);
  l.cookie = session_cookie(l.response);
  const auto t = l.response.find("gw_form_token=");
  if (t != std::string::npos) l.token = l.response.substr(t + 14, 32);
  return l;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

pid_t process_of(RunningAppliance& app, const std::string& program) {
  for (pid_t pid : descendants(app.process().pid())) {
    char exe[512] = {};
    if (::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1) > 0) {
      const std::string e = exe;
      if (e.size() >= program.size() && e.compare(e.size() - program.size(), program.size(), program) == 0) return pid;
    }
  }
  return -1;
}

// The identities of the front's session store, in login order.
std::vector<std::uint32_t> stored_identities(RunningAppliance& app) {
  std::vector<std::uint32_t> out;
  std::istringstream in(box_file(app, "/var/run/web_sessions"));
  for (std::string hash, user, id, rest; in >> hash >> user >> id && std::getline(in, rest);)
    out.push_back(std::uint32_t(std::stoul(id)));
  return out;
}

bool records_hold(const std::string& records, std::uint32_t identity) {
  for (std::size_t at = 0; at + 108 <= records.size(); at += 108) {
    std::uint32_t id = 0;
    std::memcpy(&id, records.data() + at + 100, sizeof id);
    if (id == identity) return true;
  }
  return false;
}

TEST(WebFront, AdministratorPagesAreRefusedToTheOrdinaryUserBeforeTheyRender) {
  RunningAppliance app;
  START_OR_SKIP(app, 1);
  const int port = app.port();
  const Login admin = login_from("127.0.0.1", port, "admin", "admin");
  const Login user = login_from("127.0.0.1", port, "user", "user");
  ASSERT_NE(admin.cookie, "");
  ASSERT_NE(user.cookie, "");
  const auto added = http_from("127.0.0.1", port, "POST", "/action", admin.cookie,
                               "verb=add-entry&name=Secretary&number=%2B4917099&description=confidential-note&"
                               "form_token=" +
                                   admin.token);
  ASSERT_EQ(status_of(added), 200) << added;
  const std::string listing = "/smsPhone.html?1&[null]&1&5";
  EXPECT_NE(body_of(http_from("127.0.0.1", port, "GET", listing, admin.cookie)).find("Secretary"), std::string::npos);
  const auto refused = http_from("127.0.0.1", port, "GET", listing, user.cookie);
  EXPECT_EQ(status_of(refused), 403);
  EXPECT_NE(body_of(refused).find("id=\"access_error\""), std::string::npos) << refused;
  EXPECT_EQ(refused.find("Secretary"), std::string::npos);
  // The ordinary user's own pages, and the state-changing forms stay
  // posts with the token.
  EXPECT_EQ(status_of(http_from("127.0.0.1", port, "GET", "/smsSend.html?2", user.cookie)), 200);
  EXPECT_EQ(status_of(http_from("127.0.0.1", port, "GET", "/action?verb=clear-outbox", user.cookie)), 403);
  EXPECT_EQ(status_of(http_from("127.0.0.1", port, "POST", "/action", user.cookie, "verb=clear-outbox")), 403);
}

TEST(WebFront, SendmsgSendsAsTheSessionsUserAndSaysWhatCameOfIt) {
  RunningAppliance app;
  START_OR_SKIP(app, 1);
  const int port = app.port();
  // Logins until one identity has its top bit set and one has not: both
  // decimal forms must reach pagewright as the same four bytes.
  std::vector<Login> high, low;
  for (int i = 0; i < 40 && (high.empty() || low.empty()); ++i) {
    Login l = login_from("127.0.0.1", port, "user", "user");
    ASSERT_NE(l.cookie, "");
    const auto ids = stored_identities(app);
    ASSERT_FALSE(ids.empty());
    (ids.back() >= 0x80000000u ? high : low).push_back(l);
  }
  ASSERT_FALSE(high.empty());
  ASSERT_FALSE(low.empty());
  const std::string form = "modem=0&encoding=0&recipients=%2B4917011&text=";
  for (const Login* l : {&high.back(), &low.back()}) {
    const auto sent =
        http_from("127.0.0.1", port, "POST", "/sendmsg", l->cookie, form + "sent+by+the+user&form_token=" + l->token);
    EXPECT_EQ(status_of(sent), 200) << sent;
    EXPECT_NE(body_of(sent).find("The SMS server recorded the send request."), std::string::npos) << sent;
  }
  const Login& u = low.back();
  // Naming another user is refused; so is a post without the token.
  const auto as_admin =
      http_from("127.0.0.1", port, "POST", "/sendmsg", u.cookie,
                "request=0%5E%7C%5E0%5E%7C%5E%2B4917011%5D%7C%5B%5E%7C%5Eforged%5E%7C%5Eadmin%5E%7C%5E"
                "&form_token=" +
                    u.token);
  EXPECT_EQ(status_of(as_admin), 400);
  EXPECT_NE(body_of(as_admin).find("logged-in user only"), std::string::npos) << as_admin;
  EXPECT_EQ(status_of(http_from("127.0.0.1", port, "POST", "/sendmsg", u.cookie, form + "x")), 403);
  // The SMS server refuses a recipient that is no number: the front says so.
  const auto refused = http_from("127.0.0.1", port, "POST", "/sendmsg", u.cookie,
                                 "modem=0&encoding=0&recipients=nonumber&text=x&form_token=" + u.token);
  EXPECT_EQ(status_of(refused), 502) << refused;
  EXPECT_NE(body_of(refused).find("did not record"), std::string::npos) << refused;
  // What was sent is the user's: in the user's outbox, under "user" in the
  // administrator's.
  const std::string outbox = body_of(http_from("127.0.0.1", port, "GET", "/smsSent.html?2&1", u.cookie));
  EXPECT_NE(outbox.find("sent by the user"), std::string::npos) << outbox;
  EXPECT_EQ(outbox.find("forged"), std::string::npos);
  const Login admin = login_from("127.0.0.1", port, "admin", "admin");
  const std::string all = body_of(http_from("127.0.0.1", port, "GET", "/smsSent.html?1&1", admin.cookie));
  EXPECT_EQ(all.find("<td class=celltop>admin</td>"), std::string::npos) << all;
  EXPECT_NE(all.find("<td class=celltop>user</td>"), std::string::npos) << all;
}

TEST(WebFront, LoginGuessesAreSlowedPerNameAndAddressWithoutLockingOthersOut) {
  RunningAppliance app;
  START_OR_SKIP(app, 1);
  const int port = app.port();
  // The attack of the issue: one good login of the attacker's own account,
  // two guesses at the administrator's, over and over, for 3 s.
  int checked = 0, slowed = 0;
  std::string last_refusal;
  const auto start = Clock::now();
  while (seconds_since(start) < 3) {
    login_from("127.0.0.5", port, "user", "user");
    for (int i = 0; i < 2; ++i) {
      const auto r = http_from("127.0.0.5", port, "POST", "/login", "", "username=admin&password=guess");
      if (status_of(r) == 403) ++checked;
      if (status_of(r) == 429) {
        ++slowed;
        last_refusal = r;
      }
    }
  }
  std::printf("[figure] guesses at one name checked in 3 s: %d (%d answered \"try again\")\n", checked, slowed);
  // 3 free failures, then waits of 1 and 2 s.
  EXPECT_LE(checked, 5);
  EXPECT_GT(slowed, 0);
  ASSERT_NE(last_refusal, "");
  const std::string wait = header(last_refusal, "Retry-After");
  EXPECT_NE(body_of(last_refusal).find("Too many attempts, try again in " + wait + " s."), std::string::npos)
      << last_refusal;
  // A login posted from another site is refused before it is counted.
  const auto cross = [&] {
    bench::http::Request r;
    r.method = "POST";
    r.target = "/login";
    r.headers = {{"Host", "127.0.0.1:" + std::to_string(port)}, {"Origin", "http://evil.example"}};
    bench::http::set_body(r, bench::http::form_type, "username=user&password=user");
    return bench::http::exchange(bench::http::loopback(port, "127.0.0.9"), bench::http::wire_text(r));
  }();
  EXPECT_EQ(status_of(cross), 403) << cross;
  EXPECT_EQ(session_cookie(cross), "");
  // Another account from another address is not held up.
  const Login other = login_from("127.0.0.8", port, "user", "user");
  EXPECT_EQ(status_of(other.response), 303) << other.response;
  // The administrator, once the name's wait is over, gets in.
  Login admin;
  bench::Rig::wait_until(
      [&] {
        admin = login_from("127.0.0.6", port, "admin", "admin");
        return status_of(admin.response) == 303;
      },
      35s, 250ms);
  EXPECT_EQ(status_of(admin.response), 303) << admin.response;
  // The client's address reaches the session record and the session file.
  EXPECT_NE(box_file(app, "/var/run/.session_file").find("127.0.0.8"), std::string::npos);
  http_from("127.0.0.8", port, "GET", "/home.html", other.cookie);
  EXPECT_NE(box_file(app, "/var/run/tmp_ses_file").find("RADDR=127.0.0.8\n"), std::string::npos);
  // One audit line per failure in the system log, the address with it.
  std::string log;
  bench::Rig::wait_until(
      [&] {
        log = box_file(app, "/var/log/system.log");
        return log.find("failed login for \"admin\" from 127.0.0.5") != std::string::npos &&
               log.find("login refused for \"admin\" from 127.0.0.5") != std::string::npos;
      },
      10s, 100ms);
  EXPECT_NE(log.find("web-front["), std::string::npos) << log;
  EXPECT_NE(log.find("failed login for \"admin\" from 127.0.0.5"), std::string::npos) << log;
  EXPECT_EQ(log.find("guess"), std::string::npos);  // never the password
}

TEST(WebFront, AFailedLoginStormHoldsNoPage) {
  RunningAppliance app;
  START_OR_SKIP(app, 1);
  const int port = app.port();
  const Login admin = login_from("127.0.0.1", port, "admin", "admin");
  ASSERT_NE(admin.cookie, "");
  std::atomic<bool> storming{true};
  std::atomic<int> failures{0};
  std::vector<std::thread> storm;
  storm.reserve(8);
  for (int t = 0; t < 8; ++t)
    storm.emplace_back([&, t] {
      for (int i = 0; storming; ++i)
        if (status_of(http_from("127.0.1." + std::to_string(t + 1), port, "POST", "/login", "",
                                "username=nobody" + std::to_string(i) + "&password=x")) >= 403)
          ++failures;
    });
  double longest = 0;
  int pages = 0;
  const auto start = Clock::now();
  while (seconds_since(start) < 2.5) {
    const auto t = Clock::now();
    const auto r = http_from("127.0.0.1", port, "GET", "/smsSend.html?1", admin.cookie);
    longest = std::max(longest, seconds_since(t));
    EXPECT_EQ(status_of(r), 200);
    ++pages;
  }
  storming = false;
  for (auto& t : storm) t.join();
  std::printf("[figure] longest page wait during a storm of %d failed logins: %.2f s (%d pages)\n", failures.load(),
              longest, pages);
  EXPECT_GT(failures.load(), 8);
  EXPECT_LT(longest, 5.0);
}

TEST(WebFront, ALoginFloodEndsOnlyThatUsersOldestSessions) {
  RunningAppliance app;
  START_OR_SKIP(app, 1);
  const int port = app.port();
  const Login admin = login_from("127.0.0.1", port, "admin", "admin");
  EXPECT_NE(admin.response.find("; Max-Age=43200\r\n"), std::string::npos) << admin.response;
  std::vector<Login> flood;
  flood.reserve(64);
  for (int i = 0; i < 64; ++i) flood.push_back(login_from("127.0.0.1", port, "user", "user"));
  int kept = 0;
  for (const auto& l : flood) kept += status_of(http_from("127.0.0.1", port, "GET", "/home.html", l.cookie)) == 200;
  const int other = status_of(http_from("127.0.0.1", port, "GET", "/home.html", admin.cookie));
  std::printf("[figure] a flood of 64 logins of one user keeps %d of them; the other user's session answers %d\n", kept,
              other);
  EXPECT_EQ(other, 200);
  EXPECT_EQ(kept, 8);
  EXPECT_EQ(status_of(http_from("127.0.0.1", port, "GET", "/home.html", flood[55].cookie)), 303);
  EXPECT_EQ(status_of(http_from("127.0.0.1", port, "GET", "/home.html", flood[56].cookie)), 200);
  // Logout ends the session on the server: its cookie and its record go.
  const std::uint32_t last = stored_identities(app).back();
  EXPECT_TRUE(records_hold(box_file(app, "/var/run/.session_file"), last));
  const auto out = http_from("127.0.0.1", port, "GET", "/logout", flood.back().cookie);
  EXPECT_EQ(status_of(out), 303) << out;
  EXPECT_EQ(status_of(http_from("127.0.0.1", port, "GET", "/home.html", flood.back().cookie)), 303);
  EXPECT_FALSE(records_hold(box_file(app, "/var/run/.session_file"), last));
  EXPECT_EQ(stored_identities(app).size(), 8u);
}

TEST(WebFront, SessionsEndWhenIdleAndWhenOld) {
  RunningAppliance app;
  START_OR_SKIP(app, 1, std::vector<std::string>{"--session-idle", "3", "--session-lifetime", "6"});
  const int port = app.port();
  const auto start = Clock::now();
  const Login idle = login_from("127.0.0.1", port, "admin", "admin");
  const Login busy = login_from("127.0.0.1", port, "admin", "admin");
  EXPECT_NE(busy.response.find("; Max-Age=6\r\n"), std::string::npos) << busy.response;
  while (seconds_since(start) < 4.5) {
    EXPECT_EQ(status_of(http_from("127.0.0.1", port, "GET", "/home.html", busy.cookie)), 200);
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_EQ(status_of(http_from("127.0.0.1", port, "GET", "/home.html", idle.cookie)), 303);
  std::this_thread::sleep_until(start + 6500ms);
  EXPECT_EQ(status_of(http_from("127.0.0.1", port, "GET", "/home.html", busy.cookie)), 303);
}

TEST(WebFront, TwoUsersPagesAtOnceNeverSeeEachOthersData) {
  RunningAppliance app;
  START_OR_SKIP(app, 1);
  const int port = app.port();
  const Login admin = login_from("127.0.0.1", port, "admin", "admin");
  const Login user = login_from("127.0.0.2", port, "user", "user");
  for (const auto* l : {&admin, &user}) {
    const std::string who = l == &admin ? "admin" : "user";
    const auto r =
        http_from("127.0.0.1", port, "POST", "/sendmsg", l->cookie,
                  "modem=0&encoding=0&recipients=%2B4917011&text=text+of+" + who + "&form_token=" + l->token);
    ASSERT_EQ(status_of(r), 200) << r;
  }
  std::atomic<int> mixed{0}, served{0};
  auto browse = [&](const Login& l, bool is_admin) {
    for (int i = 0; i < 15; ++i) {
      const std::string id = is_admin ? "1" : "2";
      const std::string outbox =
          body_of(http_from(is_admin ? "127.0.0.1" : "127.0.0.2", port, "GET", "/smsSent.html?" + id + "&1", l.cookie));
      const std::string inbox = body_of(
          http_from(is_admin ? "127.0.0.1" : "127.0.0.2", port, "GET", "/smsInbox.html?" + id + "&1&1", l.cookie));
      const bool own = outbox.find(is_admin ? "cleanOutbox('admin')" : "cleanOutbox('user')") != std::string::npos &&
                       (is_admin || outbox.find("text of admin") == std::string::npos) &&
                       inbox.find(is_admin ? "src=\"header.js\"" : "src=\"header_usr.js\"") != std::string::npos &&
                       inbox.find("Inbox") != std::string::npos;
      if (!own) ++mixed;
      ++served;
    }
  };
  std::thread a(browse, std::cref(admin), true), b(browse, std::cref(user), false);
  a.join();
  b.join();
  EXPECT_EQ(served.load(), 30);
  EXPECT_EQ(mixed.load(), 0);
}

// The SQL display service's wait is scaled with the appliance's times: at
// 0.2 it is 4 s, long enough to see another user's page pass it.
TEST(WebFront, ASilentSqlDisplayServiceHoldsOnlyTheListWaitingForIt) {
  RunningAppliance app;
  START_OR_SKIP(app, 1, std::vector<std::string>{"--time-scale", "0.2"});
  const int port = app.port();
  const Login admin = login_from("127.0.0.1", port, "admin", "admin");
  const Login user = login_from("127.0.0.2", port, "user", "user");
  const pid_t server = process_of(app, "/sms-server");
  ASSERT_GT(server, 0);
  ASSERT_EQ(::kill(server, SIGSTOP), 0);
  std::string inbox;
  std::atomic<bool> inbox_done{false};
  double inbox_wait = 0;
  std::thread silent([&] {
    const auto t = Clock::now();
    inbox = http_from("127.0.0.1", port, "GET", "/smsInbox.html?1&1&1", admin.cookie);
    inbox_wait = seconds_since(t);
    inbox_done = true;
  });
  // Once the inbox page waits for the service, the other user's page.
  const std::string client =
      "/proc/" + std::to_string(logger_of(app.process().pid())) + "/root/var/run/INBOXSQL_HTML_CM_TEMP";
  bench::Rig::wait_until([&] { return ::access(client.c_str(), F_OK) == 0; }, 10s, 10ms);
  const auto t = Clock::now();
  const auto home = http_from("127.0.0.2", port, "GET", "/smsSend.html?2", user.cookie);
  const double other_wait = seconds_since(t);
  const bool passed = !inbox_done;
  silent.join();
  ::kill(server, SIGCONT);
  std::printf(
      "[figure] silent SQL display service (4 s wait): the inbox answered in %.2f s, another user's page "
      "in %.2f s\n",
      inbox_wait, other_wait);
  EXPECT_EQ(status_of(inbox), 200) << inbox;
  EXPECT_NE(body_of(inbox).find("System is busy processing Inbox. Please retry after few secs..."), std::string::npos)
      << inbox;
  EXPECT_GT(inbox_wait, 3.5);
  EXPECT_EQ(status_of(home), 200);
  EXPECT_NE(body_of(home).find("header_usr.js"), std::string::npos);
  EXPECT_TRUE(passed) << "the other user's page waited for the inbox";
}

TEST(WebFront, TheForwarderServesWhileSlowClientsHoldConnections) {
  RunningAppliance app;
  START_OR_SKIP(app, 1, std::vector<std::string>{"--client-idle", "3"});
  const int port = app.port();
  // 200 slow clients, each from an address of its own, each a request head
  // without its end. (A client trickling a byte at a time is lighttpd's to
  // cut: it gives up on a head sent in too many pieces.)
  std::vector<int> slow;
  const auto opened = Clock::now();
  for (int i = 0; i < 200; ++i) {
    const int s = connect_from("127.0.3." + std::to_string(i + 1), port);
    ASSERT_GE(s, 0) << i;
    bench::http::send_text(s, "GET /login HTTP/1.1\r\nHost: a\r\n");
    slow.push_back(s);
  }
  int served = 0;
  const auto start = Clock::now();
  for (int i = 0; i < 20; ++i) served += status_of(http_from("127.0.0.1", port, "GET", "/login")) == 200;
  const double took = seconds_since(start);
  // The slow ones are still held: nothing came back to them.
  int held = 0;
  for (int s : slow) {
    char c;
    held += ::recv(s, &c, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
  }
  const double held_for = seconds_since(opened);
  std::printf("[figure] requests served while %d slow connections were held: %d of 20 in %.2f s\n", held, served, took);
  EXPECT_EQ(served, 20);
  // Within the idle bound every one of them is still open.
  if (held_for < 2.8) {
    EXPECT_EQ(held, 200) << held_for;
  }
  for (int s : slow) ::close(s);

  // One client's connections are capped: beyond 16 it is answered 503.
  std::vector<int> mine;
  mine.reserve(16);
  for (int i = 0; i < 16; ++i) mine.push_back(connect_from("127.0.4.1", port));
  std::this_thread::sleep_for(200ms);
  // It sends nothing: the answer comes before any request.
  const auto over = bench::http::exchange(bench::http::loopback(port, "127.0.4.1"), "");
  EXPECT_EQ(status_of(over), 503) << over;
  EXPECT_EQ(status_of(http_from("127.0.4.2", port, "GET", "/login")), 200);
  for (int s : mine) ::close(s);

  // A lying Content-Length: the connection is closed once it has been idle
  // for the bound, not after lighttpd's 60 s.
  const int liar = connect_from("127.0.4.3", port);
  bench::http::Request post;
  post.method = "POST";
  post.target = "/login";
  post.version = "HTTP/1.1";
  post.headers = {{"Host", "a"}, {"Content-Length", "100"}};
  post.body = "username=a";
  bench::http::send_text(liar, bench::http::wire_text(post));
  const auto sent = Clock::now();
  bench::http::read_response(liar);
  const double closed_after = seconds_since(sent);
  ::close(liar);
  std::printf("[figure] a lying Content-Length held its connection %.2f s\n", closed_after);
  EXPECT_LT(closed_after, 10.0);
  EXPECT_GT(closed_after, 2.9);
}

}  // namespace

namespace {

struct Owner {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
};

Owner owner_in_box(RunningAppliance& app, const std::string& path) {
  struct stat st {};
  Owner o;
  if (::stat(("/proc/" + std::to_string(logger_of(app.process().pid())) + "/root" + path).c_str(), &st) == 0)
    o = {st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
  return o;
}

std::string status_line(pid_t pid, const std::string& key) {
  std::istringstream in(read_all("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

TEST(WebFront, TheWebServerAndThePagesRunUnprivileged) {
  RunningAppliance app;
  START_OR_SKIP(app, 1);
  if (app.process().output().find("this box cannot switch users") != std::string::npos)
    GTEST_SKIP() << "the box cannot switch users here (an unprivileged user namespace)";
  const int port = app.port();
  const pid_t web = process_of(app, "/lighttpd");
  ASSERT_GT(web, 0);
  EXPECT_EQ(status_line(web, "Uid"), "\t20100\t20100\t20100\t20100");
  // CAP_KILL (bit 5) alone: pagewright signals the root daemons.
  EXPECT_EQ(status_line(web, "CapEff"), "\t0000000000000020");
  EXPECT_EQ(status_line(web, "CapAmb"), "\t0000000000000020");
  const Login admin = login_from("127.0.0.1", port, "admin", "admin");
  ASSERT_EQ(status_of(http_from("127.0.0.1", port, "GET", "/smsSent.html?1&1", admin.cookie)), 200);
  // What the CGI adapter and pagewright wrote is the web user's.
  for (const char* written : {"/var/run/page_wright_test", "/var/run/.session_file", "/var/run/tmp_ses_file"})
    EXPECT_EQ(owner_in_box(app, written).uid, 20100u) << written;
  // The sockets: 0660, the pages' group for the SQL display service's,
  // root's for the daemons' reports and the load distributor's jobs.
  for (const char* s : {"/var/run/INBOXSQL_HTML_CM", "/var/run/SQL_HTML_CM", "/var/bench/modem-a.ctl"}) {
    const Owner o = owner_in_box(app, s);
    EXPECT_EQ(o.mode, 0660u) << s;
    EXPECT_EQ(o.gid, 20101u) << s;
  }
  for (const char* s : {"/var/run/UNIXSOCKET", "/var/run/LD_JOBS", "/var/run/LD_FIFO"}) {
    const Owner o = owner_in_box(app, s);
    EXPECT_EQ(o.mode, 0660u) << s;
    EXPECT_EQ(o.gid, 0u) << s;
  }
  EXPECT_EQ(owner_in_box(app, "/var/config/web_users").mode, 0640u);
  // pagewright's signal still reaches the root daemon: the statistics page
  // has it rewrite its statistics file (which it writes on SIGUSR1 only).
  const std::string stats =
      "/proc/" + std::to_string(logger_of(app.process().pid())) + "/root/var/run/sms_stats_modem0";
  for (int round = 0; round < 2; ++round) {
    ::unlink(stats.c_str());
    EXPECT_EQ(status_of(http_from("127.0.0.1", port, "GET", "/statsCorvane.html?1&1", admin.cookie)), 200);
    EXPECT_TRUE(bench::Rig::wait_until([&] { return ::access(stats.c_str(), F_OK) == 0; }, 10s, 50ms)) << round;
  }
}

}  // namespace
