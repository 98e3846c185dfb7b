// The appliance program as a newcomer runs it: brought up, used over HTTP
// through the host's port, stopped with SIGTERM.
#include "running_appliance.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace appliance_test;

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

  // Every template renders through pagewright for the administrator; the
  // ordinary user gets his menus' pages, and the access error page with
  // status 403 for every other.
  const std::set<std::string> ordinary = {"home.html",        "smsSend.html", "smsInbox.html",
                                          "smsInboxAll.html", "smsSent.html", "accessError.html"};
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(GW_SOURCE_DIR) + "/bench/appliance/templates")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".html") continue;
    for (const std::string* who : {&admin, &user}) {
      const auto r = http(port, "GET", "/" + name + "?1&1", *who);
      const bool refused = who == &user && !ordinary.count(name);
      EXPECT_EQ(status_of(r), refused ? 403 : 200) << name;
      EXPECT_NE(body_of(r).find("</html>"), std::string::npos) << name;
      EXPECT_EQ(body_of(r).find("Unable to open"), std::string::npos) << name;
      EXPECT_EQ(body_of(r).find("id=\"access_error\"") != std::string::npos, refused || name == "accessError.html")
          << name;
    }
  }

  // The home page's signal line comes from the signal file the SMS server
  // keeps from the daemon's statistics, not from the page's fallback.
  std::string home_page;
  bench::Rig::wait_until(
      [&] {
        home_page = body_of(http(port, "GET", "/home.html?1", admin));
        return home_page.find("<div id=\"signal\">") != std::string::npos &&
               home_page.find("SIG3") == std::string::npos;
      },
      30s, 300ms);
  EXPECT_EQ(home_page.find("SIG3"), std::string::npos) << home_page;
  EXPECT_NE(body_of(http(port, "GET", "/smsUsers.html?1&1", admin)).find("operator"), std::string::npos);

  // Assets as they are; nothing outside the template folder; bad queries.
  EXPECT_EQ(header(http(port, "GET", "/links/sms.js", admin), "Content-Type"), "text/javascript; charset=utf-8");
  for (const char* bad : {"/../appliance/settings/config/version", "/web_users", "/.hidden.js", "/a/b/c.js"})
    EXPECT_EQ(status_of(http(port, "GET", bad, admin)), 404) << bad;
  const auto malformed = http(port, "GET", "/home.html?1&%zz", admin);
  EXPECT_EQ(status_of(malformed), 400);
  EXPECT_NE(body_of(malformed).find("bad escape"), std::string::npos);
  const auto no_user_id = http(port, "GET", "/smsSent.html?admin&1", admin);
  EXPECT_EQ(status_of(no_user_id), 400);
  EXPECT_NE(body_of(no_user_id).find("user id"), std::string::npos);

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
        inbox = body_of(http(port, "GET", "/smsInbox.html?1&1&1", admin));
        return inbox.find("+4930") != std::string::npos;
      },
      20s, 200ms);
  EXPECT_NE(inbox.find("&lt;i&gt;hi&lt;/i&gt;"), std::string::npos) << inbox;
  EXPECT_EQ(inbox.find("<i>hi"), std::string::npos);

  // The phone command from the host, into the same box.
  const auto& out = app.process().output();
  const auto at = out.find("/bench/appliance/appliance-phone ");
  ASSERT_NE(at, std::string::npos) << out;
  const auto dir_start = at + std::string("/bench/appliance/appliance-phone ").size();
  const std::string dir = out.substr(dir_start, out.find(' ', dir_start) - dir_start);
  const std::string phone = std::string(GW_BINARY_DIR) + "/bench/appliance/appliance-phone";
  bench::Process send;
  ASSERT_EQ(send.start({{phone, dir, "send", "1", "+4940", "from the host"}, {}, {}, "", ""}), "");
  EXPECT_EQ(send.wait(10s), 0);
  bench::Rig::wait_until(
      [&] {
        return body_of(http(port, "GET", "/smsInbox.html?1&1&1", admin)).find("from the host") != std::string::npos;
      },
      20s, 200ms);
  EXPECT_NE(body_of(http(port, "GET", "/smsInbox.html?1&1&1", admin)).find("from the host"), std::string::npos);
  // The statistics page counts it from the inbox count the SMS server keeps.
  const std::string inbox_row = "Messages in Inbox </td><td align=\"center\" width=20%>&nbsp;&nbsp;&nbsp;";
  const std::string stats = body_of(http(port, "GET", "/statsCorvane.html?1&1", admin));
  const auto row = stats.find(inbox_row);
  ASSERT_NE(row, std::string::npos) << stats;
  EXPECT_NE(stats.substr(row + inbox_row.size(), 1), "0") << stats.substr(row, 200);
  bench::Process listing;
  ASSERT_EQ(listing.start({{phone, dir, "sent"}, {}, {}, "", ""}), "");
  EXPECT_EQ(listing.wait(10s), 0);
  EXPECT_NE(listing.output().find("modem 1:"), std::string::npos) << listing.output();

  // The inbox and outbox pages delete the reply files the SMS server wrote
  // for them in /var/run (through the logger's view of the box's root).
  EXPECT_EQ(status_of(http(port, "GET", "/smsSent.html?1&1", admin)), 200);
  const std::string box_run = "/proc/" + std::to_string(logger_of(app.process().pid())) + "/root/var/run";
  std::vector<std::string> replies_left;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(box_run, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("inbox_reply_", 0) == 0 || name.rfind("outbox_reply_", 0) == 0) replies_left.push_back(name);
  }
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_TRUE(replies_left.empty()) << replies_left.size() << " reply files left, the first " << replies_left[0];

  // The appliance's supervisor starts a killed daemon again.
  auto daemons = [&] {
    std::set<pid_t> found;
    for (pid_t pid : descendants(app.process().pid()))
      if (read_all("/proc/" + std::to_string(pid) + "/comm") == "mdmrelay\n") found.insert(pid);
    return found;
  };
  const auto before = daemons();
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(::kill(*before.begin(), SIGKILL), 0);
  std::set<pid_t> after;
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] {
        after = daemons();
        return after.size() == 1 && *after.begin() != *before.begin();
      },
      20s, 50ms))
      << "the killed daemon was not started again";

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
  l.argv = {std::string(GW_BINARY_DIR) + "/bench/appliance/appliance",
            "--build",
            GW_BINARY_DIR,
            "--modems",
            "1",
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
  EXPECT_NE(out.find("0 unfinished, queued 0 low, 0 normal, 0 high; 0 distributed to other gateways, 2 dispatched"),
            std::string::npos)
      << out;
}

