// The operator's sends in the browser, on a four-modem appliance: a send to
// a number and to a group spread over every modem, a modem that fails part
// of its share leaving the rest to another, a send the modem refuses
// shown as failed on the page it came from, a reload and a second post of
// the same form that send nothing, a refused form that keeps what was
// typed; as administrator and as ordinary user.
#include "browser_fixture.h"

#include "bench/modem-sim/client.h"

#include <gtest/gtest.h>

namespace appliance_test {
namespace {

using namespace std::chrono_literals;

class SendBrowser : public BrowserTest {
 protected:
  int modems() const override { return 4; }

  // Posts one form as the administrator over HTTP (no one-time id: the
  // front's plain answer page).
  void post(const std::string& fields) {
    if (cookie_.empty()) {
      const auto reply = http(app_.port(), "POST", "/login", "", "username=admin&password=admin");
      cookie_ = session_cookie(reply);
      token_ = reply.substr(reply.find("gw_form_token=") + 14, 32);
    }
    EXPECT_NE(
        http(app_.port(), "POST", "/action", cookie_, fields + "&form_token=" + token_).find("<p id=\"result\">OK</p>"),
        std::string::npos)
        << fields;
  }
  std::string outbox_count() { return box_file(app_, "/var/run/outbox_count"); }
  // Fills the Send SMS page's form and keeps its body for a second post.
  void fill_send(WebDriver& wd, const std::string& modem, const std::string& to, const std::string& text) {
    ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
    ASSERT_TRUE(wd.script("modem.value = '" + modem + "'; return 1;"));
    ASSERT_TRUE(wd.type("#recipients", to));
    ASSERT_TRUE(wd.type("#text", text));
  }
  // Waits until the result box's progress line holds what.
  bool progress_shows(WebDriver& wd, const std::string& what, std::chrono::seconds bound = 60s) {
    return bench::Rig::wait_until([&] { return feedback_text(wd).find(what) != std::string::npos; }, bound, 200ms);
  }
  modem_sim::Client modem(int index) {
    return modem_sim::Client("/proc/" + std::to_string(logger_of(app_.process().pid())) + "/root/var/bench/modem-" +
                             std::string(1, char('a' + index)) + ".ctl");
  }
  std::string cookie_, token_;
};

TEST_F(SendBrowser, EverySendEndsTruthfullyOnThePageItCameFromAndIsNeverSentTwice) {
  for (int i = 1; i <= 12; ++i) {
    char entry[96];
    std::snprintf(entry, sizeof entry, "verb=add-entry&name=Guard%02d&number=%%2B49171000%02d&description=", i, i);
    post(entry);
  }
  std::string numbers;
  for (int i = 1; i <= 12; ++i)
    numbers += (i > 1 ? "," : "") + std::string("%2B49171000") + (i < 10 ? "0" : "") + std::to_string(i);
  post("verb=add-members&group=Night+Shift&numbers=" + numbers);

  WebDriver wd(driver_port_);
  ASSERT_TRUE(wd.start()) << wd.last();
  // The web front's own pages look as the templates do, with the menu of
  // the session's role; before a login, none.
  const auto own_page_menu = [&](const std::string& path) {
    EXPECT_TRUE(wd.go(base() + path));
    return value_of(wd,
                    "document.title + '|' + (document.getElementById('topbar') ? Array.from(document.querySelectorAll("
                    "'#topbar a')).map(function (a) { return a.textContent; }).join(',') : 'no menu') + '|' + "
                    "(document.getElementById('menu') !== null) + '|' + getComputedStyle(document.body).fontFamily");
  };
  const std::string template_font = [&] {
    EXPECT_TRUE(wd.go(base() + "/login"));
    return value_of(wd, "getComputedStyle(document.body).fontFamily");
  }();
  EXPECT_EQ(own_page_menu("/no/such/place"), "Not found|no menu|false|" + template_font);
  login(wd, "admin");
  EXPECT_EQ(own_page_menu("/no/such/place"), "Not found|Home,SMS Services,Status,Logs,Log out|true|" + template_font);

  // A send to one number: the result on the Send SMS page, with the menu,
  // followed until the modem sent it.
  fill_send(wd, "0", "+4915100001", "Gate closes at six");
  ASSERT_TRUE(
      wd.script("gwSendSubmit(); sessionStorage.setItem('again', new URLSearchParams(new "
                "FormData(send_form)).toString()); return 1;"));
  const std::string before = outbox_count();
  ASSERT_TRUE(wd.click("#send_button"));
  EXPECT_EQ(form_result(wd), "OK") << feedback_text(wd);
  EXPECT_EQ(location(wd), "/smsSend.html");
  EXPECT_EQ(value_of(wd, "document.getElementById('topbar') !== null"), "true");
  EXPECT_TRUE(progress_shows(wd, "Now: sent (modem ")) << feedback_text(wd);
  const std::string after = outbox_count();
  EXPECT_NE(after, before);

  // A reload of the result sends nothing; the same form posted again
  // (what a browser's resubmission does) gets the first result.
  const std::string first_words = value_of(wd, "gw_feedback_text.textContent");
  ASSERT_TRUE(wd.script("location.reload(); return 1;"));
  EXPECT_EQ(form_result(wd), "OK");
  ASSERT_TRUE(
      wd.script("var f = document.createElement('form'); f.method = 'post'; f.action = '/action';"
                "new URLSearchParams(sessionStorage.getItem('again')).forEach(function (v, k) {"
                "  var i = document.createElement('input'); i.type = 'hidden'; i.name = k; i.value = v;"
                "  f.appendChild(i); });"
                "document.body.appendChild(f); HTMLFormElement.prototype.submit.call(f); return 1;"));
  EXPECT_EQ(form_result(wd), "OK");
  EXPECT_EQ(value_of(wd, "gw_feedback_text.textContent"), first_words);
  EXPECT_EQ(outbox_count(), after);

  // A group of 12 with "Any": one job a modem, every modem sends.
  ASSERT_TRUE(bench::Rig::wait_until(
      [&] {
        const std::string s = box_file(app_, "/var/run/ld_modem_state");
        return s.find("0 free") != std::string::npos && s.find("1 free") != std::string::npos &&
               s.find("2 free") != std::string::npos && s.find("3 free") != std::string::npos;
      },
      60s, 200ms))
      << box_file(app_, "/var/run/ld_modem_state");
  fill_send(wd, "0", "group:Night Shift", "Shift change at ten");
  ASSERT_TRUE(wd.click("#send_button"));
  EXPECT_EQ(form_result(wd), "OK") << feedback_text(wd);
  EXPECT_NE(feedback_text(wd).find("The message to 12 numbers is queued, shared among the free modems."),
            std::string::npos)
      << feedback_text(wd);
  EXPECT_TRUE(progress_shows(wd, "Now, of 12: 12 sent (modems 1, 2, 3, 4).", 120s)) << feedback_text(wd);
  const std::string phones = body_of(http(app_.port(), "GET", "/phones", cookie_));
  for (int m = 1; m <= 4; ++m) {
    const std::size_t at = phones.find("<table id=\"sent" + std::to_string(m) + "\">");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(phones.substr(at, phones.find("</table>", at) - at).find("Shift change at ten"), std::string::npos)
        << "modem " << m;
  }

  // Modem 2 fails the first number of its share and sends the rest: the
  // number it did not send goes to another modem, so each of the 12 is
  // sent once.
  ASSERT_TRUE(bench::Rig::wait_until(
      [&] {
        const std::string s = box_file(app_, "/var/run/ld_modem_state");
        return s.find("0 free") != std::string::npos && s.find("1 free") != std::string::npos &&
               s.find("2 free") != std::string::npos && s.find("3 free") != std::string::npos;
      },
      60s, 200ms))
      << box_file(app_, "/var/run/ld_modem_state");
  auto stopping = modem(1);
  ASSERT_TRUE(stopping.fault_error(3, "AT+CMGS")) << stopping.last_error();
  fill_send(wd, "0", "group:Night Shift", "Second shift at eleven");
  ASSERT_TRUE(wd.click("#send_button"));
  EXPECT_EQ(form_result(wd), "OK") << feedback_text(wd);
  EXPECT_TRUE(progress_shows(wd, "Now, of 12: 12 sent (modems 1, 2, 3, 4).", 120s)) << feedback_text(wd);
  EXPECT_NE(box_file(app_, "/var/log/system.log").find("by modem 2: its numbers not sent (1 of 3) go to modem "),
            std::string::npos);
  const std::string resent = body_of(http(app_.port(), "GET", "/phones", cookie_));
  for (int i = 1; i <= 12; ++i) {
    const std::string row = std::string("<tr><td>+49171000") + (i < 10 ? "0" : "") + std::to_string(i) +
                            "</td><td>sent</td><td>Second shift at eleven</td></tr>";
    std::size_t times = 0;
    for (std::size_t at = resent.find(row); at != std::string::npos; at = resent.find(row, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << row;
  }

  // Modem 2 refuses every send: the message ends failed, on the page the
  // operator is on, with the link to that modem's failure log.
  auto refusing = modem(1);
  ASSERT_TRUE(refusing.fault_error(modem_sim::forever, "AT+CMGS")) << refusing.last_error();
  fill_send(wd, "2", "+4915100002", "Refused here");
  ASSERT_TRUE(wd.click("#send_button"));
  EXPECT_EQ(form_result(wd), "OK") << feedback_text(wd);
  EXPECT_TRUE(progress_shows(wd, "Now: not sent: the modem refused or could not send it (modem 2).", 90s))
      << feedback_text(wd);
  EXPECT_NE(value_of(wd, "document.getElementById('gw_feedback_faillog2').getAttribute('href')")
                .find("statsSmsfaillog.html?1&2"),
            std::string::npos);
  ASSERT_TRUE(wd.go(base() + "/smsSent.html?1"));
  // The outbox: the failed row's reason beside its modem field.
  EXPECT_EQ(value_of(wd,
                     "Array.from(document.querySelectorAll('td.celltop')).map(function (td) { return "
                     "td.textContent; }).filter(function (t) { return t.indexOf('Modem2 (failed)') === 0; })[0]"),
            "Modem2 (failed)Not sent: the modem refused it or could not send it. Failure log of modem 2");
  // Its link opens the modem's failure log at the row's line, marked and
  // in view (the page read again until the system logger wrote it).
  const std::string log_link = value_of(wd, "document.querySelector('a.faillog').href");
  EXPECT_NE(log_link.find("statsSmsfaillog.html?1&2#failed=%2B4915100002%40"), std::string::npos) << log_link;
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] {
        wd.go("about:blank");  // a load of its own, not a move within the page
        wd.go(log_link);
        return value_of(wd,
                        "document.getElementById('log_line') ? document.getElementById('log_line').textContent : ''")
                   .find("[FAILED TO] : +4915100002 : [MSG] : Refused here") != std::string::npos;
      },
      30s, 500ms))
      << value_of(wd, "document.getElementById('log').textContent");
  EXPECT_EQ(value_of(wd,
                     "(function () { var r = document.getElementById('log_line').getBoundingClientRect();"
                     " return r.top >= 0 && r.bottom <= window.innerHeight; })()"),
            "true");

