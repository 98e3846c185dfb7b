// The trigger, add and edit pages in headless Chromium: no script error
// and no inline handler without its function, for both roles; the forms
// filled in and saved as a user does, the page scripts turning typed text
// into the stored form of its encoding.
#include "browser_fixture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>

namespace {

using namespace std::chrono_literals;
using namespace appliance_test;

constexpr const char* pages[] = {"trigSmsadd.html",   "trigSmsedit.html",      "trigSms.html",
                                 "trigTriggers.html", "trigTriggersedit.html", "trigPreconfadd.html",
                                 "smsAddno.html",     "smsAddgrp.html",        "smsAdduser.html",
                                 "smsEditno.html",    "accessError.html",      "smsImport.html"};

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
  // The complete exchange: the operator's choice, and the daemons answer
  // the phones' SMS without the timed exchange's waits.
  std::vector<std::string> appliance_options() const override { return {"--exchange", "complete"}; }
  // Four modems: the inbox's tabs, and a message waiting under another
  // tab than the first.
  int modems() const override { return 4; }
  std::string value(WebDriver& wd, const std::string& js) { return value_of(wd, js); }
  void every_page(WebDriver& wd, const std::string& role) {
    for (const char* name : pages) {
      ASSERT_TRUE(wd.go(base() + "/" + name + "?1&1")) << name;
      // The ordinary user gets the access-denied page in the administrator's
      // page's place; the edit pages go on to their one-word address.
      const std::string refused = "document.getElementById('access_error') !== null";
      bench::Rig::wait_until(
          [&] {
            return value_of(wd, "document.readyState") == "complete" &&
                   (role != "user" || value_of(wd, refused) == "true");
          },
          5s, 100ms);
      if (role == "user") {
        EXPECT_EQ(value_of(wd, refused), "true") << name;
      }
      EXPECT_EQ(wd.errors(), "[]") << role << " " << name;
      EXPECT_EQ(value_of(wd, "(function(){" + std::string(missing_handlers_script) + "})()"), "ok:")
          << role << " " << name;
      EXPECT_EQ(value_of(wd, "document.getElementById('topbar') !== null"), "true") << role << " " << name;
    }
  }
  // One login of its own for the pages read over HTTP (every login is a new
  // session, and the oldest sessions are dropped).
  const std::string& admin() {
    if (admin_.empty()) admin_ = app_.login("admin", "admin");
    return admin_;
  }
  std::string admin_;
  // A simulated phone sends text in to modem 1, through the phones page.
  void phone_sends(WebDriver& wd, const std::string& sender, const std::string& text, int modem = 1) {
    ASSERT_TRUE(wd.go(base() + "/phones"));
    wd.script("document.getElementById('phone_modem').value='" + std::to_string(modem) + "'; return 1;");
    wd.script("document.getElementById('phone_sender').value=''; return 1;");
    ASSERT_TRUE(wd.type("#phone_sender", sender));
    ASSERT_TRUE(wd.type("#phone_text", text));
    ASSERT_TRUE(wd.click("#phone_send"));
    EXPECT_TRUE(bench::Rig::wait_until(
        [&] {
          return value_of(wd, "(document.getElementById('phone_result') || {}).textContent").find("received") !=
                 std::string::npos;
        },
        10s, 100ms));
  }
  // Clicks what opens a pick list's window and waits for it; true once
  // the driver acts in it.
  bool open_pick_list(WebDriver& wd, const std::string& opener_css) {
    const auto before = wd.windows();
    if (before.empty() || !wd.click(opener_css)) return false;
    std::vector<std::string> now;
    if (!bench::Rig::wait_until([&] { return (now = wd.windows()).size() > before.size(); }, 10s, 100ms)) return false;
    for (const auto& h : now)
      if (std::find(before.begin(), before.end(), h) == before.end() && wd.switch_to(h))
        return bench::Rig::wait_until([&] { return value_of(wd, "document.readyState") == "complete"; }, 10s, 100ms);
    return false;
  }
  // After the pick list's choice closed it: back in the first window.
  bool back_from_pick_list(WebDriver& wd) {
    bench::Rig::wait_until([&] { return wd.windows().size() == 1; }, 10s, 100ms);
    const auto handles = wd.windows();
    return handles.size() == 1 && wd.switch_to(handles[0]);
  }
  // The pick lists of the trigger form hand their choice to it; the group
  // page names its group and its Add Members comes back to it; a refused
  // group creation leaves no group.
  void pick_lists_and_group_page(WebDriver& wd) {
    ASSERT_TRUE(wd.go(base() + "/smsAddgrp.html"));
    ASSERT_TRUE(wd.type("#grpnm", "Ghost crew"));
    ASSERT_TRUE(wd.type("#members", "+4999"));
    EXPECT_EQ(save(wd), "refused: +4999 is not in the address book.");
    EXPECT_EQ(body_of(http(app_.port(), "GET", "/smsGroups.html?1&0&1", admin())).find("Ghost crew"),
              std::string::npos);

    ASSERT_TRUE(wd.go(base() + "/trigPreconfadd.html"));
    wd.script("document.getElementById('enctypes').value='0'; handleOnChange(); return 1;");
    ASSERT_TRUE(wd.type("#sms", "Gate B at 10"));
    EXPECT_EQ(save(wd), "OK");

    ASSERT_TRUE(wd.go(base() + "/trigSmsadd.html"));
    ASSERT_TRUE(open_pick_list(wd, "a[onclick^=openwin]")) << wd.last();
    ASSERT_TRUE(
        wd.script("document.querySelector('input[name=list][value=\"Night shift\"]').checked = true; return 1;"));
    ASSERT_TRUE(wd.click("input[type=button][value=Add]"));
    ASSERT_TRUE(back_from_pick_list(wd));
    EXPECT_EQ(value_of(wd, "Array.from(togrps.options).map(o => o.value).join('|')"), "Night shift");

    ASSERT_TRUE(open_pick_list(wd, "a[onclick*=viewPreconfsms]")) << wd.last();
    EXPECT_EQ(value_of(wd, "document.body.innerText.indexOf('[null]')"), "-1");
    ASSERT_TRUE(wd.click("#rd1"));
    ASSERT_TRUE(back_from_pick_list(wd));
    EXPECT_EQ(value_of(wd, "sms.value + '|' + enctypes.value"), "Gate B at 10|0");
    EXPECT_EQ(wd.errors(), "[]");

    // A group of one, then Add Members from its own page; Back shows it.
    ASSERT_TRUE(wd.go(base() + "/smsAddno.html"));
    ASSERT_TRUE(wd.type("#newname", "Bob"));
    ASSERT_TRUE(wd.type("#newphno", "+492"));
    EXPECT_EQ(save(wd), "OK");
    ASSERT_TRUE(wd.go(base() + "/smsAddgrp.html"));
    ASSERT_TRUE(wd.type("#grpnm", "Day shift"));
    ASSERT_TRUE(wd.type("#members", "+491"));
    EXPECT_EQ(save(wd), "OK");
    ASSERT_TRUE(wd.go(base() + "/smsGroups.html?1&0&1"));
    ASSERT_TRUE(wd.script("editgrp('Day shift'); return 1;"));
    bench::Rig::wait_until([&] { return value_of(wd, "location.pathname") == "/smsEditgrp.html"; }, 10s, 100ms);
    bench::Rig::wait_until([&] { return value_of(wd, "document.readyState") == "complete"; }, 10s, 100ms);
    EXPECT_EQ(value_of(wd, "document.querySelector('main h1').textContent"),
              "Members of the group \u201cDay shift\u201d");
    EXPECT_EQ(value_of(wd, "grpnm.value"), "Day shift");
    ASSERT_TRUE(open_pick_list(wd, "input[value='Add Members']")) << wd.last();
    ASSERT_TRUE(
        wd.script("var b = document.getElementsByName('list'); for (var i = 0; i < b.length; i++) "
                  "if (gwFieldValue('phno' + b[i].id.replace('list', '')) === '+492') b[i].checked = true; return 1;"));
    ASSERT_TRUE(wd.click("input[type=button][value=Add]"));
    ASSERT_TRUE(back_from_pick_list(wd));
    // The post comes back to the group's own page with its result.
    EXPECT_EQ(form_result(wd), "OK");
    bench::Rig::wait_until([&] { return value_of(wd, "document.body.innerText").find("+492") != std::string::npos; },
                           10s, 100ms);
    const std::string members = value_of(wd, "document.body.innerText");
    EXPECT_NE(members.find("Members of the group \u201cDay shift\u201d"), std::string::npos) << members;
    EXPECT_NE(members.find("+491"), std::string::npos) << members;
    EXPECT_NE(members.find("+492"), std::string::npos) << members;
  }
  // The menu's Inbox opens the first tab with messages; the tabs count
  // them; the page of every modem names the sender from the address book
  // and, for the administrator, deletes one message.
  void inbox_finds_the_message(WebDriver& wd, const std::string& role) {
    ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
    ASSERT_TRUE(wd.click("#menu a[href*='smsInbox.html']"));
    ASSERT_TRUE(bench::Rig::wait_until(
        [&] {
          return value_of(wd, "(document.getElementById('anch3') || {textContent: ''}).textContent") == "Modem3 (1)";
        },
        15s, 100ms))
        << location(wd);
    EXPECT_EQ(location(wd), "/smsInbox.html?" + std::string(role == "admin" ? "1" : "2") + "&1&3");
    EXPECT_EQ(value_of(wd, "Array.from(document.querySelectorAll('textarea')).map(t => t.value).join('|')"),
              "+491|Shift swap at 6?\nAnn");
    EXPECT_EQ(value_of(wd, "anch1.textContent + ' ' + inbox_all_tab.textContent"), "Modem1 (0) Every modem (1)");
    ASSERT_TRUE(wd.click("#inbox_all_tab"));
    ASSERT_TRUE(bench::Rig::wait_until(
        [&] { return value_of(wd, "document.querySelectorAll('#inbox_all tr').length") == "2"; }, 15s, 100ms));
    const std::string cells = "Array.from(document.querySelectorAll('#inbox_all td')).map(t => t.innerText)";
    EXPECT_EQ(value_of(wd, cells + ".slice(0, 3).join('|').replace(/\\r\\n/g, '\\n')"),
              "Modem3|Ann\n+491|Shift swap at 6?\nAnn");
    EXPECT_NE(value_of(wd, cells + "[3]"), "");  // the date, as the generator's page shows it
    EXPECT_EQ(value_of(wd, cells + ".length"), role == "admin" ? "6" : "5");
    EXPECT_EQ(wd.errors(), "[]");
    std::filesystem::create_directories(std::string(GW_BINARY_DIR) + "/screenshots");
    std::ofstream(std::string(GW_BINARY_DIR) + "/screenshots/" + role + "-smsInboxAll.png") << wd.screenshot_png();
  }
  // The logs: a modem selector, line ends as line breaks, and the live log
  // read again by itself.
  void logs_pages(WebDriver& wd) {
    ASSERT_TRUE(wd.go(base() + "/statsLivelog.html?1&1"));
    ASSERT_TRUE(bench::Rig::wait_until(
        [&] { return value_of(wd, "(document.getElementById('log_modem') || {options: []}).options.length") == "4"; },
        15s, 100ms));
    const std::string log = value_of(wd, "document.querySelector('#log pre').textContent");
    EXPECT_EQ(log.find("#015"), std::string::npos);
    EXPECT_EQ(log.find("#012"), std::string::npos);
    EXPECT_NE(log.find("[RECV] : \nOK\n"), std::string::npos) << log.substr(0, 400);
    EXPECT_TRUE(bench::Rig::wait_until(
        [&] { return value_of(wd, "log_refreshed.textContent").rfind("Read at", 0) == 0; }, 15s, 200ms));
    ASSERT_TRUE(wd.script("log_modem.value = '3'; log_modem.onchange(); return 1;"));
    EXPECT_TRUE(bench::Rig::wait_until([&] { return location(wd) == "/statsLivelog.html?1&3"; }, 10s, 100ms));
    ASSERT_TRUE(wd.go(base() + "/statsRecvlog.html?1&3"));
    EXPECT_TRUE(bench::Rig::wait_until(
        [&] { return value_of(wd, "(document.getElementById('log_modem') || {}).value") == "3"; }, 15s, 100ms));
    EXPECT_EQ(wd.errors(), "[]");
  }
  // The address book's export as the browser downloads it: a name that a
  // spreadsheet would run begins with an apostrophe.
  std::string fetched(WebDriver& wd, const std::string& path) {
    return value_of(wd, "(function () { var r = new XMLHttpRequest(); r.open('GET', '" + path +
                            "', false); r.send(); return r.status + ' ' + (r.getResponseHeader('Content-Disposition') "
                            "|| '') + '\\n' + r.responseText; })()");
  }
  void csv_export_downloads(WebDriver& wd) {
    ASSERT_TRUE(wd.go(base() + "/smsAddno.html"));
    ASSERT_TRUE(wd.type("#newname", "Zed"));
    ASSERT_TRUE(wd.type("#newphno", "+493"));
    ASSERT_TRUE(wd.type("#newdescrp", "=HYPERLINK(\"x\")"));
    EXPECT_EQ(save(wd), "OK");
    ASSERT_TRUE(wd.go(base() + "/smsPhone.html?1&[null]&1&5"));
    EXPECT_EQ(value_of(wd, "csv_export.getAttribute('href')"), "/data/csv-export");
    const std::string csv = fetched(wd, "/data/csv-export");
    EXPECT_EQ(csv.rfind("200 attachment; filename=\"address-book.csv\"\n", 0), 0u) << csv;
    EXPECT_NE(csv.find("Ann,+491,\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Zed,+493,\"'=HYPERLINK(\"\"x\"\")\"\r\n"), std::string::npos) << csv;
  }
  // A CSV file of 20,000 lines imported through the import page: sent in
  // pieces, previewed, confirmed in batches with the progress shown, three
  // lines refused for their reasons; the export then holds the others.
  void csv_import_of_a_large_file(WebDriver& wd) {
    // Three entries before: the last line finds the book full.
    const std::string before = fetched(wd, "/data/csv-export");
    ASSERT_EQ(std::count(before.begin(), before.end(), '\n'), 1 + 3) << before;
    ASSERT_TRUE(wd.go(base() + "/smsPhone.html?1&[null]&1&5"));
    ASSERT_TRUE(wd.click("#csv_import"));
    ASSERT_TRUE(bench::Rig::wait_until([&] { return location(wd) == "/smsImport.html"; }, 15s, 100ms)) << location(wd);
    ASSERT_TRUE(wd.script(
        "var t = []; for (var k = 1; k <= 20000; k++) t.push('Imp' + k + ',+4970' + (100000 + k) + ',row ' + k);"
        "t[4] = 'Bad,12ab'; t[5] = 'Again,+4970100001'; t[6] = 'N'.repeat(52) + ',+4970200000';"
        "t.push('Late,+4970300000'); t[1] = '\"Lee, <b>Bo</b>\",+4970100002,\"says \"\"hi\"\"\"';"
        "var d = new DataTransfer(); d.items.add(new File([t.join('\\r\\n') + '\\r\\n'], 'book.csv'));"
        "document.getElementById('csv_file').files = d.files; return 1;"));
    ASSERT_TRUE(wd.click("#upload_button"));
    ASSERT_TRUE(bench::Rig::wait_until(
        [&] { return value_of(wd, "(document.getElementById('import_preview') || {hidden: true}).hidden") == "false"; },
        120s, 200ms))
        << value_of(wd, "document.body.innerText");
    EXPECT_EQ(value_of(wd, "csvfrmt.value"), "1");
    EXPECT_EQ(value_of(wd, "import_preview_table.rows.length"), "11");
    EXPECT_EQ(value_of(wd, "Array.from(import_preview_table.rows[1].cells).map(c => c.textContent).join('|')"),
              "Imp1|+4970100001|row 1|");
    EXPECT_EQ(value_of(wd,
                       "import_preview_table.rows[2].cells[0].textContent + '|' + "
                       "import_preview_table.rows[2].cells[2].textContent"),
              "Lee, <b>Bo</b>|says \"hi\"");
    EXPECT_EQ(value_of(wd, "import_preview_table.rows[5].cells[3].textContent"), "not a phone number");
    EXPECT_EQ(value_of(wd, "import_preview_table.rows[7].cells[3].textContent"), "name longer than 51 characters");
    EXPECT_NE(value_of(wd, "import_lines.textContent").find("20001 lines"), std::string::npos);
    ASSERT_TRUE(wd.click("#import_confirm"));
    ASSERT_TRUE(bench::Rig::wait_until([&] { return value_of(wd, "import_summary.hidden") == "false"; }, 240s, 250ms))
        << value_of(wd, "document.body.innerText");
    EXPECT_EQ(value_of(wd, "import_totals.textContent"), "20001 lines: 19997 taken, 4 refused.");
    EXPECT_EQ(value_of(wd, "csvImportSteps.length"), "41");
    EXPECT_EQ(value_of(wd, "import_progress.value + '/' + import_progress.max"), "20001/20001");
    EXPECT_EQ(value_of(wd,
                       "Array.from(import_refused.rows).slice(1).map(r => r.cells[0].textContent + ' ' + "
                       "r.cells[1].textContent).join('|')"),
              "5 not a phone number|6 the number is in the book already|7 name longer than 51 characters|"
              "20001 the address book holds 20,000 entries");
    EXPECT_EQ(wd.errors(), "[]");
    const std::string csv = fetched(wd, "/data/csv-export");
    EXPECT_NE(csv.find("\r\nImp1,+4970100001,row 1\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\nImp20000,+4970120000,row 20000\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\n\"Lee, <b>Bo</b>\",+4970100002,\"says \"\"hi\"\"\"\r\n"), std::string::npos);
    EXPECT_EQ(csv.find("Bad,"), std::string::npos);
    std::size_t imported = 0;
    for (std::size_t at = csv.find(",+4970"); at != std::string::npos; at = csv.find(",+4970", at + 1)) ++imported;
    EXPECT_EQ(imported, 19997u);
    // The file is gone after its last batch; pieces out of order, a request
    // without the form token and an unknown step are refused.
    EXPECT_EQ(
        value_of(wd,
                 "(function () { function post(q, body, token) { var r = new XMLHttpRequest();"
                 "r.open('POST', '/data/csv-import?' + q, false);"
                 "if (token) r.setRequestHeader('X-Form-Token', gwFormToken());"
                 "r.send(body); return r.status; }"
                 "return [post('confirm=0', '', 1), post('upload=0', 'Eve,+4971', 0), post('upload=0', 'Eve,+4971', 1),"
                 "post('upload=99', ',x', 1), post('upload=9', ',x', 1), post('steps', '', 1)].join(' '); })()"),
        "404 403 200 409 200 400");
  }
  void inbox_deletes_one(WebDriver& wd) {
    ASSERT_TRUE(wd.script("window.confirm = function () { return true; }; return 1;"));
    EXPECT_EQ(save(wd, "#inbox_all button"), "OK");
    ASSERT_TRUE(wd.go(base() + "/smsInboxAll.html?1&1"));
    EXPECT_TRUE(bench::Rig::wait_until([&] { return value_of(wd, "inbox_note.textContent") == "Inbox is Empty."; }, 15s,
                                       100ms));
  }
  std::string phones() { return body_of(http(app_.port(), "GET", "/phones", admin())); }
  // Saves the form shown and waits for its result on the page: "OK" or why not.
  std::string save(WebDriver& wd, const std::string& button = "#save_button") {
    if (!wd.click(button)) return "no " + button;
    return form_result(wd);
  }
};

