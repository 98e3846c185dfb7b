// The trigger, add and edit pages in headless Chromium: no script error
// and no inline handler without its function, for both roles; the forms
// filled in and saved as a user does, the page scripts turning typed text
// into the stored form of its encoding.
#include "running_appliance.h"
#include "webdriver.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace appliance_test;

constexpr const char* chromedriver = "/usr/bin/chromedriver";
constexpr const char* chromium = "/usr/bin/chromium";

constexpr const char* pages[] = {"trigSmsadd.html",    "trigSmsedit.html",    "trigSms.html",
                                 "trigTriggers.html",  "trigTriggersedit.html", "trigPreconfadd.html",
                                 "smsAddno.html",      "smsAddgrp.html",      "smsAdduser.html",
                                 "smsEditno.html",     "accessError.html"};

// The names called by the page's inline handlers and javascript: links
// that are not functions of the page.
constexpr const char* missing_handlers_script = R"(
var skip = {"if":1, "function":1, "return":1, "alert":1, "confirm":1, "String":1, "parseInt":1};
var missing = [];
var els = document.querySelectorAll("*");
for (var i = 0; i < els.length; i++) {
  for (var j = 0; j < els[i].attributes.length; j++) {
    var a = els[i].attributes[j];
    var code = a.name.indexOf("on") == 0 ? a.value : (a.name == "href" && a.value.indexOf("javascript:") == 0 ? a.value.substring(11) : "");
    var re = /(^|[^.\w$])([A-Za-z_$][\w$]*)\s*\(/g, m;
    while ((m = re.exec(code)) !== null)
      if (!skip[m[2]] && typeof window[m[2]] !== "function" && missing.indexOf(m[2]) < 0) missing.push(m[2]);
  }
}
return "ok:" + missing.join(",");)";

int free_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

class TriggerBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(chromedriver, X_OK) != 0 || ::access(chromium, X_OK) != 0)
      GTEST_SKIP() << "Chromium is not installed (Debian packages chromium and chromium-driver)";
    START_OR_SKIP(app_, 1);
    bench::Launch l;
    port_ = free_port();
    l.argv = {chromedriver, "--port=" + std::to_string(port_)};
    l.stdout_path = "/dev/null";
    l.stderr_path = "/dev/null";
    ASSERT_EQ(driver_.start(l), "");
    WebDriver probe(port_);
    ASSERT_TRUE(bench::Rig::wait_until([&] { return probe.ready(); }, 30s, 100ms)) << probe.last();
  }
  void TearDown() override { driver_.stop(); }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(app_.port()); }
  void login(WebDriver& wd, const std::string& user) {
    ASSERT_TRUE(wd.go(base() + "/login")) << wd.last();
    ASSERT_TRUE(wd.type("#username", user));
    ASSERT_TRUE(wd.type("#password", user));
    ASSERT_TRUE(wd.click("#login_button"));
  }
  std::string value(WebDriver& wd, const std::string& js) {
    const auto v = wd.script("return String(" + js + ");");
    return json_string("{\"v\":" + v.value_or("\"\"") + "}", "v").value_or("");
  }
  void every_page(WebDriver& wd, const std::string& role) {
    for (const char* name : pages) {
      ASSERT_TRUE(wd.go(base() + "/" + name + "?1&1")) << name;
      // The ordinary user is sent to the access-denied page; the edit
      // pages go on to their one-word address.
      bench::Rig::wait_until(
          [&] {
            return value(wd, "document.readyState") == "complete" &&
                   (role != "user" || value(wd, "location.pathname") == "/accessError.html");
          },
          5s, 100ms);
      if (role == "user") {
        EXPECT_EQ(value(wd, "location.pathname"), "/accessError.html") << name;
      }
      EXPECT_EQ(wd.errors(), "[]") << role << " " << name;
      EXPECT_EQ(value(wd, "(function(){" + std::string(missing_handlers_script) + "})()"), "ok:") << role << " " << name;
      EXPECT_EQ(value(wd, "document.getElementById('topbar') !== null"), "true") << role << " " << name;
    }
  }
  // Saves the form shown and waits for the answer page; its result text.
  std::string save(WebDriver& wd, const std::string& button = "#save_button") {
    if (!wd.click(button)) return "no " + button;
    std::string result;
    bench::Rig::wait_until(
        [&] {
          result = value(wd, "(document.getElementById('result') || {}).textContent");
          return result != "undefined" && result != "";
        },
        10s, 100ms);
    return result;
  }

  RunningAppliance app_;
  bench::Process driver_;
  int port_ = 0;
};

