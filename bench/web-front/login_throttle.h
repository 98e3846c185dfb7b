// Failed logins, counted per user name and per client address: after a few
// failures of a name (or from an address) each further attempt must wait a
// delay that doubles per failure, up to a cap. An attempt made before its
// wait is over is answered at once ("try again in N s"), never slept on; a
// success clears the counter of its own user name only. Pure: the counters
// are text in the failures file, cgi's login reads and replaces it under
// the front's lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace web_front {

struct ThrottlePolicy {
  int free_failures = 3;            // failures without any wait
  long first_delay_seconds = 1;     // the wait after the first failure beyond them
  long max_delay_seconds = 30;      // the wait never grows beyond this
  long forget_seconds = 900;        // a counter without a failure this long is dropped
  std::size_t max_counters = 1024;  // the oldest counters go beyond this
};

// One counter: "user:<hex of the name>" or "addr:<client address>".
struct FailureCounter {
  std::string key;
  int failures = 0;
  std::int64_t last_failure = 0;  // seconds of the clock the front uses
};

std::string user_counter_key(std::string_view user_name);
std::string address_counter_key(std::string_view address);

// The failures file: one "<key> <failures> <last failure>" line per counter;
// malformed lines are skipped.
std::vector<FailureCounter> parse_counters(std::string_view text);
std::string counters_text(const std::vector<FailureCounter>& counters);

// The wait after this many failures: 0 up to free_failures, then
// first_delay doubling per failure, at most max_delay.
long delay_after(int failures, const ThrottlePolicy& p);

// Seconds until the holder of key may try again (0: now).
long wait_seconds(const std::vector<FailureCounter>& counters, std::string_view key, std::int64_t now,
                  const ThrottlePolicy& p);

// Counts one failure of key at now.
void count_failure(std::vector<FailureCounter>& counters, std::string_view key, std::int64_t now);
// Takes one failure back (an attempt counted before its password was
// checked that turned out right); drops the counter at 0.
void take_back_failure(std::vector<FailureCounter>& counters, std::string_view key);
void clear_counter(std::vector<FailureCounter>& counters, std::string_view key);

// Drops forgotten counters and, beyond max_counters, the oldest.
void prune_counters(std::vector<FailureCounter>& counters, std::int64_t now, const ThrottlePolicy& p);

// True when a login post comes from another site: its Origin header
// (browsers send one with every post) is present and names another place
// than "http://<Host>" or "https://<Host>" ("null" included). Such posts
// are refused before they are counted, so no web site the administrator
// visits can spend his name's attempts. Without an Origin (a client that
// is no browser) nothing is refused.
bool cross_site_login(std::string_view origin, std::string_view host);

// The user name as an audit line may show it: printable ASCII, every other
// byte, the quote and the backslash as \xHH; at most 64 bytes of the name.
std::string audit_name(std::string_view name);

}  // namespace web_front
