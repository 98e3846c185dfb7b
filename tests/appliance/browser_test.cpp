// Headless Chromium (Debian's, through chromedriver) drives the running
// appliance: every page for both roles without a script error, with every
// function its handlers and javascript: links call defined, no element
// looked up in vain while it loads, and no raw markup of a hostile entry;
// with data in, each page has the elements and functions its generated
// markup and scripts rely on; the scripts work (the pagination's Go, a
// delete, the encoding's counter, the pop-up and group links); an SMS sent
// from the Send SMS page reaches the simulated modem; an SMS a phone sends
// in appears in the inbox as text. A screenshot of every page is saved
// under the build folder (screenshots/).
#include "browser_fixture.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;
using namespace appliance_test;

// The functions named in the page's inline handlers (on...) and
// "javascript:" links that the page does not define. String literals are
// left out first; member calls (window.open, self.close) are not looked at;
// built-ins (alert, confirm) are defined.
constexpr const char* undefined_functions_script = R"(
var keywords = {'if':1,'for':1,'while':1,'return':1,'function':1,'typeof':1,'new':1,'switch':1,'catch':1,'void':1};
var seen = {}, missing = [];
function scan(code) {
  code = code.replace(/'(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*"/g, "''");
  var re = /(^|[^.\w$])([A-Za-z_$][\w$]*)\s*\(/g, m;
  while ((m = re.exec(code))) {
    var name = m[2];
    if (keywords[name] || seen[name]) continue;
    seen[name] = 1;
    if (typeof window[name] !== 'function') missing.push(name);
  }
}
document.querySelectorAll('*').forEach(function (e) {
  for (var i = 0; i < e.attributes.length; i++) {
    var a = e.attributes[i];
    if (/^on/i.test(a.name)) scan(a.value);
    else if (a.name === 'href' && /^\s*javascript:/i.test(a.value)) scan(a.value.replace(/^\s*javascript:/i, ''));
  }
});
return JSON.stringify(missing);
)";

// What a page must hold once its data is there: elements (by id, or by
// name for the forms the generators name only) and page-script functions.
struct PageNeeds {
  const char* page;
  const char* query;
  std::vector<const char*> elements;
  std::vector<const char*> functions;
};

const std::vector<PageNeeds>& page_needs() {
  static const std::vector<PageNeeds> needs = {
      // clang-format off
      {"smsPhone.html",
       "[null]&1&5",
       {"list1", "rd1", "usrnm1", "phno1", "selall", "no_elements", "start_cnt", "searchtxt", "sortopt", "pg_no",
        "max_pg_no", "user_id", "fileName", "frm2"},
       {"viewdesc", "replace_space", "delelem", "check", "searchval", "submitTheForm", "changesort", "submitpg"}},
      {"viewPhoneBook.html",
       "[null]&1",
       {"strtcount", "groupname", "list1", "usrnm1", "phno1", "selall", "no_elements", "searchtxt", "pg_no"},
       {"post_value", "check", "searchval", "submitpg"}},
      {"viewPhone.html",
       "[null]&1",
       {"strtcount", "list1", "usrnm1", "phno1", "selall", "no_elements"},
       {"post_value", "check", "searchval", "submitpg"}},
      {"viewPhAuthusrs.html",
       "[null]&1",
       {"strtcount", "list1", "usrnm1", "phno1", "selall", "no_elements"},
       {"post_value", "check", "searchval", "submitpg"}},
      {"viewDescription.html", "1", {"newdescrp"}, {}},
      {"smsPhoneList.html", "1", {"list1", "list10"}, {}},
      {"smsUsers.html", "1", {"list1", "list2"}, {"delelem"}},
      {"smsGroups.html", "0&1", {"rd1", "list1", "rd2", "list2", "no_elements"}, {"editgrp", "delfrm", "check"}},
      {"smsEditgrp.html",
       "Team&1",
       {"groupname", "frm1", "frm2", "grpnm", "user_id", "userid", "fileName", "commandVal1", "commandVal", "list0",
        "usrnm0", "phno0", "list1", "no_elements", "selall"},
       {"editgrpname", "add_members", "delelem", "check", "editgrp"}},
      {"viewGrp.html", "0&1", {"list1", "list2", "no_elements", "no_pgelements", "selall"}, {"post_value", "check"}},
      {"trigPreconfsms.html", "1", {"rd1", "list1", "rd2", "list2"}, {"delelem"}},
      {"trigPreconfedit.html",
       "1",
       {"indexno", "sms", "char_in", "char_left", "sms_in", "lan", "togrps", "enctypes", "enc"},
       {"textCounter", "deleteOption", "handleOnChange", "gwPicked"}},
      {"viewPreconfsms.html", "1", {"enctype1", "preconf1", "togroups1", "rd1", "rd2"}, {"post_values"}},
      {"trigAuthlist.html",
       "1",
       {"usrnm1", "phno1", "list1", "list2", "no_elements", "noofusers", "strtcount", "no_usrs", "selall"},
       {"delelem", "check", "gwPicked"}},
      {"viewAuthlist.html",
       "1",
       {"usrnm1", "phno1", "list1", "no_elements", "noofusers", "strtcount", "no_usrs", "selall"},
       {"post_value", "check"}},
      {"trigSms.html", "1", {"trig1", "smstxt1", "cell1", "del"}, {"replace_space", "deltrig"}},
      {"trigSmsedit.html",
       "1",
       {"indexno", "trigmsg", "sms", "tchar_in", "tchar_left", "tsms_in", "char_in", "char_left", "sms_in", "lan",
        "lan1", "togrps", "nousrs", "authenticate", "tonos", "addrbk"},
       {"textCounter", "openwin", "deleteOption", "authlistval"}},
      {"trigSmsadd.html",
       "",
       {"trigmsg", "sms", "togrps", "nousrs", "authenticate", "tonos", "addrbk"},
       {"textCounter", "openwin", "deleteOption", "authlistval"}},
      {"trigTriggers.html",
       "1",
       {"actn1", "txt1", "asc1", "acc1", "auth1", "td1", "actn5", "txt5", "acc5", "auth5", "td5"},
       {"textCounter"}},
      {"trigTriggersedit.html", "2", {"indexno", "sms", "lan", "authenticate"}, {"textCounter"}},
      {"smsInbox.html", "1&1", {"inbox"}, {"cleanInbox", "changeColor"}},
      {"smsSent.html", "1", {"outbox"}, {"cleanOutbox"}},
      {"smsSend.html", "", {"modem", "encoding", "priority", "recipients", "text", "count", "limit"}, {"gwSendCount"}},
      {"adminTools.html", "1", {"modem"}, {"resetModem", "cancelJobs"}},
      {"netCellmodem.html",
       "1",
       {"SimInitString1", "intldial", "maxdigits"},
       {"setModemStatus", "setModemInitStrings", "setSignalStrengthCmd", "setSimno", "saveform", "enablefld"}},
      {"lbdetails.html", "1", {}, {"changeColor1", "saveform"}},
      {"recvApi.html", "", {}, {"recvserverstatus", "setrecvHttpStatus"}},
      {"adminSettings.html", "", {"td13", "td14"}, {"callShowEdit", "frameDelete"}},
      // clang-format on
  };
  return needs;
}

// The pages an ordinary user may see; every other page sends the user to
// the access error page.
bool users_page(const std::string& page) {
  for (const char* p : {"home.html", "smsSend.html", "smsInbox.html", "smsInboxAll.html", "smsSent.html"})
    if (page == p) return true;
  return false;
}
// The page an ordinary user is sent to has no access check of its own.
bool sends_nobody_away(const std::string& page) { return page == "accessError.html"; }

const PageNeeds* needs_of(const std::string& page) {
  for (const auto& n : page_needs())
    if (page == n.page) return &n;
  return nullptr;
}

std::vector<std::string> templates() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::string(GW_SOURCE_DIR) + "/bench/appliance/templates"))
    if (e.path().extension() == ".html") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class Browser : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    shots_ = std::string(GW_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots_);
  }

  // Opens every page (with the words its data needs), checks it, keeps its
  // screenshot. With data in, the administrator's pages also have what
  // their generated markup and scripts rely on.
  void every_page(WebDriver& wd, const std::string& role) {
    for (const auto& name : templates()) {
      const PageNeeds* needs = needs_of(name);
      // Links carry the user id first, then the page's words.
      const std::string words = needs ? needs->query : "1";
      const std::string query = std::string(role == "admin" ? "1" : "2") + (words.empty() ? "" : "&" + words);
      ASSERT_TRUE(wd.go(base() + "/" + name + "?" + query)) << name << ": " << wd.last();
      const std::string where = role + " " + name;
      if (role == "user" && !users_page(name) && !sends_nobody_away(name)) {
        // The front answers the administrator's address with the access
        // error page (status 403): the page itself never reaches the browser.
        EXPECT_TRUE(bench::Rig::wait_until(
            [&] {
              return wd.script("return document.getElementById('access_error') !== null;").value_or("") == "true";
            },
            10s, 50ms))
            << where << ": an ordinary user got the page; " << location(wd);
        continue;
      }
      EXPECT_EQ(wd.errors(), "[]") << where;
      EXPECT_EQ(wd.script(undefined_functions_script).value_or(""), "\"[]\"")
          << where << ": functions its markup calls are not defined";
      EXPECT_EQ(wd.missing_ids(), "[]") << where << ": ids looked up while loading are missing";
      // Wide tables scroll in their own box; the page never scrolls sideways.
      EXPECT_EQ(value_of(wd, "document.documentElement.scrollWidth <= window.innerWidth"), "true")
          << where << ": the page is " << value_of(wd, "document.documentElement.scrollWidth") << " px wide in "
          << value_of(wd, "window.innerWidth");
      // On a phone the page is laid out for its width (its viewport), not
      // for a desktop's 980 px shrunk.
      if (phone_width_ > 0) {
        EXPECT_EQ(value_of(wd, "window.innerWidth"), std::to_string(phone_width_)) << where;
      }
      EXPECT_EQ(wd.script("return document.getElementById('topbar') !== null;").value_or(""), "true")
          << where << ": the role header's menu is missing";
      EXPECT_EQ(wd.script("return document.querySelectorAll('img[src=\"x\"], script[src=\"x\"]').length;").value_or(""),
                "0")
          << where << ": a hostile entry's markup was rendered";
      if (needs && role == "admin") {
        for (const char* e : needs->elements)
          EXPECT_EQ(wd.script(std::string("return document.getElementById('") + e +
                              "') !== null || document.getElementsByName('" + e + "').length > 0;")
                        .value_or(""),
                    "true")
              << where << ": no element " << e;
        for (const char* f : needs->functions)
          EXPECT_EQ(wd.script(std::string("return typeof window['") + f + "'];").value_or(""), "\"function\"")
              << where << ": no function " << f;
      }
      std::ofstream(shots_ + "/" + role + "-" + name.substr(0, name.size() - 5) + ".png") << wd.screenshot_png();
    }
  }

  // Posts one of the web front's forms as the logged-in administrator.
  void post(const std::string& fields) {
    EXPECT_NE(
        http(app_.port(), "POST", "/action", cookie_, fields + "&form_token=" + token_).find("<p id=\"result\">OK</p>"),
        std::string::npos)
        << fields;
  }
  // The address book over two pages, two groups with members, two
  // pre-configured messages, two authentic users, and a hostile entry, as
  // an attacker with a login would post it.
  void seed() {
    const auto login_reply = http(app_.port(), "POST", "/login", "", "username=admin&password=admin");
    cookie_ = session_cookie(login_reply);
    const auto t = login_reply.find("gw_form_token=");
    ASSERT_NE(t, std::string::npos);
    token_ = login_reply.substr(t + 14, 32);
    post(
        "verb=add-entry&name=%3Cimg+src%3Dx+onerror%3Dalert(1)%3E&number=%2B4911&description=%3Cscript+src%3Dx%3E%3C%"
        "2Fscript%3E");
    for (int i = 1; i <= 12; ++i) {
      char entry[128];
      std::snprintf(entry, sizeof entry, "verb=add-entry&name=Person%02d&number=%%2B49170000%02d&description=Entry+%d",
                    i, i, i);
      post(entry);
    }
    post("verb=add-members&group=Team&numbers=%2B4917000001,%2B4917000002");
    post("verb=add-members&group=Night+Shift&numbers=%2B4917000003");
    post("verb=add-preconf&encoding=0&text=Meeting+at+nine");
    post("verb=add-preconf&encoding=1&text=Gate+open");
    post("verb=add-auth&name=Alice&number=%2B4930001");
    post("verb=add-auth&name=Bob&number=%2B4930002");
    post(
        "verb=add-trigger&encoding=0&priority=3&trigger=JOIN&broadcast=Welcome+to+the+team&groups=Team"
        "&authenticate=YES&users=Alice%2C%2B4930001");
  }

  // The address book: Go, Delete, View, a pick list, search and sort; the authentic list.
  void address_book_scripts(WebDriver& wd) {
    // The address book's Go: page 2 of 13 entries (sorted by name, the
    // hostile one first) holds entries 11 to 13.
    ASSERT_TRUE(wd.go(base() + "/smsPhone.html?1&[null]&1&5"));
    ASSERT_TRUE(wd.type("#pg_no", "2"));
    ASSERT_TRUE(wd.click("input[value=\"Go\"]"));
    EXPECT_TRUE(bench::Rig::wait_until(
        [&] { return value_of(wd, "document.getElementById('usrnm11') && usrnm11.value") == "Person10"; }, 10s, 100ms))
        << location(wd);
    EXPECT_EQ(value_of(wd, "decodeURIComponent(location.pathname + location.search)"), "/smsPhone.html?1&[null]&11&5");
    // The bar's own link to page 2, as the generator prints it: the user id
    // first, which the web front takes off.
    ASSERT_TRUE(wd.go(base() + "/smsPhone.html?1&[null]&1&5"));
    ASSERT_TRUE(wd.click("a[href=\"smsPhone.html?1&[null]&11&5\"]")) << wd.last();
    EXPECT_TRUE(bench::Rig::wait_until(
        [&] { return value_of(wd, "document.getElementById('usrnm11') && usrnm11.value") == "Person10"; }, 10s, 100ms))
        << location(wd);

    // A delete check box and Delete remove that entry only.
    ASSERT_TRUE(wd.script("window.confirm = function () { return true; }; return 1;"));
    ASSERT_TRUE(wd.click("#list13"));
    ASSERT_TRUE(wd.click("input[value=\"Delete\"]"));
    EXPECT_EQ(form_result(wd), "OK") << value_of(wd, "document.body.innerText");
    ASSERT_TRUE(wd.go(base() + "/smsPhone.html?1&[null]&11&5"));
    EXPECT_EQ(value_of(wd, "usrnm12.value + ' ' + (document.getElementById('usrnm13') === null)"), "Person11 true");

    // View opens the entry's window with its number; the entry page shows it.
    ASSERT_TRUE(wd.go(base() + "/smsPhone.html?1&[null]&1&5"));
    ASSERT_TRUE(wd.script(
        "window.__opened = []; window.open = function (u, n) { __opened.push(u + ' ' + n); return null; }; return 1;"));
    ASSERT_TRUE(wd.click("a[onclick=\"viewdesc('2');\"]"));
    EXPECT_EQ(value_of(wd, "__opened.join('|')"), "viewDescription.html?1&2 windw");
    ASSERT_TRUE(wd.go(base() + "/viewDescription.html?1&2"));
    EXPECT_EQ(value_of(wd, "newdescrp.value"), "Entry 1");

    // A pick list's Add hands the checked entries to the page that opened it.
    ASSERT_TRUE(wd.go(base() + "/viewPhAuthusrs.html?1&[null]&1"));
    ASSERT_TRUE(
        wd.script("window.opener = {closed: false, gwPicked: function (k, e) { window.__picked = k + ' ' + e.map(x => "
                  "x.name + '=' + x.number).join(','); }}; return 1;"));
    ASSERT_TRUE(wd.click("#list2"));
    ASSERT_TRUE(wd.click("#list3"));
    ASSERT_TRUE(wd.click("input[value=\"Add\"]"));
    EXPECT_EQ(value_of(wd, "window.__picked"), "authentic Person01=+4917000001,Person02=+4917000002");

    // ... and the authentic list adds them; its Delete removes the checked ones.
    ASSERT_TRUE(wd.go(base() + "/trigAuthlist.html?1&1"));
    ASSERT_TRUE(
        wd.script("window.confirm = function () { return true; }; gwPicked('authentic', [{name: 'Carol', number: "
                  "'+4930003'}]); return 1;"));
    auto auth_names = [&] {
      return value_of(wd, "Array.from(document.querySelectorAll('input[id^=usrnm]')).map(e => e.value).join(',')");
    };
    EXPECT_TRUE(bench::Rig::wait_until([&] { return auth_names().find("Carol") != std::string::npos; }, 10s, 200ms))
        << auth_names();
    ASSERT_TRUE(wd.script("window.confirm = function () { return true; }; return 1;"));
    ASSERT_TRUE(wd.click("#list1"));
    ASSERT_TRUE(wd.click("input[value=\"Delete\"]"));
    EXPECT_TRUE(bench::Rig::wait_until([&] { return auth_names().find("Alice") == std::string::npos; }, 10s, 200ms))
        << auth_names();
    EXPECT_NE(auth_names().find("Bob"), std::string::npos);

    // Search and sort lead to the address book's first page with their words.
    ASSERT_TRUE(wd.go(base() + "/smsPhone.html?1&[null]&1&5"));
    ASSERT_TRUE(wd.type("#searchtxt", "Person1"));
    ASSERT_TRUE(wd.click("input[value=\"Search\"]"));
    EXPECT_TRUE(bench::Rig::wait_until(
        [&] { return value_of(wd, "document.getElementById('usrnm1') && usrnm1.value") == "Person10"; }, 10s, 100ms))
        << location(wd);
    EXPECT_EQ(value_of(wd, "decodeURIComponent(location.search)"), "?1&Person1&1&5");
    ASSERT_TRUE(wd.go(base() + "/smsPhone.html?1&[null]&1&5"));
    ASSERT_TRUE(wd.click("#sortopt option[value=\"1\"]"));
    EXPECT_TRUE(bench::Rig::wait_until(
        [&] { return value_of(wd, "decodeURIComponent(location.search)") == "?1&[null]&1&1"; }, 10s, 100ms))
        << location(wd);
    EXPECT_TRUE(bench::Rig::wait_until(
        [&] { return value_of(wd, "document.body.innerText").find("Starting with Number:") != std::string::npos; }, 10s,
        100ms));

    // A one-modem box offers Any and modem 1 only.
    ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
    EXPECT_EQ(value_of(wd, "Array.from(document.getElementById('modem').options).map(o => o.value).join(',')"), "0,1");
  }

  // The group list: a group's link and Delete.
  // A broadcast trigger's View/Edit radio opens its edit page with the
  // trigger's number, and the page shows that trigger.
  void trigger_scripts(WebDriver& wd) {
    ASSERT_TRUE(wd.go(base() + "/trigSms.html?1&1"));
    ASSERT_TRUE(wd.click("#cell1 input"));
    EXPECT_TRUE(bench::Rig::wait_until([&] { return location(wd) == "/trigSmsedit.html?1&1"; }, 10s, 100ms))
        << location(wd);
    EXPECT_EQ(value_of(wd, "document.getElementById('trigmsg').value + '|' + document.getElementById('indexno').value"),
              "JOIN|1");
    // The side menu marks the list the edit page belongs to.
    EXPECT_EQ(value_of(wd, "document.querySelector('#menu a.current').textContent"), "Broadcast triggers");
  }

  void group_scripts(WebDriver& wd) {
    // A group's Edit/View leads to its members, the blank carried as *^*.
    ASSERT_TRUE(wd.go(base() + "/smsGroups.html?1&0&1"));
    ASSERT_TRUE(wd.click("input[onclick=\"editgrp('Night Shift');\"]"));
    EXPECT_TRUE(bench::Rig::wait_until(
        [&] { return value_of(wd, "document.getElementById('usrnm0') && usrnm0.value") == "Person03"; }, 10s, 100ms))
        << location(wd);
    EXPECT_EQ(value_of(wd, "document.getElementById('groupname').value"), "Night Shift");

    // Delete on the group list removes the checked group only.
    ASSERT_TRUE(wd.go(base() + "/smsGroups.html?1&0&1"));
    ASSERT_TRUE(wd.script("window.confirm = function () { return true; }; return 1;"));
    ASSERT_TRUE(wd.click("input[value=\"Night Shift\"]"));
    ASSERT_TRUE(wd.click("input[value=\"Delete\"]"));
    auto groups = [&] {
      return value_of(wd, "Array.from(document.getElementsByName('list')).map(e => e.value).join(',')");
    };
    EXPECT_TRUE(bench::Rig::wait_until([&] { return groups() == "Team"; }, 10s, 200ms)) << groups();
  }

  // The message counters and a pre-configured message's Delete.
  void counter_and_preconf_scripts(WebDriver& wd) {
    // The encoding selector changes the counter's limits: 161 letters are two
    // SMS in ASCII (parts of 154); typed as text in Unicode, three (parts of 64).
    ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
    ASSERT_TRUE(wd.type("#text", std::string(161, 'a')));
    EXPECT_EQ(value_of(wd, "count.textContent + ' / ' + limit.textContent"),
              "161 characters, 2 SMS, 147 left in the last one / 160");
    ASSERT_TRUE(wd.click("#encoding option[value=\"2\"]"));
    EXPECT_EQ(value_of(wd, "count.textContent + ' / ' + limit.textContent"),
              "161 characters, 3 SMS, 31 left in the last one / 70");
    ASSERT_TRUE(wd.click("#encoding option[value=\"1\"]"));
    EXPECT_EQ(value_of(wd, "count.textContent + ' / ' + limit.textContent"),
              "161 characters, 2 SMS, 107 left in the last one / 140");

    // The same on a pre-configured message's form: up to five parts.
    ASSERT_TRUE(wd.go(base() + "/trigPreconfedit.html?1&1"));
    ASSERT_TRUE(wd.script("sms.value = 'abcdefgh'; textCounter(sms.form, maxlmt, 4); return 1;"));
    EXPECT_EQ(value_of(wd, "char_in.value + ' ' + char_left.value"), "8 762");
    ASSERT_TRUE(wd.click("#enctypes option[value=\"2\"]"));
    EXPECT_EQ(value_of(wd, "char_in.value + ' ' + char_left.value"), "8 312");

    // A pre-configured message's Delete check box removes that message.
    ASSERT_TRUE(wd.go(base() + "/trigPreconfsms.html?1&1"));
    ASSERT_TRUE(wd.script("window.confirm = function () { return true; }; return 1;"));
    ASSERT_TRUE(wd.click("#list2"));
    EXPECT_EQ(form_result(wd), "OK") << value_of(wd, "document.body.innerText");
    ASSERT_TRUE(wd.go(base() + "/trigPreconfsms.html?1&1"));
    EXPECT_EQ(
        value_of(wd, "(document.getElementById('rd1') !== null) + ' ' + (document.getElementById('rd2') === null)"),
        "true true");
  }

  // Sends text from the Send SMS page to recipients in an encoding (the
  // counter showing count unless it is empty; a confirmation accepted when
  // confirmed) and waits until the outbox shows the text and the simulated
  // modem has sent to number what it shows as sent (UCS-2 as hex digits).
  void send_typed_text(WebDriver& wd, const std::string& recipients, const std::string& encoding,
                       const std::string& text, const std::string& count, const std::string& number,
                       const std::string& sent, bool confirmed = false) {
    ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
    ASSERT_TRUE(wd.type("#recipients", recipients));
    ASSERT_TRUE(wd.script("encoding.value = '" + encoding + "'; gwSendCount(); return 1;"));
    ASSERT_TRUE(wd.type("#text", text));
    if (!count.empty()) {
      EXPECT_EQ(value_of(wd, "count.textContent"), count);
    }
    if (confirmed) {
      ASSERT_TRUE(wd.script("window.confirm = function () { return true; }; return 1;"));
    }
    ASSERT_TRUE(wd.click("#send_button"));
    EXPECT_EQ(form_result(wd), "OK") << feedback_text(wd);
    // On the page the send came from, in plain words, with the outbox's ids.
    EXPECT_EQ(location(wd), "/smsSend.html");
    EXPECT_NE(feedback_text(wd).find("of the outbox"), std::string::npos) << feedback_text(wd);
    ASSERT_TRUE(wd.go(base() + "/smsSent.html?1"));
    EXPECT_NE(value_of(wd, "Array.from(document.querySelectorAll('textarea')).map(t => t.value).join('|')").find(text),
              std::string::npos)
        << value_of(wd, "document.body.innerText");
    EXPECT_TRUE(bench::Rig::wait_until(
        [&] {
          return body_of(http(app_.port(), "GET", "/phones", cookie_))
                     .find("<td>" + number + "</td><td>sent</td><td>" + sent + "</td>") != std::string::npos;
        },
        30s, 300ms))
        << body_of(http(app_.port(), "GET", "/phones", cookie_));
  }

  // The home page's dashboard: the panel and the chart of modem 1 show at
  // least sent messages sent today, also in the last two hours' bars, and received
  // ones; the page's refresh brings them without a reload. The header's
  // sent total is current too. Returns the sent count shown.
  int dashboard_current(WebDriver& wd, int sent, int received, bool reload = true) {
    if (reload) {
      EXPECT_TRUE(wd.go(base() + "/home.html"));
    }
    const auto number = [&](const std::string& expr) {
      const std::string v = value_of(wd, "(function () { try { return " + expr + "; } catch (e) { return -1; } })()");
      return std::atoi(v.c_str());
    };
    const std::string row = "document.querySelector('#dash_modem1 .";
    // This hour's bar and the one before: a test that runs across the turn
    // of an hour counts its first sends in the earlier bar.
    const std::string last_sent =
        "Array.from(document.querySelectorAll('#dash_chart1 rect.sent')).slice(-2)"
        ".reduce((sum, bar) => sum + Number(bar.getAttribute('data-count')), 0)";
    const bool current = bench::Rig::wait_until(
        [&] {
          return number(row + "sent-today').textContent") >= sent &&
                 number(row + "received-today').textContent") >= received && number(last_sent) >= sent;
        },
        20s, 250ms);
    EXPECT_TRUE(current) << value_of(wd, "document.getElementById('dashboard').innerText");
    EXPECT_EQ(value_of(wd,
                       "document.querySelectorAll('#dash_chart1 rect.sent').length + ' ' + "
                       "document.querySelectorAll('#dash_chart1 rect.received').length + ' ' + "
                       "document.querySelectorAll('#dash_modem1 svg rect').length"),
              "24 24 4");
    EXPECT_NE(value_of(wd, row + "sim').textContent"), "");
    EXPECT_EQ(wd.errors(), "[]");
    const int shown = number(row + "sent-today').textContent");
    // The header's total, as the page prints it when loaded: not behind the
    // messages the dashboard counts, whichever modem sent them. The page
    // waits a bounded time for the daemons' fresh statistics (at the test's
    // time scale a fraction of a second, which a loaded machine can miss),
    // so a later load may be the first to show them.
    if (reload) {
      const bool total_current = bench::Rig::wait_until(
          [&] {
            return wd.go(base() + "/home.html") &&
                   number("parseInt(document.getElementById('sent_total').textContent, 10)") >= sent;
          },
          20s, 500ms);
      EXPECT_TRUE(total_current) << value_of(wd, "document.getElementById('product_table').innerText");
    }
    return shown;
  }

  std::string cookie_, token_;
  std::string shots_;
  int phone_width_ = 0;  // the phone screen every_page is laid out on, 0 for none
};