TEST_F(TriggerBrowser, PagesRunForBothRolesAndTheFormsSaveTheStoredForm) {
  // The exchange chosen reached the daemons' settings.
  EXPECT_EQ(box_file(app_, "/var/config/mdmrelay.conf"), "exchange=complete\n");
  EXPECT_NE(app_.process().output().find("complete exchange"), std::string::npos);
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
  pick_lists_and_group_page(wd);
  csv_export_downloads(wd);
  phone_sends(wd, "+491", "Shift swap at 6?\nAnn", 3);
  inbox_finds_the_message(wd, "admin");
  logs_pages(wd);
  ASSERT_TRUE(wd.go(base() + "/logout"));
  login(wd, "user");
  inbox_finds_the_message(wd, "user");
  EXPECT_EQ(fetched(wd, "/data/csv-export").rfind("403 ", 0), 0u);
  ASSERT_TRUE(wd.go(base() + "/logout"));
  login(wd, "admin");
  ASSERT_TRUE(wd.go(base() + "/smsInboxAll.html?1&1"));
  bench::Rig::wait_until([&] { return value_of(wd, "document.querySelectorAll('#inbox_all button').length") == "1"; },
                         15s, 100ms);
  inbox_deletes_one(wd);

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
  std::string list = body_of(http(app_.port(), "GET", "/trigSms.html?1&1", admin()));
  EXPECT_NE(list.find("name=\"trig1\"> JOIN </textarea>"), std::string::npos) << list;

  // Edited: Unicode, listed as hexadecimal codes; the operator types text,
  // the page stores four hex digits a character.
  const std::string cyrillic = "\u0421\u0431\u043e\u0440 \u0432 10";  // "assembly at 10"
  const std::string cyrillic_hex = "04210431043E044000200432002000310030";
  ASSERT_TRUE(wd.go(base() + "/trigSmsedit.html?1&1"));
  bench::Rig::wait_until([&] { return value_of(wd, "location.search") == "?1"; }, 5s, 100ms);
  EXPECT_EQ(value_of(wd, "document.getElementById('indexno').value"), "1");
  wd.script("var s=document.getElementById('enctypes'); s.value='2'; handleOnChange(); return 1;");
  wd.script("document.getElementById('unitype').value='2'; handleOnChange(); return 1;");
  EXPECT_EQ(value_of(wd, "document.getElementById('trigmsg').value"), "JOIN");
  wd.script("document.getElementById('sms').value=''; return 1;");
  ASSERT_TRUE(wd.type("#sms", cyrillic));
  EXPECT_EQ(value_of(wd, "char_in.value + ' ' + sms_in.value"), "9 1");
  EXPECT_EQ(save(wd), "OK");
  list = body_of(http(app_.port(), "GET", "/trigSms.html?1&1", admin()));
  EXPECT_NE(list.find("> 4a;4f;49;4e </textarea>"), std::string::npos) << list;
  EXPECT_NE(list.find("Unicode Hexadecimal"), std::string::npos);
  // The edit page shows the text again, not its codes.
  ASSERT_TRUE(wd.go(base() + "/trigSmsedit.html?1&1"));
  bench::Rig::wait_until([&] { return value_of(wd, "location.search") == "?1"; }, 5s, 100ms);
  EXPECT_EQ(value_of(wd, "trigmsg.value + '|' + sms.value + '|' + unitype.value"), "JOIN|" + cyrillic + "|2");

  // An SMS "join" from a phone sets the trigger off: the broadcast message
  // goes to the group's member in UCS-2.
  phone_sends(wd, "+4930333", "join");
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] { return phones().find("<td>+491</td><td>sent</td><td>" + cyrillic_hex + "</td>") != std::string::npos; },
      30s, 300ms))
      << phones();

  // The dashboard of four modems: the broadcast counted on its modem, the
  // SMS in on theirs; the header's total counts it whichever modem sent it.
  ASSERT_TRUE(wd.emulate_screen(1366, 768, false)) << wd.last();
  ASSERT_TRUE(wd.go(base() + "/home.html"));
  const auto dash_sum = [&](const char* cls) {
    return value_of(wd, std::string("Array.from(document.querySelectorAll('#dash_table .") + cls +
                            "')).reduce((n, e) => n + parseInt(e.textContent, 10), 0)");
  };
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] {
        return value_of(wd, "document.querySelectorAll('#dash_charts svg.chart').length") == "4" &&
               dash_sum("sent-today") != "0" && dash_sum("received-today") != "0";
      },
      20s, 250ms))
      << value_of(wd, "(document.getElementById('dashboard') || {}).innerText");
  // A message sent on modem 4: the header's total, as loaded, comes to
  // every message the modems sent, without a statistics page opened.
  ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
  ASSERT_TRUE(wd.type("#recipients", "+4930777"));
  ASSERT_TRUE(wd.type("#text", "On modem four"));
  ASSERT_TRUE(wd.script("document.getElementById('modem').value = '4'; return 1;"));
  ASSERT_TRUE(wd.click("#send_button"));
  EXPECT_EQ(form_result(wd), "OK");
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] { return phones().find("<td>+4930777</td><td>sent</td><td>On modem four</td>") != std::string::npos; }, 30s,
      300ms))
      << phones();
  std::size_t sent_by_modems = 0;
  std::string header_total;
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] {
        const std::string sent_list = phones();
        sent_by_modems = 0;
        for (auto at = sent_list.find("</td><td>sent</td>"); at != std::string::npos;
             at = sent_list.find("</td><td>sent</td>", at + 1))
          ++sent_by_modems;
        wd.go(base() + "/home.html");
        header_total = value_of(wd, "document.getElementById('sent_total').textContent.trim()");
        return header_total == std::to_string(sent_by_modems);
      },
      20s, 300ms))
      << header_total << " shown, " << sent_by_modems << " sent";
  wd.script("document.getElementById('dashboard').scrollIntoView(); return 1;");
  std::ofstream(std::string(GW_BINARY_DIR) + "/screenshots/admin-home-dashboard-4.png") << wd.screenshot_png();

  // An action trigger's message and authentication.
  ASSERT_TRUE(wd.go(base() + "/trigTriggersedit.html?1&3"));
  bench::Rig::wait_until([&] { return value_of(wd, "location.search") == "?3"; }, 5s, 100ms);
  wd.script(
      "document.getElementById('sms').value='NEWSMS'; document.getElementById('authenticate').checked=false; return 1;");
  EXPECT_EQ(save(wd), "OK");
  list = body_of(http(app_.port(), "GET", "/trigTriggers.html?1", admin()));
  EXPECT_NE(list.find(">NEWSMS</textarea>"), std::string::npos) << list;
  EXPECT_NE(list.find("id=auth3>Disabled</td>"), std::string::npos);

  // The action trigger carried out from the text after its word; another,
  // which authenticates, refused for a sender not on the authentic list.
  phone_sends(wd, "+4930333", "newsms Meet at 10, gate B");
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] {
        return body_of(http(app_.port(), "GET", "/trigPreconfsms.html?1&1", admin()))
                   .find(">Meet at 10, gate B</textarea>") != std::string::npos;
      },
      30s, 300ms));
  phone_sends(wd, "+4930333", "ADDNO Eve,+4930999");
  const auto system_log = [&] { return body_of(http(app_.port(), "GET", "/statsSyslog.html?1", admin())); };
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] {
        return system_log().find(
                   "action trigger 1 (Add Number to Address Book, \"ADDNO\") from +4930333 "
                   "refused: +4930333 is not on the authentic list") != std::string::npos;
      },
      30s, 300ms))
      << system_log();
  const std::string log = system_log();
  EXPECT_NE(log.find("broadcast trigger 1 (\"JOIN\") from +4930333 carried out: job "), std::string::npos);
  EXPECT_NE(log.find("action trigger 3 (Add New Preconfigured SMS, \"NEWSMS\") from +4930333 carried out: "
                     "pre-configured SMS 2 added"),
            std::string::npos);
  // The statistics count both kinds.
  const std::string stats = body_of(http(app_.port(), "GET", "/statsCorvane.html?1&1", admin()));
  EXPECT_NE(stats.find("Broadcast Triggers Received </td><td align=\"center\" width=20%>&nbsp;&nbsp;&nbsp;1</td>"),
            std::string::npos)
      << stats;
  EXPECT_NE(stats.find("Action Triggers Received </td><td align=\"center\" width=20%>&nbsp;&nbsp;&nbsp;2</td>"),
            std::string::npos);
  // The outbox shows the broadcast as text, sent by "trigger".
  ASSERT_TRUE(wd.go(base() + "/smsSent.html?1&1"));
  EXPECT_NE(value_of(wd, "document.body.innerText").find("trigger"), std::string::npos);
  EXPECT_NE(
      value_of(wd, "Array.from(document.querySelectorAll('textarea')).map(t => t.value).join('|')").find(cyrillic),
      std::string::npos);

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
  list = body_of(http(app_.port(), "GET", "/trigSms.html?1&1", admin()));
  EXPECT_EQ(list.find("trig1"), std::string::npos);

  csv_import_of_a_large_file(wd);

  ASSERT_TRUE(wd.go(base() + "/logout"));
  login(wd, "user");
  every_page(wd, "user");
  EXPECT_EQ(value_of(wd,
                     "(function () { var r = new XMLHttpRequest(); r.open('POST', '/data/csv-import?upload=0', "
                     "false); r.send('Eve,+4971'); "
                     "return r.status; })()"),
            "403");
}

}  // namespace
