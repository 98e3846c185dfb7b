// Headless Chromium (Debian's, through chromedriver) drives the running
// appliance: every page for both roles without a script error, with the
// elements the page scripts rely on and no raw markup of a hostile entry;
// an SMS sent from the Send SMS page reaches the simulated modem; an SMS a
// phone sends in appears in the inbox as text. A screenshot of every page
// is saved under the build folder (screenshots/).
#include "running_appliance.h"
#include "webdriver.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace appliance_test;

constexpr const char* chromedriver = "/usr/bin/chromedriver";
constexpr const char* chromium = "/usr/bin/chromium";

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

std::vector<std::string> templates() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::string(GW_SOURCE_DIR) + "/bench/templates"))
    if (e.path().extension() == ".html") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(chromedriver, X_OK) != 0 || ::access(chromium, X_OK) != 0)
      GTEST_SKIP() << "Chromium is not installed (Debian packages chromium and chromium-driver)";
    const std::string why = app_.start(1);
    if (why.rfind("skip: ", 0) == 0) GTEST_SKIP() << why.substr(6);
    ASSERT_EQ(why, "");
    driver_port_ = free_port();
    bench::Launch l;
    l.argv = {chromedriver, "--port=" + std::to_string(driver_port_)};
    l.stdout_path = (std::filesystem::temp_directory_path() / "appliance-chromedriver.log").string();
    l.stderr_path = l.stdout_path;
    ASSERT_EQ(driver_.start(l), "");
    WebDriver probe(driver_port_);
    ASSERT_TRUE(bench::Rig::wait_until([&] { return probe.ready(); }, 30s, 100ms)) << probe.last();
    shots_ = std::string(GW_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots_);
  }
  void TearDown() override { driver_.stop(); }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(app_.port()); }
  void login(WebDriver& wd, const std::string& user) {
    ASSERT_TRUE(wd.go(base() + "/login")) << wd.last();
    ASSERT_TRUE(wd.type("#username", user)) << wd.last();
    ASSERT_TRUE(wd.type("#password", user)) << wd.last();
    ASSERT_TRUE(wd.click("#login_button")) << wd.last();
  }
  // Opens every page, checks it, keeps its screenshot.
  void every_page(WebDriver& wd, const std::string& role) {
    for (const auto& name : templates()) {
      ASSERT_TRUE(wd.go(base() + "/" + name + "?1&1")) << name << ": " << wd.last();
      EXPECT_EQ(wd.errors(), "[]") << role << " " << name;
      EXPECT_EQ(wd.script("return document.getElementById('topbar') !== null;").value_or(""), "true")
          << role << " " << name << ": the role header's menu is missing";
      EXPECT_EQ(wd.script("return document.querySelectorAll('img[src=\"x\"], script[src=\"x\"]').length;").value_or(""),
                "0")
          << role << " " << name << ": a hostile entry's markup was rendered";
      std::ofstream(shots_ + "/" + role + "-" + name.substr(0, name.size() - 5) + ".png") << wd.screenshot_png();
    }
  }

  RunningAppliance app_;
  bench::Process driver_;
  int driver_port_ = 0;
  std::string shots_;
};

TEST_F(Browser, EveryPageBothRolesASendAndAnIncomingSms) {
  // A hostile entry, through the form as an attacker with a login would post it.
  const std::string admin_cookie = app_.login("admin", "admin");
  const auto login_reply = http(app_.port(), "POST", "/login", "", "username=admin&password=admin");
  const std::string cookie = session_cookie(login_reply);
  const auto t = login_reply.find("gw_form_token=");
  ASSERT_NE(t, std::string::npos);
  const std::string token = login_reply.substr(t + 14, 32);
  EXPECT_NE(http(app_.port(), "POST", "/action", cookie,
                 "verb=add-entry&name=%3Cimg+src%3Dx+onerror%3Dalert(1)%3E&number=%2B4911&description=%3Cscript+src%3Dx%3E%3C%2Fscript%3E&form_token=" +
                     token)
                .find("<p id=\"result\">OK</p>"),
            std::string::npos);

  WebDriver wd(driver_port_);
  ASSERT_TRUE(wd.start()) << wd.last();
  login(wd, "admin");
  every_page(wd, "admin");

  // Send SMS: the text reaches the simulated modem.
  ASSERT_TRUE(wd.go(base() + "/smsSend.html"));
  ASSERT_TRUE(wd.type("#recipients", "+4917000111"))
      << wd.script("return location.href + ' ' + document.title;").value_or("");
  ASSERT_TRUE(wd.type("#text", "Browser says hi"));
  ASSERT_TRUE(wd.click("#send_button"));
  EXPECT_TRUE(bench::Rig::wait_until(
      [&] {
        return body_of(http(app_.port(), "GET", "/phones", cookie))
                   .find("<td>+4917000111</td><td>sent</td><td>Browser says hi</td>") != std::string::npos;
      },
      30s, 200ms))
      << body_of(http(app_.port(), "GET", "/phones", cookie));

  // A phone sends an SMS with markup in; the inbox shows it as text.
  ASSERT_TRUE(wd.go(base() + "/phones"));
  ASSERT_TRUE(wd.type("#phone_sender", "+4930333"));
  ASSERT_TRUE(wd.type("#phone_text", "<b>bold</b> & more"));
  ASSERT_TRUE(wd.click("#phone_send"));
  std::string texts;
  bench::Rig::wait_until(
      [&] {
        wd.go(base() + "/smsInbox.html?1&1");
        const auto v = wd.script("return Array.from(document.querySelectorAll('textarea')).map(t => t.value).join('|');");
        texts = json_string("{\"v\":" + v.value_or("\"\"") + "}", "v").value_or("");
        return texts.find("+4930333") != std::string::npos;
      },
      30s, 300ms);
  EXPECT_NE(texts.find("+4930333|<b>bold</b> & more"), std::string::npos) << texts;
  EXPECT_EQ(wd.script("return document.querySelectorAll('main b').length === document.querySelectorAll('main p b').length;")
                .value_or(""),
            "true");
  std::ofstream(shots_ + "/admin-smsInbox-received.png") << wd.screenshot_png();

  // The ordinary user.
  ASSERT_TRUE(wd.go(base() + "/logout"));
  login(wd, "user");
  every_page(wd, "user");
}

}  // namespace
