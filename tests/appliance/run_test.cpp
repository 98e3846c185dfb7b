// The appliance program as a newcomer runs it: brought up, used over HTTP
// through the host's port, stopped with SIGTERM.
#include "bench/appliance-setup/bench_process.h"
#include "bench/appliance-setup/bench_rig.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <map>
#include <set>
#include <strings.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr const char* last_banner_line = "  ordinary user: user / user";

std::string missing_tool() {
  for (const char* tool : {"/usr/sbin/lighttpd", "/usr/sbin/rsyslogd"})
    if (::access(tool, X_OK) != 0) return tool;
  return "";
}

// One HTTP/1.0 exchange with 127.0.0.1:port; the whole response.
std::string http(int port, const std::string& method, const std::string& target, const std::string& cookie = "",
                 const std::string& body = "") {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return "";
  timeval tv{15, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string response;
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    std::string req = method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (!cookie.empty()) req += "Cookie: " + cookie + "\r\n";
    if (method == "POST")
      req += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\n";
    req += "\r\n" + body;
    if (::send(s, req.data(), req.size(), MSG_NOSIGNAL) == ssize_t(req.size())) {
      char buf[8192];
      for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) response.append(buf, std::size_t(n));
    }
  }
  ::close(s);
  return response;
}

int status_of(const std::string& response) {
  return response.size() > 12 ? std::atoi(response.c_str() + 9) : 0;
}

std::string header(const std::string& response, const std::string& name) {
  std::istringstream in(response.substr(0, response.find("\r\n\r\n")));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > name.size() + 1 && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
        line[name.size()] == ':')
      return line.substr(name.size() + 2);
  }
  return "";
}

std::string body_of(const std::string& response) {
  const auto p = response.find("\r\n\r\n");
  return p == std::string::npos ? "" : response.substr(p + 4);
}

// The cookie pair ("gw_session=...") set by a login response.
std::string session_cookie(const std::string& response) {
  std::istringstream in(response);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Set-Cookie: gw_session=", 0) == 0) return line.substr(12, line.find(';') - 12);
  return "";
}

// Every process below pid (children, grandchildren, ...), from /proc.
std::set<pid_t> descendants(pid_t root) {
  std::map<pid_t, pid_t> parent;
  if (DIR* d = ::opendir("/proc")) {
    while (dirent* e = ::readdir(d)) {
      const pid_t pid = std::atoi(e->d_name);
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
      std::string all((std::istreambuf_iterator<char>(stat)), {});
      const auto close = all.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream f(all.substr(close + 2));
      std::string state;
      pid_t ppid = 0;
      f >> state >> ppid;
      parent[pid] = ppid;
    }
    ::closedir(d);
  }
  std::set<pid_t> out;
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, ppid] : parent)
      if ((ppid == root || out.count(ppid)) && !out.count(pid)) grew = out.insert(pid).second;
  }
  return out;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The box's system logger, found among the appliance's processes.
pid_t logger_of(pid_t appliance) {
  for (pid_t pid : descendants(appliance)) {
    char exe[256] = {};
    if (::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1) > 0 &&
        std::string(exe) == "/usr/sbin/rsyslogd")
      return pid;
  }
  return -1;
}

bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }

class RunningAppliance {
 public:
  // "" when up; else why not (a line starting "skip: " when the machine
  // cannot run it).
  std::string start(int modems) {
    if (const std::string tool = missing_tool(); !tool.empty()) return "skip: " + tool + " is not installed";
    bench::Launch l;
    l.argv = {std::string(GW_BINARY_DIR) + "/bench/appliance/appliance", "--build", GW_BINARY_DIR, "--modems",
              std::to_string(modems)};
    l.stderr_path = "/dev/stderr";
    if (auto e = p_.start(l); !e.empty()) return e;
    if (!p_.wait_for_line(last_banner_line, 90s)) {
      if (p_.output().find("appliance box unavailable") != std::string::npos)
        return "skip: the appliance box is unavailable here";
      return "the appliance did not come up:\n" + p_.output();
    }
    const auto at = p_.output().find("Open http://127.0.0.1:");
    if (at == std::string::npos) return "no address printed";
    port_ = std::atoi(p_.output().c_str() + at + 22);
    return port_ > 0 ? "" : "no port printed";
  }
  int port() const { return port_; }
  bench::Process& process() { return p_; }
  std::string login(const std::string& user, const std::string& password) {
    return session_cookie(http(port_, "POST", "/login", "", "username=" + user + "&password=" + password));
  }

 private:
  bench::Process p_;
  int port_ = 0;
};

// A file of the appliance's box, seen through its system logger.
std::string box_file(RunningAppliance& app, const std::string& path) {
  return read_all("/proc/" + std::to_string(logger_of(app.process().pid())) + "/root" + path);
}

