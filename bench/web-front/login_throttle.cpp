/*
 * Works on a list of counters that the caller reads from text, changes and writes back; nothing is
 * kept here between calls. An attempt asks wait_seconds, is counted by count_failure, and on
 * success is undone by clear_counter or take_back_failure. The caller must hold one lock from
 * reading to writing, or the counts of parallel attempts get lost.
 */
#include "login_throttle.h"

#include "session.h"

#include <algorithm>

namespace web_front {
namespace {

constexpr std::size_t audit_name_limit = 64;

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // The <= yields an empty last word after a trailing blank, and two blanks in a row yield an
  // empty word between them; parse_counters then drops the line.
  while (start <= line.size()) {
    const std::size_t sp = std::min(line.find(' ', start), line.size());
    out.push_back(line.substr(start, sp - start));
    start = sp + 1;
  }
  return out;
}

bool to_int64(std::string_view s, std::int64_t& out) {
  // Eighteen digits fit into 64 bits, so the sum below cannot overflow.
  if (s.empty() || s.size() > 18) return false;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

FailureCounter* find(std::vector<FailureCounter>& counters, std::string_view key) {
  for (auto& c : counters)
    if (c.key == key) return &c;
  return nullptr;
}

}  // namespace

// Hexadecimal keeps blanks and line breaks in a name from breaking the one-line form of a counter.
std::string user_counter_key(std::string_view user_name) { return "user:" + hex(user_name); }

std::string address_counter_key(std::string_view address) {
  std::string a;
  for (char c : address) a.push_back(c > ' ' && c < 127 ? c : '_');
  return "addr:" + a;
}

std::vector<FailureCounter> parse_counters(std::string_view text) {
  std::vector<FailureCounter> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = std::min(text.find('\n', start), text.size());
    const auto w = words(text.substr(start, nl - start));
    start = nl + 1;
    std::int64_t failures = 0, last = 0;
    if (w.size() != 3 || w[0].empty() || !to_int64(w[1], failures) || !to_int64(w[2], last) || failures < 1 ||
        failures > 1000000)
      continue;
    out.push_back({std::string(w[0]), int(failures), last});
  }
  return out;
}

std::string counters_text(const std::vector<FailureCounter>& counters) {
  std::string out;
  for (const auto& c : counters)
    out += c.key + " " + std::to_string(c.failures) + " " + std::to_string(c.last_failure) + "\n";
  return out;
}

long delay_after(int failures, const ThrottlePolicy& p) {
  if (failures < p.free_failures) return 0;
  long d = p.first_delay_seconds;
  // With the default policy 3, 4 and 5 failures give 1, 2 and 4 s, and 8 failures reach 32, cut to
  // 30. Stopping at the cap also keeps d from overflowing at high counts.
  for (int i = p.free_failures; i < failures && d < p.max_delay_seconds; ++i) d *= 2;
  return std::min(d, p.max_delay_seconds);
}

long wait_seconds(const std::vector<FailureCounter>& counters, std::string_view key, std::int64_t now,
                  const ThrottlePolicy& p) {
  for (const auto& c : counters) {
    if (c.key != key) continue;
    const std::int64_t until = c.last_failure + delay_after(c.failures, p);
    return until > now ? long(until - now) : 0;
  }
  return 0;
}

void count_failure(std::vector<FailureCounter>& counters, std::string_view key, std::int64_t now) {
  if (FailureCounter* c = find(counters, key)) {
    ++c->failures;
    c->last_failure = now;
    return;
  }
  counters.push_back({std::string(key), 1, now});
}

void take_back_failure(std::vector<FailureCounter>& counters, std::string_view key) {
  FailureCounter* c = find(counters, key);
  if (c == nullptr) return;
  // c points into the vector and must not be used once clear_counter has erased the entry.
  if (--c->failures <= 0) clear_counter(counters, key);
}

void clear_counter(std::vector<FailureCounter>& counters, std::string_view key) {
  std::erase_if(counters, [&](const FailureCounter& c) { return c.key == key; });
}

void prune_counters(std::vector<FailureCounter>& counters, std::int64_t now, const ThrottlePolicy& p) {
  std::erase_if(counters, [&](const FailureCounter& c) {
    // Both must hold: a counter whose wait still runs is kept, even under a policy that forgets
    // sooner than its longest delay.
    return now - c.last_failure > p.forget_seconds && now >= c.last_failure + delay_after(c.failures, p);
  });
  if (counters.size() <= p.max_counters) return;
  std::stable_sort(counters.begin(), counters.end(),
                   [](const FailureCounter& a, const FailureCounter& b) { return a.last_failure > b.last_failure; });
  counters.resize(p.max_counters);
}

bool cross_site_login(std::string_view origin, std::string_view host) {
  if (origin.empty()) return false;
  if (host.empty()) return true;
  // The match is exact to the byte, so another port counts as another site. Comparing the sizes
  // first keeps the second substr within the origin.
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    if (origin.size() == scheme.size() + host.size() && origin.substr(0, scheme.size()) == scheme &&
        origin.substr(scheme.size()) == host)
      return false;
  return true;
}

std::string audit_name(std::string_view name) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : name.substr(0, audit_name_limit)) {
    // With the backslash escaped too, a written \x0a can only mean a line break in the name, not
    // those four characters typed by the user.
    if (c >= ' ' && c < 127 && c != '"' && c != '\\') {
      out.push_back(char(c));
    } else {
      out += "\\x";
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

}  // namespace web_front
