/*
 * Drives a browser by sending chromedriver one HTTP request for each step and picking the answers
 * out of the JSON replies by text search, without a parser. The requests go through call(), which
 * keeps the reply's body in last_; most steps then succeed if that body holds no "error" key.
 * start() must come first, since it fills session_, which is part of the path of every later step,
 * and the destructor ends that session. Elements are looked up by selector again for each action,
 * and scripts return their results as JSON text.
 */
#include "webdriver.h"

#include "bench/common/http_client.h"

#include <chrono>
#include <cstdio>

namespace appliance_test {
namespace {

// The WebDriver standard's fixed key for an element reference; find() reads the element's id from
// under it.
constexpr const char* element_key = "element-6066-11e4-a52e-4f735466cecf";

}  // namespace

// Takes the first place where the quoted key occurs, at any depth, so it suits replies in which
// that key comes first. A value that is not a string, such as null or an object, gives nullopt.
std::optional<std::string> json_string(const std::string& text, const std::string& key) {
  const std::string k = "\"" + key + "\"";
  auto at = text.find(k);
  if (at == std::string::npos) return std::nullopt;
  at = text.find(':', at + k.size());
  if (at == std::string::npos) return std::nullopt;
  at = text.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string::npos || text[at] != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return out;
    if (c != '\\' || i + 1 >= text.size()) {
      out.push_back(c);
      continue;
    }
    // The index moves on to the escaped character, so an escaped quote is added to the result and
    // does not end the string.
    const char e = text[++i];
    switch (e) {
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'u': {
        // All four digits must be there before they are cut out; a text that ends earlier gives
        // nullopt.
        if (i + 4 >= text.size()) return std::nullopt;
        const unsigned v = unsigned(std::stoul(text.substr(i + 1, 4), nullptr, 16));
        i += 4;
        if (v < 0x80) {
          out.push_back(char(v));
        } else if (v < 0x800) {
          out.push_back(char(0xc0 | (v >> 6)));
          out.push_back(char(0x80 | (v & 0x3f)));
        } else {
          out.push_back(char(0xe0 | (v >> 12)));
          out.push_back(char(0x80 | ((v >> 6) & 0x3f)));
          out.push_back(char(0x80 | (v & 0x3f)));
        }
        break;
      }
      // The quote, the backslash and the slash stand for themselves.
      default:
        out.push_back(e);
    }
  }
  // The text ended before the closing quote, so the part read so far is dropped.
  return std::nullopt;
}

std::string json_quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(char(c));
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out.push_back(char(c));
    }
  }
  return out + "\"";
}

// Each character adds six bits, and a byte is taken off the top as soon as eight are there. "TWE="
// gives 12 bits after TW, so 'M' comes out and four stay; E makes ten, 'a' comes out, and the last
// two are dropped.
std::string base64_decode(const std::string& s) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : s) {
    const int v = value(c);
    // Padding and line breaks carry no bits and are passed over.
    if (v < 0) continue;
    bits = (bits << 6) | unsigned(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      // Bits already used stay above the new ones until they are shifted out; the mask keeps them
      // out of the byte.
      out.push_back(char((bits >> count) & 0xff));
    }
  }
  return out;
}

// The session is empty if start() was not called or got no id, and then there is nothing to end.
// Otherwise the browser would stay open in chromedriver.
WebDriver::~WebDriver() {
  if (!session_.empty()) call("DELETE", "/session/" + session_);
}

std::string WebDriver::call(const std::string& method, const std::string& path, const std::string& body) {
  bench::http::Request r;
  r.method = method;
  r.target = path;
  r.version = "HTTP/1.1";
  r.headers = {{"Host", "127.0.0.1"}, {"Connection", "close"}};
  bench::http::set_body(r, "application/json", body);
  // Read to the end of the body its Content-Length announces (the driver
  // may keep the connection open).
  const std::string response =
      bench::http::exchange(bench::http::loopback(port_, "127.0.0.1", std::chrono::seconds(60)),
                            bench::http::wire_text(r), bench::http::ReadUntil::announced_length);
  // The headers end at the first empty line. Without one the whole text is kept, so that last()
  // can still show what came back.
  const auto at = response.find("\r\n\r\n");
  last_ = at == std::string::npos ? response : response.substr(at + 4);
  return last_;
}

// Needs no session, so it can be polled before start().
bool WebDriver::ready() { return call("GET", "/status").find("\"ready\":true") != std::string::npos; }

bool WebDriver::start() {
  // Without its sandbox Chromium can also run as root, as in a container, and
  // --disable-dev-shm-usage keeps it from depending on a large /dev/shm.
  const std::string r =
      call("POST", "/session",
           R"({"capabilities":{"alwaysMatch":{"goog:chromeOptions":{"args":["--headless=new",)"
           R"("--no-sandbox","--disable-gpu","--disable-dev-shm-usage","--window-size=1280,900"]}}}})");
  const auto id = json_string(r, "sessionId");
  if (!id) return false;
  session_ = *id;
  // Script errors, and the ids the page looked up while loading but did
  // not find (window.__gwMissingIds), recorded before any page script runs.
  const std::string collector =
      "window.__gwErrors=[];window.addEventListener('error',function(e){window.__gwErrors.push(String(e.message));});"
      "window.__gwMissingIds=[];window.__gwLoading=true;"
      "window.addEventListener('load',function(){setTimeout(function(){window.__gwLoading=false;},0);});"
      "(function(){var get=Document.prototype.getElementById;"
      "Document.prototype.getElementById=function(id){var e=get.call(this,id);"
      "if(e===null&&window.__gwLoading&&window.__gwMissingIds.indexOf(String(id))<0)"
      "window.__gwMissingIds.push(String(id));return e;};})();";
  // The collector applies only to documents opened from now on, so pages must be opened after
  // start(). Its loading flag falls in a zero timeout after the load event, so lookups made by the
  // page's own load handlers still count.
  call("POST", "/session/" + session_ + "/goog/cdp/execute",
       R"({"cmd":"Page.addScriptToEvaluateOnNewDocument","params":{"source":)" + json_quote(collector) + "}}");
  return last_.find("\"error\"") == std::string::npos;
}

