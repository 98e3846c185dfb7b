// Page cases: the real pagewright in the appliance box, with the value
// service stand-in where a case needs it.
#pragma once

#include "bench/common/escapes.h"
#include "tests/pages/engine/golden.h"
#include "tests/support/box_test.h"
#include "tests/support/process.h"
#include "tests/unit/pagewright-services/services_test_support.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace pagecase {

using testsupport::read_file;
using testsupport::write_file;

// Puts a file in place with content, or removes it for nullopt.
inline void put_file(const std::string& path, const std::optional<std::string>& content) {
  if (content)
    write_file(path, *content);
  else
    ::unlink(path.c_str());
}

// The build's stand-in tools (redboot_config) come first in PATH.
inline std::string path_with_bench_tools() {
  const char* path = std::getenv("PATH");
  return testsupport::binary("bench/bin") + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

// Decodes one datagram of the value service's record file: every byte as
// it is, "\\" for a backslash, "\xHH" for the others.
inline std::string decode(const std::string& text) { return bench::unescape_lenient(text); }

// A number as the pages print it.
inline std::string n(long long number) { return std::to_string(number); }

// The values of a page's options, in order.
inline std::vector<std::string> option_values(const std::string& page) {
  const std::string mark = "<option value=\"";
  std::vector<std::string> values;
  for (std::size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at)) {
    at += mark.size();
    values.push_back(page.substr(at, page.find('"', at) - at));
  }
  return values;
}

// A file a case puts in place, or removes for nullopt.
struct CaseFile {
  std::string path;
  std::optional<std::string> content;
};

// One case of a table of page cases: its name (which names its golden
// file), the files in place while it runs, the request words after the
// template path.
struct GoldenCase {
  std::string name;
  std::vector<CaseFile> files;
  std::vector<std::string> words;
};

// One record of a result file: the length of the three skipped bytes and
// the body, the three skipped bytes, the body.
inline std::string result_record(std::string_view body, std::string_view skipped = "^|^") {
  return std::to_string(body.size() + 3) + std::string(skipped) + std::string(body);
}

class PageCase : public testsupport::BoxTest {
 protected:
  // Runs pagewright with the words after the program name.
  testsupport::RunResult page(const std::vector<std::string>& words, std::vector<std::string> env = {}) {
    std::vector<std::string> argv = testsupport::product_command("pagewright");
    argv.insert(argv.end(), words.begin(), words.end());
    env.push_back("PATH=" + path_with_bench_tools());
    bool has_timeout = false;
    for (const auto& e : env) has_timeout |= e.starts_with("PAGEWRIGHT_GET_TIMEOUT_MS=");
    if (!has_timeout) env.push_back("PAGEWRIGHT_GET_TIMEOUT_MS=2000");
    bool has_sms_timeout = false;
    for (const auto& e : env) has_sms_timeout |= e.starts_with("PAGEWRIGHT_SMS_TIMEOUT_MS=");
    if (!has_sms_timeout) env.push_back("PAGEWRIGHT_SMS_TIMEOUT_MS=1000");
    return testsupport::run(argv, std::chrono::seconds(20), env);
  }

  // A page rendered over cut, binary or hostile settings files between
  // "[" and "]": it ends cleanly, and the "<q>" markup the files carry
  // reaches it only as text.
  static void expect_clean_end(const testsupport::RunResult& r, const std::string& what) {
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_FALSE(r.timed_out) << what;
    EXPECT_EQ(r.err, "") << what;
    EXPECT_EQ(r.out.find("<q>"), std::string::npos) << what << ": " << r.out;
    EXPECT_TRUE(r.out.starts_with("[") && r.out.ends_with("]")) << what;
  }

  // Writes a template below /var/www and returns its path.
  std::string tmpl(const std::string& name, const std::string& content) {
    const std::string path = "/var/www/" + name;
    write_file(path, content);
    return path;
  }

  // Runs pagewright on the template name holding text, with the words after
  // its path.
  testsupport::RunResult render(const std::string& name, const std::string& text,
                                const std::vector<std::string>& words = {}, std::vector<std::string> env = {}) {
    std::vector<std::string> argv = {tmpl(name, text)};
    argv.insert(argv.end(), words.begin(), words.end());
    return page(argv, std::move(env));
  }

  // The user the pages run for.
  static void sign_in(int user) { write_file("/var/run/user_id", "id=" + std::to_string(user) + "\n"); }

  // Renders the template name holding text for each case, with the case's
  // files in place: the page ends normally and prints its golden text.
  void expect_golden_cases(const std::string& name, const std::string& text, const std::vector<GoldenCase>& cases) {
    for (const GoldenCase& c : cases) {
      SCOPED_TRACE(c.name);
      for (const CaseFile& f : c.files) put_file(f.path, f.content);
      const auto r = render(name, text, c.words);
      EXPECT_EQ(r.status, 0);
      EXPECT_FALSE(r.timed_out);
      expect_golden(c.name, r.out);
    }
  }

  // Starts the value service with the given values file.
  void start_values(const std::string& values, const std::vector<std::string>& options = {}) {
    write_file("/var/bench/values.conf", values);
    std::vector<std::string> argv = {testsupport::binary("bench/stand-ins/value-service/value-service")};
    argv.insert(argv.end(), options.begin(), options.end());
    ASSERT_TRUE(values_.start(argv)) << values_.error();
    ASSERT_TRUE(values_.wait_for_line("ready"));
  }

  // The datagrams the value service received, decoded, in order.
  std::vector<std::string> received() const {
    std::vector<std::string> out;
    const std::string log = read_file("/var/bench/value-service-received");
    std::size_t at = 0;
    while (at < log.size()) {
      const std::size_t end = log.find('\n', at);
      const std::string line = log.substr(at, end - at);
      at = end == std::string::npos ? log.size() : end + 1;
      // <port> <count> <bytes>
      const std::size_t s1 = line.find(' '), s2 = line.find(' ', s1 + 1);
      const std::string bytes = decode(line.substr(s2 + 1));
      EXPECT_EQ(std::to_string(bytes.size()), line.substr(s1 + 1, s2 - s1 - 1));
      out.push_back(bytes);
    }
    return out;
  }

  // Starts the SMS server double answering by request prefix (the replies
  // file's escapes apply; "@silent" answers nothing; unmatched requests
  // get "OK").
  void start_sms_server(const std::vector<std::pair<std::string, std::string>>& replies,
                        const std::vector<std::string>& options = {}) {
    servicestest::write_replies(replies);
    ASSERT_TRUE(sms_server_.start(options)) << sms_server_.error();
  }

  // Sets the SMS server double's replies and forgets the requests it has
  // received; the double is started once per test.
  void serve(const std::vector<std::pair<std::string, std::string>>& replies) {
    if (!sms_serving_) {
      start_sms_server(replies);
      sms_serving_ = true;
      return;
    }
    servicestest::write_replies(replies);
    write_file(servicestest::received_file, "");
  }

  // The request texts the SMS server double received, in order (the length
  // datagrams left out).
  static std::vector<std::string> sms_requests() {
    std::vector<std::string> out;
    for (const auto& d : servicestest::received())
      if (d.kind == "request") out.push_back(d.bytes);
    return out;
  }

  testsupport::Child values_;
  servicestest::SmsDouble sms_server_;
  bool sms_serving_ = false;
};

}  // namespace pagecase
