// The trigger, add and edit pages in headless Chromium: no script error
// and no inline handler without its function, for both roles; the forms
// filled in and saved as a user does, the page scripts turning typed text
// into the stored form of its encoding.
#include "browser_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace appliance_test;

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


class TriggerBrowser : public BrowserTest {
 protected:
  std::string value(WebDriver& wd, const std::string& js) { return value_of(wd, js); }
  void every_page(WebDriver& wd, const std::string& role) {
    for (const char* name : pages) {
      ASSERT_TRUE(wd.go(base() + "/" + name + "?1&1")) << name;
      // The ordinary user gets the access-denied page in the administrator's
      // page's place; the edit pages go on to their one-word address.
      const std::string refused = "document.getElementById('access_error') !== null";
      bench::Rig::wait_until(
          [&] {
            return value_of(wd, "document.readyState") == "complete" && (role != "user" || value_of(wd, refused) == "true");
          },
          5s, 100ms);
      if (role == "user") {
        EXPECT_EQ(value_of(wd, refused), "true") << name;
      }
      EXPECT_EQ(wd.errors(), "[]") << role << " " << name;
      EXPECT_EQ(value_of(wd, "(function(){" + std::string(missing_handlers_script) + "})()"), "ok:") << role << " " << name;
      EXPECT_EQ(value_of(wd, "document.getElementById('topbar') !== null"), "true") << role << " " << name;
    }
  }
  // Saves the form shown and waits for the answer page; its result text.
  std::string save(WebDriver& wd, const std::string& button = "#save_button") {
    if (!wd.click(button)) return "no " + button;
    std::string result;
    bench::Rig::wait_until(
        [&] {
          result = value_of(wd, "(document.getElementById('result') || {}).textContent");
          return result != "undefined" && result != "";
        },
        10s, 100ms);
    return result;
  }
};

TEST_F(TriggerBrowser, PagesRunForBothRolesAndTheFormsSaveTheStoredForm) {
  WebDriver wd(driver_port_);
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
  EXPECT_EQ(value_of(wd, "document.getElementById('enctypes').value"), "2");
  wd.script("document.getElementById('enctypes').value='0'; handleOnChange(); return 1;");
  ASSERT_TRUE(wd.type("#trigmsg", "JOIN"));
  ASSERT_TRUE(wd.type("#sms", "Welcome to the night shift"));
  EXPECT_EQ(value_of(wd, "document.getElementById('char_in').value"), "26");
  ASSERT_TRUE(wd.type("#grpadd", "Night shift"));
  ASSERT_TRUE(wd.click("#grpadd_button"));
  EXPECT_EQ(save(wd), "OK");
  std::string list = body_of(http(app_.port(), "GET", "/trigSms.html?1&1", app_.login("admin", "admin")));
  EXPECT_NE(list.find("name=\"trig1\"> JOIN </textarea>"), std::string::npos) << list;

  // Edited: Unicode, typed characters; the page stores four hex digits each.
  ASSERT_TRUE(wd.go(base() + "/trigSmsedit.html?1&1"));
  bench::Rig::wait_until([&] { return value_of(wd, "location.search") == "?1"; }, 5s, 100ms);
  EXPECT_EQ(value_of(wd, "document.getElementById('indexno').value"), "1");
  wd.script("var s=document.getElementById('enctypes'); s.value='2'; handleOnChange(); return 1;");
  wd.script("document.getElementById('unitype').value='2'; handleOnChange(); return 1;");
  EXPECT_EQ(value_of(wd, "document.getElementById('trigmsg').value"), "4a;4f;49;4e");
  wd.script("document.getElementById('unitype').value='6'; handleOnChange(); return 1;");
  EXPECT_EQ(value_of(wd, "document.getElementById('trigmsg').value"), "JOIN");
  EXPECT_EQ(save(wd), "OK");
  list = body_of(http(app_.port(), "GET", "/trigSms.html?1&1", app_.login("admin", "admin")));
  EXPECT_NE(list.find("&#x004A;&#x004F;&#x0049;&#x004E;"), std::string::npos) << list;
  EXPECT_NE(list.find("Unicode Any"), std::string::npos);

  // An action trigger's message and authentication.
  ASSERT_TRUE(wd.go(base() + "/trigTriggersedit.html?1&3"));
  bench::Rig::wait_until([&] { return value_of(wd, "location.search") == "?3"; }, 5s, 100ms);
  wd.script("document.getElementById('sms').value='NEWSMS'; document.getElementById('authenticate').checked=false; return 1;");
  EXPECT_EQ(save(wd), "OK");
  list = body_of(http(app_.port(), "GET", "/trigTriggers.html?1", app_.login("admin", "admin")));
  EXPECT_NE(list.find(">NEWSMS</textarea>"), std::string::npos) << list;
  EXPECT_NE(list.find("id=auth3>Disabled</td>"), std::string::npos);

  // The entry's edit page, reached as the address book links it.
  ASSERT_TRUE(wd.go(base() + "/smsPhone.html?1&[null]&1&5"));
  ASSERT_TRUE(wd.go(base() + "/smsEditno.html?1&1"));
  bench::Rig::wait_until([&] { return value_of(wd, "location.search") == "?1"; }, 5s, 100ms);
  EXPECT_EQ(value_of(wd, "document.getElementById('old_number').value"), "+491");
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