TEST(Appliance, AnOptionValueItDoesNotTakeIsNamedInOneLine) {
  struct Case {
    const char* option;
    const char* value;
    const char* line;
  };
  for (const Case c :
       {Case{"--exchange", "fast", "appliance: --exchange fast is not taken: the exchange is timed or complete\n"},
        Case{"--modems", "3",
             "appliance: --modems 3 is not taken: the modems are 1, 4 or 8 (the models "
             "GW1-MDM, GW4-MDM, GW8-MDM)\n"},
        Case{"--port", "99999",
             "appliance: --port 99999 is not taken: the port is 1 to 65535, or 0 for a "
             "free one\n"}}) {
    bench::Process p;
    bench::Launch l;
    l.argv = {std::string(GW_BINARY_DIR) + "/bench/appliance/appliance", "--build", GW_BINARY_DIR, c.option, c.value};
    const std::string err =
        (std::filesystem::temp_directory_path() / ("appliance-refusal-" + std::to_string(::getpid()) + c.option))
            .string();
    std::filesystem::remove(err);
    l.stderr_path = err;
    ASSERT_EQ(p.start(l), "");
    EXPECT_EQ(p.wait(10s), 2) << c.option;
    std::ifstream in(err);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.line);
  }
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
  // Without --exchange the appliance's settings hold the timed exchange.
  EXPECT_EQ(box_file(a, "/var/config/mdmrelay.conf"), "exchange=timed\n");
  EXPECT_NE(a.process().output().find("timed exchange"), std::string::npos);
  // A session of one appliance means nothing to the other.
  EXPECT_EQ(status_of(http(b.port(), "GET", "/", ca)), 303);
  EXPECT_EQ(a.process().stop(30s), 0);
  EXPECT_EQ(status_of(http(b.port(), "GET", "/", cb)), 200);
  EXPECT_EQ(b.process().stop(30s), 0);
}

}  // namespace