TEST_F(Browser, EveryPageBothRolesASendAndAnIncomingSms) {
  seed();
  WebDriver wd(driver_port_);
  ASSERT_TRUE(wd.start()) << wd.last();
  login(wd, "admin");

  // Send SMS, at high priority: the text reaches the simulated modem.
  ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
  ASSERT_TRUE(wd.type("#recipients", "+4917000111"))
      << wd.script("return location.href + ' ' + document.title;").value_or("");
  ASSERT_TRUE(wd.type("#text", "Browser says hi"));
  ASSERT_TRUE(wd.click("#priority option[value=\"3\"]"));
  ASSERT_TRUE(wd.click("#send_button"));
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] {
        return body_of(http(app_.port(), "GET", "/phones", cookie_))
                   .find("<td>+4917000111</td><td>sent</td><td>Browser says hi</td>") != std::string::npos;
      },
      30s, 200ms))
      << body_of(http(app_.port(), "GET", "/phones", cookie_));

  // To a group whose name holds a blank, a Unicode text typed as text: the
  // page counts it as Unicode does and posts four hex digits a character;
  // the modem sends it to the group's member, the outbox shows the text.
  send_typed_text(wd, "group:Night Shift", "2", "\u041f\u0440\u0438\u0432\u0435\u0442, \u0441\u043c\u0435\u043d\u0430",
                  "13 characters, 1 SMS, 57 left in the last one", "+4917000003",
                  "041F04400438043204350442002C00200441043C0435043D0430");

  // Groups picked from the group list go as the field "groups", one a line.
  ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
  ASSERT_TRUE(
      wd.script("gwPicked('groups', ['Night Shift', 'Team']); text.value = 'x'; "
                "return gwSendSubmit() + ' ' + JSON.stringify(groups.value) + ' ' + stored_text.value;"));
  EXPECT_EQ(value_of(wd, "JSON.stringify(groups.value) + ' ' + stored_text.value + ' ' + sendgroups.options.length"),
            "\"Night Shift\\nTeam\" x 2");

  // A phone sends an SMS with markup in; the inbox shows it as text.
  ASSERT_TRUE(wd.go(base() + "/phones"));
  ASSERT_TRUE(wd.type("#phone_sender", "+4930333"));
  ASSERT_TRUE(wd.type("#phone_text", "<b>bold</b> & more"));
  ASSERT_TRUE(wd.click("#phone_send"));
  std::string texts;
  bench::Rig::wait_until(
      [&] {
        wd.go(base() + "/smsInbox.html?1&1&1");
        const auto v =
            wd.script("return Array.from(document.querySelectorAll('textarea')).map(t => t.value).join('|');");
        texts = json_string("{\"v\":" + v.value_or("\"\"") + "}", "v").value_or("");
        return texts.find("+4930333") != std::string::npos;
      },
      30s, 300ms);
  EXPECT_NE(texts.find("+4930333|<b>bold</b> & more"), std::string::npos) << texts;
  EXPECT_EQ(
      wd.script("return document.querySelectorAll('main b').length === document.querySelectorAll('main p b').length;")
          .value_or(""),
      "true");
  std::ofstream(shots_ + "/admin-smsInbox-received.png") << wd.screenshot_png();

  // The administrator's pages on a phone (390 px, heeding the viewport),
  // the ordinary user's on a laptop (1366x768).
  phone_width_ = 390;
  ASSERT_TRUE(wd.emulate_screen(phone_width_, 844, true)) << wd.last();
  every_page(wd, "admin");
  // The menu folds behind its button; a pick list's window has no menus.
  ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
  EXPECT_EQ(value_of(wd, "getComputedStyle(menu).display"), "none");
  ASSERT_TRUE(wd.click("#menu_toggle"));
  EXPECT_EQ(value_of(wd, "getComputedStyle(menu).display"), "block");
  std::ofstream(shots_ + "/phone-smsSend-menu.png") << wd.screenshot_png();
  ASSERT_TRUE(wd.go(base() + "/viewGrp.html?1&0&1"));
  EXPECT_EQ(value_of(wd, "getComputedStyle(topbar).display + ' ' + getComputedStyle(menu).display"), "none none");
  // The front's own pages are laid out for the phone too.
  for (const char* page : {"/login", "/no-such-page.html"}) {
    ASSERT_TRUE(wd.go(base() + page));
    EXPECT_EQ(value_of(wd, "window.innerWidth + ' ' + (document.documentElement.scrollWidth <= window.innerWidth)"),
              "390 true")
        << page;
  }
  phone_width_ = 0;
  ASSERT_TRUE(wd.emulate_screen(1366, 768, false)) << wd.last();

  address_book_scripts(wd);
  group_scripts(wd);
  trigger_scripts(wd);
  counter_and_preconf_scripts(wd);
  // Two messages sent (one to a group of one), one received.
  const int admin_sent = dashboard_current(wd, 2, 1);
  std::ofstream(shots_ + "/admin-home-dashboard.png") << wd.screenshot_png();
  // An SMS in while the page stays open: its refresh shows it.
  http(app_.port(), "POST", "/phones", cookie_, "modem=1&sender=%2B4930444&text=Still+there%3F&form_token=" + token_);
  dashboard_current(wd, admin_sent, 2, false);

  // The ordinary user.
  ASSERT_TRUE(wd.go(base() + "/logout"));
  login(wd, "user");
  every_page(wd, "user");
  // The ordinary user sends to a group too; a euro sign would be lost in
  // ASCII: the page says so and, confirmed, sends the text as Unicode.
  ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
  ASSERT_TRUE(wd.type("#text", "Price: 5 \u20ac"));
  EXPECT_EQ(value_of(wd, "lost.textContent + '|' + use_unicode.style.display"), "Lost in ASCII: \u20ac|");
  EXPECT_EQ(value_of(wd, "getComputedStyle(pick_groups).display"), "none");  // the group list is the administrator's
  send_typed_text(wd, "group:Team", "0", "Price: 5 \u20ac", "", "+4917000001",
                  "00500072006900630065003A00200035002020AC", true);
  // The user's dashboard: the group of two sent, first as loaded...
  dashboard_current(wd, admin_sent + 2, 1);

  // The user's menus link only to what the user may see.
  for (const char* page : {"/home.html", "/smsSend.html"}) {
    ASSERT_TRUE(wd.go(base() + page));
    EXPECT_EQ(value_of(wd, "Array.from(document.querySelectorAll('nav a')).map(a => a.getAttribute('href')).join(' ')"),
              std::string(page) == "/home.html"
                  ? "home.html?2 smsSend.html?2 /logout home.html?2"
                  : "home.html?2 smsSend.html?2 /logout smsSend.html?2 smsInbox.html?2&1&1#first smsSent.html?2&1")
        << page;
  }
}

}  // namespace
