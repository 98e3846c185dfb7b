// A small WebDriver client for chromedriver (HTTP and JSON on loopback),
// enough for the browser tests: a session of headless Chromium, pages,
// elements, keys, clicks, scripts and screenshots. Calls return "" or
// nullopt on failure and keep the last response for the test's message.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace appliance_test {

// The JSON string value after "key": in text (unescaped), or nullopt.
std::optional<std::string> json_string(const std::string& text, const std::string& key);
std::string json_quote(const std::string& s);
std::string base64_decode(const std::string& s);

class WebDriver {
 public:
  explicit WebDriver(int port) : port_(port) {}
  ~WebDriver();
  // A headless Chromium session; every new document first gets a
  // collector of script errors and of the ids looked up in vain.
  bool start();
  // True once chromedriver takes sessions.
  bool ready();
  bool go(const std::string& url);
  // The element id of the first match of a CSS selector.
  std::optional<std::string> find(const std::string& css);
  bool type(const std::string& css, const std::string& text);
  bool click(const std::string& css);
  // Runs a script; its return value as JSON text.
  std::optional<std::string> script(const std::string& body);
  // The script errors the page met so far (a JSON array).
  std::string errors();
  // The ids getElementById did not find while the page loaded (a JSON array).
  std::string missing_ids();
  std::string screenshot_png();
  // The session's windows (the first the one it opened with), and the
  // window the next calls act in (a pick list's pop-up, then back).
  std::vector<std::string> windows();
  bool switch_to(const std::string& handle);
  // The pages laid out as on a screen of that many CSS pixels; a phone
  // (mobile) heeds the pages' viewport as a phone's browser does.
  bool emulate_screen(int width, int height, bool mobile);
  const std::string& last() const { return last_; }

 private:
  std::string call(const std::string& method, const std::string& path, const std::string& body = "");
  int port_;
  std::string session_;
  std::string last_;
};

}  // namespace appliance_test
