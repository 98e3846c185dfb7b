/*
 * Reads the settings and the CGI request, writes the response to standard output, and runs one
 * external program under a time bound. The CGI variables come from the process environment and the
 * body from descriptor 0. run_program forks, exec_page turns the child into the program, and
 * read_output collects its output in the parent until end of file, the deadline or the size limit.
 * Failures come back as empty values, nullopt or flags, except missing randomness, which ends the
 * process.
 */
#include "cgi_io.h"

#include "session.h"

#include <arpa/inet.h>
#include <crypt.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace web_front {
namespace {

constexpr std::size_t max_page = 4u << 20;
constexpr auto lock_poll = std::chrono::milliseconds(10);
constexpr const char* pagewright_stderr = "/var/bench/pagewright.stderr";
constexpr long long tick_interval_ms = 20;

// Falls back unless the whole text is a decimal number within low to high. With a range of 1 to
// 60000 and a fallback of 20000, "500" gives 500, while "500x", "0" and "70000" all give 20000.
long number_or(const std::string& text, long fallback, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high) return fallback;
  return v;
}

}  // namespace

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::optional<std::string> read_file(const std::string& path, std::size_t limit) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::string out;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, std::size_t(n));
    // A file over the limit yields nullopt, never a cut-off prefix; one of exactly limit bytes
    // still passes.
    if (out.size() > limit) return std::nullopt;
  }
  return out;
}

bool write_file(const std::string& path, std::string_view text, mode_t mode) {
  // Beside the target, so that rename stays within one file system and readers see either the old
  // file or the new one. The process id keeps concurrent CGI processes off each other's temporary
  // file.
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (fd.get() < 0) return false;
    if (::write(fd.get(), text.data(), text.size()) != ssize_t(text.size())) {
      ::unlink(tmp.c_str());
      return false;
    }
  }
  if (::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

// A missing file leaves the defaults standing. Lines without "=" and unknown keys are skipped, and
// blanks around "=" are not trimmed. A repeated key takes its last value, but an unusable number
// keeps what was set before it: 5000 followed by 0 stays 5000.
Config read_config() {
  Config c;
  const std::string text = read_file(config_file).value_or("");
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    const std::string line = text.substr(start, nl - start);
    start = nl + 1;
    const std::size_t eq = line.find('=');
    // Split at the first "=", so a value may itself contain one.
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "templates") c.templates = value;
    if (key == "pagewright") c.pagewright = value;
    if (key == "bin") c.bin = value;
    if (key == "time_scale") c.time_scale = value;
    if (key == "sql_timeout_ms") c.sql_timeout_ms = number_or(value, c.sql_timeout_ms, 1, 60000);
    if (key == "session_idle_seconds")
      c.session_idle_seconds = number_or(value, c.session_idle_seconds, 1, 86400L * 30);
    if (key == "session_lifetime_seconds")
      c.session_lifetime_seconds = number_or(value, c.session_lifetime_seconds, 1, 86400L * 365);
  }
  return c;
}

// With the default 20000 ms for SQL this gives 60000 ms; the highest accepted setting gives 100000
// ms.
long page_bound_ms(const Config& c) { return c.sql_timeout_ms + page_other_waits_ms; }

std::int64_t now_seconds() { return std::int64_t(std::time(nullptr)); }

// Both quote characters are replaced too, so the result also fits inside a quoted attribute. Text
// must pass through once only: a second pass turns "&lt;" into "&amp;lt;".
std::string html_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// extra holds complete header lines, each ending in CR LF; the format's last CR LF is the blank
// line that ends the headers.
void respond(int status, const std::string& type, std::string_view body, const std::string& extra) {
  std::printf(
      "Status: %d\r\nContent-Type: %s\r\nX-Content-Type-Options: nosniff\r\n"
      "Content-Security-Policy: frame-ancestors 'self'\r\nCache-Control: no-store\r\n%s\r\n",
      status, type.c_str(), extra.c_str());
  std::fwrite(body.data(), 1, body.size(), stdout);
  std::fflush(stdout);
}

namespace {
std::function<PageRole()>& page_role_source() {
  static std::function<PageRole()> source;
  return source;
}
}  // namespace

void set_page_role_source(std::function<PageRole()> source) { page_role_source() = std::move(source); }

// Takes plain text and escapes it here, so callers must not escape it first.
void message_page(int status, const std::string& title, const std::string& text, const std::string& extra) {
  // The source runs while this static is being initialised, so it must not call message_page
  // itself.
  static const PageRole role = page_role_source() ? page_role_source()() : PageRole::none;
  const std::string body = own_page(role, html_escape(title),
                                    "<h1>" + html_escape(title) + "</h1>\n<p id=\"message\">" + html_escape(text) +
                                        "</p>\n<p><a href=\"/\">Home</a></p>");
  respond(status, "text/html; charset=utf-8", body, extra);
}

void redirect(const std::string& to, const std::string& extra) {
  // Status 303 makes the browser fetch the target with GET even after a POST.
  respond(303, "text/html; charset=utf-8", "<a href=\"" + html_escape(to) + "\">continue</a>\n",
          "Location: " + to + "\r\n" + extra);
}

std::string random_bytes(std::size_t n) {
  std::string out(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::getrandom(out.data() + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) std::abort();  // no randomness: never hand out a guessable session
    got += std::size_t(r);
  }
  return out;
}

