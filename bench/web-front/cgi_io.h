// The CGI adapter's thin layer: its settings, the request's environment and
// body, files replaced whole, responses, locks and the bounded run of a
// program. Everything that decides lives in the pure modules beside it.
#pragma once

#include "own_pages.h"

#include "common-corvane/fd/fd.h"

#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web_front {

// /var/bench/web-front.conf, one "key=value" a line.
struct Config {
  std::string templates;
  std::string pagewright;
  std::string bin;
  std::string time_scale;  // PAGEWRIGHT_TIME_SCALE for the pages' waits on the daemons
  // The inbox and outbox pages' wait for the SQL display service, passed on
  // as PAGEWRIGHT_SQL_TIMEOUT_MS; the page's 20 s unless set.
  long sql_timeout_ms = 20000;
  long session_idle_seconds = 30L * 60;
  long session_lifetime_seconds = 12L * 3600;
};
Config read_config();

// How long the front lets a page run (and waits for the locks of its shared
// files): above the longest wait of any page, the SQL display service's,
// plus the page's other waits (SMS server requests, "get" queries, the
// daemons' statistics), so that the page's own message reaches the browser.
inline constexpr long page_other_waits_ms = 40000;
long page_bound_ms(const Config& c);

using corvane::Fd;

std::string env(const char* name);
std::optional<std::string> read_file(const std::string& path, std::size_t limit = 1u << 20);
// Replaces path whole: a temporary file beside it, then rename.
bool write_file(const std::string& path, std::string_view text, mode_t mode = 0644);

// Seconds of the wall clock (the front's session and failure times).
std::int64_t now_seconds();

std::string html_escape(std::string_view s);
void respond(int status, const std::string& type, std::string_view body, const std::string& extra = "");
// A page of the front's own (own_pages.h) with a title and a line of text,
// the menu for the role the page role source gives (looked up once, when
// a page is first written).
void message_page(int status, const std::string& title, const std::string& text, const std::string& extra = "");
void set_page_role_source(std::function<PageRole()> source);
void redirect(const std::string& to, const std::string& extra = "");

std::string random_bytes(std::size_t n);
// crypt(3) of phrase with setting; "" when it fails.
std::string crypt_text(const std::string& phrase, const char* setting);

// An exclusive flock on a lock file, held for the life of the object; with
// a bound, held() tells whether it was had in time.
class FileLock {
 public:
  explicit FileLock(const char* path);
  FileLock(const char* path, std::chrono::milliseconds bound);
  bool held() const { return held_; }

 private:
  Fd fd_;
  bool held_ = false;
};

// The request body (CONTENT_LENGTH bytes, at most max_body), "" without.
inline constexpr std::size_t max_body = 8192;
std::string read_body();
// The query as the browser sent it (REQUEST_URI), not lighttpd's normalised
// QUERY_STRING.
std::string raw_query();
// The client's address (REMOTE_ADDR): an IP address, or "unknown".
std::string client_address();

struct ProgramResult {
  bool ran = false;      // started, ended by itself within the bound, not killed by a signal
  bool overran = false;  // killed at the bound or for too much output
  int status = -1;       // its exit status when it ran
  std::string output;    // its standard output
};
// Runs args[0] with args and envs (no shell), its standard error appended
// to the bench's pagewright log; killed at the bound.
// With tick, calls it at least every 20 ms while the program runs.
ProgramResult run_program(const std::vector<std::string>& args, const std::vector<std::string>& envs,
                          std::chrono::milliseconds bound, const std::function<void()>& tick = {});

// The environment of a pagewright run.
std::vector<std::string> page_environment(const Config& c);

}  // namespace web_front