// By the standard's default the driver answers once the page has loaded, so find() can follow at
// once.
bool WebDriver::go(const std::string& url) {
  call("POST", "/session/" + session_ + "/url", "{\"url\":" + json_quote(url) + "}");
  return last_.find("\"error\"") == std::string::npos;
}

std::optional<std::string> WebDriver::find(const std::string& css) {
  const std::string r = call("POST", "/session/" + session_ + "/element",
                             "{\"using\":\"css selector\",\"value\":" + json_quote(css) + "}");
  // An error reply has no element key, so no match gives nullopt.
  return json_string(r, element_key);
}

bool WebDriver::type(const std::string& css, const std::string& text) {
  const auto e = find(css);
  if (!e) return false;
  // The field is emptied first, since sent keys are added to what it already holds.
  call("POST", "/session/" + session_ + "/element/" + *e + "/clear", "{}");
  call("POST", "/session/" + session_ + "/element/" + *e + "/value", "{\"text\":" + json_quote(text) + "}");
  return last_.find("\"error\"") == std::string::npos;
}

bool WebDriver::click(const std::string& css) {
  const auto e = find(css);
  if (!e) return false;
  call("POST", "/session/" + session_ + "/element/" + *e + "/click", "{}");
  return last_.find("\"error\"") == std::string::npos;
}

// The text runs as the body of a function, so it needs a return to give a value.
std::optional<std::string> WebDriver::script(const std::string& body) {
  const std::string r =
      call("POST", "/session/" + session_ + "/execute/sync", "{\"script\":" + json_quote(body) + ",\"args\":[]}");
  if (r.find("\"error\"") != std::string::npos) return std::nullopt;
  const auto at = r.find("\"value\":");
  if (at == std::string::npos) return std::nullopt;
  // The value is the reply's last member: {"value":"[]"} leaves "[]" with its quotes once the
  // closing brace is taken off.
  std::string v = r.substr(at + 8);
  while (!v.empty() && (v.back() == '}' || v.back() == '\n' || v.back() == ' ')) v.pop_back();
  return v;
}

std::string WebDriver::errors() {
  const auto v = script("return JSON.stringify(window.__gwErrors || ['no error collector']);");
  if (!v) return "[\"the errors could not be read\"]";
  // The list was turned into a string in the page, so it arrives quoted and escaped. Wrapping it
  // as the member v lets json_string undo that. A page without the collector yields a message and
  // not an empty list.
  return json_string("{\"v\":" + *v + "}", "v").value_or(*v);
}

std::string WebDriver::missing_ids() {
  const auto v = script("return JSON.stringify(window.__gwMissingIds || ['no id collector']);");
  if (!v) return "[\"the ids could not be read\"]";
  return json_string("{\"v\":" + *v + "}", "v").value_or(*v);
}

std::string WebDriver::screenshot_png() {
  const std::string r = call("GET", "/session/" + session_ + "/screenshot");
  // On an error the value is an object and not a string, so the result is empty.
  return base64_decode(json_string(r, "value").value_or(""));
}

std::vector<std::string> WebDriver::windows() {
  const std::string r = call("GET", "/session/" + session_ + "/window/handles");
  std::vector<std::string> out;
  const auto open = r.find('[');
  const auto close = r.find(']', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return out;
  // Steps from one opening quote to the next within the brackets: ["A","B"] gives A, then B.
  for (auto at = r.find('"', open); at != std::string::npos && at < close;) {
    const auto end = r.find('"', at + 1);
    if (end == std::string::npos || end > close) break;
    out.push_back(r.substr(at + 1, end - at - 1));
    at = r.find('"', end + 1);
  }
  return out;
}

bool WebDriver::switch_to(const std::string& handle) {
  call("POST", "/session/" + session_ + "/window", "{\"handle\":" + json_quote(handle) + "}");
  return last_.find("\"error\"") == std::string::npos;
}

// With a scale factor of 1, a screenshot has one pixel for each CSS pixel.
bool WebDriver::emulate_screen(int width, int height, bool mobile) {
  call("POST", "/session/" + session_ + "/goog/cdp/execute",
       R"({"cmd":"Emulation.setDeviceMetricsOverride","params":{"width":)" + std::to_string(width) + ",\"height\":" +
           std::to_string(height) + ",\"deviceScaleFactor\":1,\"mobile\":" + (mobile ? "true" : "false") + "}}");
  return last_.find("\"error\"") == std::string::npos;
}

}  // namespace appliance_test