  // A pick list's window shows no menu.
  ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
  ASSERT_TRUE(wd.script("window.picked = window.open(gwOwnLink('viewGrp.html?0&1'), 'windw'); return 1;"));
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] {
        return value_of(wd,
                        "picked.document.readyState === 'complete' && picked.document.getElementById('topbar') "
                        "!== null && picked.document.getElementById('topbar').offsetParent === null") == "true";
      },
      10s, 100ms));
  wd.script("picked.close(); return 1;");

  // The ordinary user: a refused form keeps what was typed; a refused send
  // ends failed, its reason in words (the failure log is the
  // administrator's page).
  login(wd, "user");
  EXPECT_EQ(own_page_menu("/phones"), "Refused|Home,SMS Services,Log out|true|" + template_font);
  fill_send(wd, "0", "group:Nobody here", "Keep these words");
  ASSERT_TRUE(wd.click("#send_button"));
  EXPECT_EQ(form_result(wd), "refused: There is no group \"Nobody here\".");
  EXPECT_EQ(value_of(wd, "recipients.value + '|' + document.getElementById('text').value"),
            "group:Nobody here|Keep these words");
  fill_send(wd, "2", "+4915100003", "Refused for the user");
  ASSERT_TRUE(wd.click("#send_button"));
  EXPECT_EQ(form_result(wd), "OK") << feedback_text(wd);
  EXPECT_TRUE(progress_shows(wd, "The administrator finds the modem's reason in its failure log.", 90s))
      << feedback_text(wd);
  EXPECT_EQ(value_of(wd, "document.getElementById('gw_feedback_faillog2') === null"), "true");
  refusing.clear_faults();
  EXPECT_EQ(wd.errors(), "[]");
}

}  // namespace
}  // namespace appliance_test