std::string crypt_text(const std::string& phrase, const char* setting) {
  crypt_data data{};
  const char* h = ::crypt_r(phrase.c_str(), setting, &data);
  // crypt_r reports failure either by null or by a string starting with "*"; both become "". The
  // result points into data, so it is copied out on return.
  if (h == nullptr || h[0] == '*') return "";
  return h;
}

FileLock::FileLock(const char* path) : fd_(::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0660)) {
  if (fd_.get() < 0) return;
  while (::flock(fd_.get(), LOCK_EX) != 0)
    if (errno != EINTR) return;
  held_ = true;
}

FileLock::FileLock(const char* path, std::chrono::milliseconds bound)
    : fd_(::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0660)) {
  if (fd_.get() < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The lock is tried before the clock is checked, so even a bound of zero gets one attempt.
  while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(lock_poll);
  }
  held_ = true;
}

std::string read_body() {
  const long length = std::strtol(env("CONTENT_LENGTH").c_str(), nullptr, 10);
  // A body over max_body is dropped whole, not shortened.
  if (length <= 0 || std::size_t(length) > max_body) return "";
  std::string body(std::size_t(length), '\0');
  std::size_t got = 0;
  while (got < body.size()) {
    const ssize_t n = ::read(0, body.data() + got, body.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  body.resize(got);
  return body;
}

std::string raw_query() {
  const std::string uri = env("REQUEST_URI");
  const std::size_t q = uri.find('?');
  if (uri.empty()) return env("QUERY_STRING");
  // A REQUEST_URI without "?" means an empty query; QUERY_STRING serves only when REQUEST_URI is
  // absent or empty.
  return q == std::string::npos ? "" : uri.substr(q + 1);
}

std::string client_address() {
  std::string a = env("REMOTE_ADDR");
  unsigned char bytes[16];
  if (::inet_pton(AF_INET, a.c_str(), bytes) == 1 || ::inet_pton(AF_INET6, a.c_str(), bytes) == 1) return a;
  return "unknown";
}

namespace {

// In the child after fork(): standard output into the pipe's write end,
// standard error to pagewright's log, then the program.
[[noreturn]] void exec_page(int out_end, std::vector<char*>& argv, std::vector<char*>& envp) {
  ::dup2(out_end, 1);
  const int err = ::open(pagewright_stderr, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0660);
  if (err >= 0) ::dup2(err, 2);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

// The program's output from fd into result until it ends; result.overran
// when the deadline passes or the output grows beyond a page's size. tick
// (if set) is called at least every tick_interval_ms meanwhile.
void read_output(int fd, std::chrono::steady_clock::time_point deadline, const std::function<void()>& tick,
                 ProgramResult& result) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Returning here also keeps a negative timeout from poll, which would wait without end.
    if (left.count() <= 0) {
      result.overran = true;
      return;
    }
    if (tick) tick();
    pollfd p{fd, POLLIN, 0};
    // With a tick, the wait is cut to 20 ms so the loop comes round to call it even when the
    // program is silent.
    const int r = ::poll(&p, 1, tick ? int(std::min<long long>(left.count(), tick_interval_ms)) : int(left.count()));
    if (r <= 0) continue;
    char buf[16384];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    result.output.append(buf, std::size_t(n));
    if (result.output.size() > max_page) {
      result.overran = true;
      return;
    }
  }
}

}  // namespace

ProgramResult run_program(const std::vector<std::string>& args, const std::vector<std::string>& envs,
                          std::chrono::milliseconds bound, const std::function<void()>& tick) {
  ProgramResult result;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  std::vector<char*> argv, envp;
  // execve wants writable char pointers, so the strings are copied; a and e must stay unchanged
  // while argv and envp point into them. All of this is built before fork, leaving the child
  // little to do before exec.
  std::vector<std::string> a = args, e = envs;
  argv.reserve(a.size() + 1);
  envp.reserve(e.size() + 1);
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return result;
  }
  if (pid == 0) exec_page(out[1], argv, envp);
  ::close(out[1]);
  // The parent's write end is closed by now; left open, it would keep the read from ever reaching
  // end of file.
  Fd rd(out[0]);
  read_output(rd.get(), std::chrono::steady_clock::now() + bound, tick, result);
  if (result.overran) ::kill(pid, SIGKILL);
  int status = 0;
  // Waits after a kill as well, so no zombie remains.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // 127 is what exec_page exits with when execve fails, so it counts as not run. An exit status of
  // 1 still gives ran true with status 1; death by a signal leaves status at -1.
  result.ran = !result.overran && WIFEXITED(status) && WEXITSTATUS(status) != 127;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// This is the program's entire environment when passed to run_program; the CGI variables are not
// handed on. An empty bin adds no colon, since an empty PATH entry would mean the current
// directory.
std::vector<std::string> page_environment(const Config& c) {
  std::vector<std::string> e = {
      "PATH=" + (c.bin.empty() ? std::string() : c.bin + ":") + "/usr/sbin:/usr/bin:/sbin:/bin",
      "PAGEWRIGHT_SQL_TIMEOUT_MS=" + std::to_string(c.sql_timeout_ms)};
  if (!c.time_scale.empty()) e.push_back("PAGEWRIGHT_TIME_SCALE=" + c.time_scale);
  return e;
}

}  // namespace web_front