TEST_F(TriggerBrowser, PagesRunForBothRolesAndTheFormsSaveTheStoredForm) {
  WebDriver wd(port_);
  ASSERT_TRUE(wd.start()) << wd.last();
  login(wd, "admin");
  every_page(wd, "admin");

  // An entry, a group, an authentic user: through the add pages.
  ASSERT_TRUE(wd.go(base() + "/smsAddno.html"));
  ASSERT_TRUE(wd.type("#newname", "Ann"));
  ASSERT_TRUE(wd.type("#newphno", "+491"));
  EXPECT_EQ(save(wd), "OK");
  ASSERT_TRUE(wd.go(base() + "/smsAddgrp.html"));
  ASSERT_TRUE(wd.type("#grpnm", "Night shift"));
  ASSERT_TRUE(wd.type("#members", "+491"));
  EXPECT_EQ(save(wd), "OK");

  // A broadcast trigger in ASCII (the settings preselect Unicode).
  ASSERT_TRUE(wd.go(base() + "/trigSmsadd.html"));
  EXPECT_EQ(value(wd, "document.getElementById('enctypes').value"), "2");
  wd.script("document.getElementById('enctypes').value='0'; handleOnChange(); return 1;");
  ASSERT_TRUE(wd.type("#trigmsg", "JOIN"));
  ASSERT_TRUE(wd.type("#sms", "Welcome to the night shift"));
  EXPECT_EQ(value(wd, "document.getElementById('char_in').value"), "26");
  ASSERT_TRUE(wd.type("#grpadd", "Night shift"));
  ASSERT_TRUE(wd.click("#grpadd_button"));
  EXPECT_EQ(save(wd), "OK");
  std::string list = body_of(http(app_.port(), "GET", "/trigSms.html?1&1", app_.login("admin", "admin")));
  EXPECT_NE(list.find("name=\"trig1\"> JOIN </textarea>"), std::string::npos) << list;

  // Edited: Unicode, typed characters; the page stores four hex digits each.
  ASSERT_TRUE(wd.go(base() + "/trigSmsedit.html?1&1"));
  bench::Rig::wait_until([&] { return value(wd, "location.search") == "?1"; }, 5s, 100ms);
  EXPECT_EQ(value(wd, "document.getElementById('indexno').value"), "1");
  wd.script("var s=document.getElementById('enctypes'); s.value='2'; handleOnChange(); return 1;");
  wd.script("document.getElementById('unitype').value='2'; handleOnChange(); return 1;");
  EXPECT_EQ(value(wd, "document.getElementById('trigmsg').value"), "4a;4f;49;4e");
  wd.script("document.getElementById('unitype').value='6'; handleOnChange(); return 1;");
  EXPECT_EQ(value(wd, "document.getElementById('trigmsg').value"), "JOIN");
  EXPECT_EQ(save(wd), "OK");
  list = body_of(http(app_.port(), "GET", "/trigSms.html?1&1", app_.login("admin", "admin")));
  EXPECT_NE(list.find("&#x004A;&#x004F;&#x0049;&#x004E;"), std::string::npos) << list;
  EXPECT_NE(list.find("Unicode Any"), std::string::npos);

  // An action trigger's message and authentication.
  ASSERT_TRUE(wd.go(base() + "/trigTriggersedit.html?1&3"));
  bench::Rig::wait_until([&] { return value(wd, "location.search") == "?3"; }, 5s, 100ms);
  wd.script("document.getElementById('sms').value='NEWSMS'; document.getElementById('authenticate').checked=false; return 1;");
  EXPECT_EQ(save(wd), "OK");
  list = body_of(http(app_.port(), "GET", "/trigTriggers.html?1", app_.login("admin", "admin")));
  EXPECT_NE(list.find(">NEWSMS</textarea>"), std::string::npos) << list;
  EXPECT_NE(list.find("id=auth3>Disabled</td>"), std::string::npos);

  // The entry's edit page, reached as the address book links it.
  ASSERT_TRUE(wd.go(base() + "/smsPhone.html?1&[null]&1&5"));
  ASSERT_TRUE(wd.go(base() + "/smsEditno.html?1&1"));
  bench::Rig::wait_until([&] { return value(wd, "location.search") == "?1"; }, 5s, 100ms);
  EXPECT_EQ(value(wd, "document.getElementById('old_number').value"), "+491");
  wd.script("document.getElementById('newname').value='Ann B'; return 1;");
  EXPECT_EQ(save(wd), "OK");

  // A trigger deleted from the list, once confirmed.
  ASSERT_TRUE(wd.go(base() + "/trigSms.html?1&1"));
  wd.script("window.confirm = function () { return true; }; return 1;");
  EXPECT_EQ(save(wd, "input[name=del]"), "OK");
  list = body_of(http(app_.port(), "GET", "/trigSms.html?1&1", app_.login("admin", "admin")));
  EXPECT_EQ(list.find("trig1"), std::string::npos);

  ASSERT_TRUE(wd.go(base() + "/logout"));
  login(wd, "user");
  every_page(wd, "user");
}

}  // namespace