#define START_OR_SKIP(app, modems)                                          \
  do {                                                                      \
    const std::string why = (app).start(modems);                            \
    if (why.rfind("skip: ", 0) == 0) GTEST_SKIP() << why.substr(6);         \
    ASSERT_EQ(why, "");                                                     \
  } while (0)

TEST(Appliance, LoginPagesLogsAndACleanStop) {
  RunningAppliance app;
  START_OR_SKIP(app, 1);
  const int port = app.port();

  // Not logged in: every page leads to the login.
  const auto anonymous = http(port, "GET", "/home.html");
  EXPECT_EQ(status_of(anonymous), 303);
  EXPECT_EQ(header(anonymous, "Location"), "/login");
  const auto form = http(port, "GET", "/login");
  EXPECT_EQ(status_of(form), 200);
  EXPECT_NE(body_of(form).find("name=\"password\""), std::string::npos);
  EXPECT_EQ(header(form, "X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(header(form, "Content-Security-Policy"), "frame-ancestors 'self'");
  EXPECT_EQ(header(form, "Content-Type"), "text/html; charset=utf-8");

  // A wrong password and an unknown user get the same answer.
  const auto wrong = http(port, "POST", "/login", "", "username=admin&password=nope");
  const auto unknown = http(port, "POST", "/login", "", "username=nobody&password=nope");
  EXPECT_EQ(status_of(wrong), 403);
  EXPECT_EQ(body_of(wrong), body_of(unknown));
  EXPECT_EQ(session_cookie(wrong), "");

  const auto ok = http(port, "POST", "/login", "", "username=admin&password=admin");
  EXPECT_EQ(status_of(ok), 303);
  EXPECT_NE(ok.find("; Path=/; HttpOnly; SameSite=Strict"), std::string::npos);
  const std::string admin = session_cookie(ok);
  ASSERT_EQ(admin.size(), std::string("gw_session=").size() + 32);

  // The home page through pagewright, with the administrator's header.
  const auto home = http(port, "GET", "/", admin);
  EXPECT_EQ(status_of(home), 200);
  EXPECT_NE(body_of(home).find("src=\"header.js\""), std::string::npos);
  EXPECT_EQ(header(home, "Content-Type"), "text/html; charset=iso-8859-1");
  const std::string user = app.login("user", "user");
  ASSERT_NE(user, "");
  EXPECT_NE(body_of(http(port, "GET", "/home.html", user)).find("src=\"header_usr.js\""), std::string::npos);

  // Every template renders through pagewright for both roles.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(GW_SOURCE_DIR) + "/bench/templates")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".html") continue;
    for (const std::string* who : {&admin, &user}) {
      const auto r = http(port, "GET", "/" + name + "?1&1", *who);
      EXPECT_EQ(status_of(r), 200) << name;
      EXPECT_NE(body_of(r).find("</html>"), std::string::npos) << name;
      EXPECT_EQ(body_of(r).find("Unable to open"), std::string::npos) << name;
    }
  }

  // Assets as they are; nothing outside the template folder; bad queries.
  EXPECT_EQ(header(http(port, "GET", "/links/sms.js", admin), "Content-Type"), "text/javascript; charset=utf-8");
  for (const char* bad : {"/../appliance/settings/config/version", "/web_users", "/.hidden.js", "/a/b/c.js"})
    EXPECT_EQ(status_of(http(port, "GET", bad, admin)), 404) << bad;
  const auto malformed = http(port, "GET", "/home.html?1&%zz", admin);
  EXPECT_EQ(status_of(malformed), 400);
  EXPECT_NE(body_of(malformed).find("bad escape"), std::string::npos);

  // The system logger sorts the daemon's lines into the per-modem logs
  // (read through the logger's own view of the box's /var).
  const pid_t logger = logger_of(app.process().pid());
  ASSERT_GT(logger, 0);
  const std::string logs = "/proc/" + std::to_string(logger) + "/root/var/log/";
  auto read = read_all;
  std::string live;
  bench::Rig::wait_until(
      [&] {
        live = read(logs + "modem0_live.log");
        return live.find("livelog: [RECV]") != std::string::npos;
      },
      30s, 100ms);
  EXPECT_NE(live.find(" modem: livelog: [SEND] : AT"), std::string::npos) << live;
  EXPECT_EQ(live.find("sentlog"), std::string::npos) << live;
  bench::Rig::wait_until([&] { return !read(logs + "modem0_sent.log").empty(); }, 30s, 100ms);
  const std::string sent = read(logs + "modem0_sent.log");
  EXPECT_NE(sent.find(" modem: sentlog: "), std::string::npos) << sent;
  EXPECT_EQ(sent.find("livelog"), std::string::npos) << sent;
  EXPECT_EQ(read(logs + "system.log").find("livelog"), std::string::npos);

  // The simulated phones: the administrator's only; an SMS in reaches the
  // inbox page, its markup escaped.
  EXPECT_EQ(status_of(http(port, "GET", "/phones", user)), 403);
  const auto phones = http(port, "GET", "/phones", admin);
  EXPECT_NE(body_of(phones).find("<h2>Modem 1 has sent</h2>"), std::string::npos) << phones;
  const auto t = ok.find("gw_form_token=");
  ASSERT_NE(t, std::string::npos);
  const std::string token = ok.substr(t + 14, 32);
  EXPECT_EQ(status_of(http(port, "POST", "/phones", admin, "modem=1&sender=%2B4930&text=%3Ci%3Ehi%3C%2Fi%3E")), 403);
  const auto delivered =
      http(port, "POST", "/phones", admin, "modem=1&sender=%2B4930&text=%3Ci%3Ehi%3C%2Fi%3E&form_token=" + token);
  EXPECT_NE(body_of(delivered).find("Modem 1 received the SMS from +4930."), std::string::npos) << delivered;
  std::string inbox;
  bench::Rig::wait_until(
      [&] {
        inbox = body_of(http(port, "GET", "/smsInbox.html?1&1", admin));
        return inbox.find("+4930") != std::string::npos;
      },
      20s, 200ms);
  EXPECT_NE(inbox.find("&lt;i&gt;hi&lt;/i&gt;"), std::string::npos) << inbox;
  EXPECT_EQ(inbox.find("<i>hi"), std::string::npos);

  // SIGTERM stops every process the appliance started.
  const auto started = descendants(app.process().pid());
  EXPECT_GE(started.size(), 7u);  // box, rsyslog, stand-ins, modem, lighttpd, mdmrelay
  EXPECT_EQ(app.process().stop(30s), 0);
  for (pid_t pid : started) EXPECT_FALSE(alive(pid)) << pid;
}

TEST(Appliance, TheWalkthroughSeesEveryStep) {
  if (const std::string tool = missing_tool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  bench::Process p;
  bench::Launch l;
  l.argv = {std::string(GW_BINARY_DIR) + "/bench/appliance/appliance", "--build", GW_BINARY_DIR, "--modems", "1",
            "--walkthrough"};
  l.stderr_path = "/dev/stderr";
  ASSERT_EQ(p.start(l), "");
  p.wait_for_line("== the appliance has stopped", 90s);
  const int status = p.wait(10s);
  if (p.output().find("appliance box unavailable") != std::string::npos) GTEST_SKIP() << "no appliance box here";
  EXPECT_EQ(status, 0) << p.output();
  const std::string& out = p.output();
  EXPECT_NE(out.find("(every step was seen)"), std::string::npos) << out;
  EXPECT_NE(out.find("to +4917011         sent      \"Meeting moved to 10:30, room 4.\""), std::string::npos) << out;
  EXPECT_NE(out.find("to +4917099         sent      \"Your code is 4711\""), std::string::npos) << out;
  // The phone's markup reaches the inbox page escaped, the receive log as it came.
  EXPECT_NE(out.find("from +4915255501: On my way! &lt;b&gt;see you&lt;/b&gt;"), std::string::npos) << out;
  EXPECT_NE(out.find("recvlog: [RECV FROM] : +4915255501 : [MSG] : On my way! <b>see you</b>"), std::string::npos);
  EXPECT_NE(out.find("Msg_Modem:0:1:1"), std::string::npos) << out;
}

TEST(Appliance, TwoRunSideBySide) {
  RunningAppliance a, b;
  START_OR_SKIP(a, 1);
  START_OR_SKIP(b, 4);
  ASSERT_NE(a.port(), b.port());
  const std::string ca = a.login("admin", "admin"), cb = b.login("admin", "admin");
  ASSERT_NE(ca, "");
  ASSERT_NE(cb, "");
  EXPECT_EQ(status_of(http(a.port(), "GET", "/", ca)), 200);
  EXPECT_EQ(status_of(http(b.port(), "GET", "/", cb)), 200);
  // Each has its own /var: its model, its modems.
  EXPECT_EQ(box_file(a, "/var/run/model-no").rfind("GW1-MDM", 0), 0u);
  EXPECT_EQ(box_file(b, "/var/run/model-no").rfind("GW4-MDM", 0), 0u);
  // A session of one appliance means nothing to the other.
  EXPECT_EQ(status_of(http(b.port(), "GET", "/", ca)), 303);
  EXPECT_EQ(a.process().stop(30s), 0);
  EXPECT_EQ(status_of(http(b.port(), "GET", "/", cb)), 200);
  EXPECT_EQ(b.process().stop(30s), 0);
}

}  // namespace
