// The browser tests' fixture: a running appliance (one modem) and
// chromedriver driving Debian's headless Chromium; skipped with one line
// where Chromium is not installed or no appliance box can be made.
#pragma once

#include "running_appliance.h"
#include "webdriver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <filesystem>

namespace appliance_test {

inline constexpr const char* chromedriver = "/usr/bin/chromedriver";
inline constexpr const char* chromium = "/usr/bin/chromium";

// A loopback TCP port free at the time of asking.
inline int free_port() {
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

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace std::chrono_literals;
    if (::access(chromedriver, X_OK) != 0 || ::access(chromium, X_OK) != 0)
      GTEST_SKIP() << "Chromium is not installed (Debian packages chromium and chromium-driver)";
    START_OR_SKIP(app_, modems(), appliance_options());
    driver_port_ = free_port();
    bench::Launch l;
    l.argv = {chromedriver, "--port=" + std::to_string(driver_port_)};
    l.stdout_path = (std::filesystem::temp_directory_path() / "appliance-chromedriver.log").string();
    l.stderr_path = l.stdout_path;
    ASSERT_EQ(driver_.start(l), "");
    WebDriver probe(driver_port_);
    ASSERT_TRUE(bench::Rig::wait_until([&] { return probe.ready(); }, 30s, 100ms)) << probe.last();
  }
  void TearDown() override { driver_.stop(); }
  // The appliance's options beyond its modem count.
  virtual std::vector<std::string> appliance_options() const { return {}; }
  virtual int modems() const { return 1; }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(app_.port()); }
  // Logs in through the login form (the demo passwords are the user names)
  // and waits for the page the login leads to, so that the next page asked
  // for is not overtaken by the login's answer.
  void login(WebDriver& wd, const std::string& user) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(wd.go(base() + "/login")) << wd.last();
    ASSERT_TRUE(wd.type("#username", user)) << wd.last();
    ASSERT_TRUE(wd.type("#password", user)) << wd.last();
    ASSERT_TRUE(wd.click("#login_button")) << wd.last();
    ASSERT_TRUE(bench::Rig::wait_until(
        [&] {
          return value_of(wd, "location.pathname") != "/login" &&
                 value_of(wd, "document.readyState + (document.getElementById('topbar') !== null)") == "completetrue";
        },
        30s, 100ms))
        << location(wd);
  }
  // A script expression's value as text.
  std::string value_of(WebDriver& wd, const std::string& expression) {
    const auto v = wd.script("return String(" + expression + ");");
    return json_string("{\"v\":" + v.value_or("\"\"") + "}", "v").value_or("");
  }
  std::string location(WebDriver& wd) { return value_of(wd, "location.pathname + location.search"); }
  // After a form's post: waits for the result box on the page the form came
  // from; "OK" when the form was carried out, else "refused: <its words>"
  // ("no result" when none showed).
  std::string form_result(WebDriver& wd) {
    using namespace std::chrono_literals;
    std::string state;
    bench::Rig::wait_until(
        [&] {
          state = value_of(wd, "(document.getElementById('gw_feedback') || {}).className");
          return state == "feedback ok" || state == "feedback refused";
        },
        15s, 100ms);
    if (state == "feedback ok") return "OK";
    if (state != "feedback refused") return "no result";
    return "refused: " + feedback_text(wd);
  }
  // The result box's words and its progress line.
  std::string feedback_text(WebDriver& wd) {
    return value_of(wd,
                    "gw_feedback_text.textContent + (gw_feedback_progress.textContent ? ' ' + "
                    "gw_feedback_progress.textContent : '')");
  }

  RunningAppliance app_;
  bench::Process driver_;
  int driver_port_ = 0;
};

}  // namespace appliance_test
