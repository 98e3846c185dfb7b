#include "session.h"

#include "bench/common/byte_order.h"

#include <cstring>

namespace web_front {
namespace {

// Empty pieces are kept, so "a::b" gives three pieces and an empty line gives one; the parsers'
// test for exactly four fields relies on that.
std::vector<std::string_view> split(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t p = line.find(sep, start);
    out.push_back(line.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) return out;
    start = p + 1;
  }
}

template <typename F>
void for_each_line(std::string_view text, F f) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    f(text.substr(start, nl - start));
    start = nl + 1;
  }
}

std::optional<std::uint64_t> to_number(std::string_view s) {
  if (s.empty() || s.size() > 12) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + unsigned(c - '0');
  }
  return v;
}

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

}  // namespace

std::vector<WebUser> parse_users(std::string_view text) {
  std::vector<WebUser> users;
  for_each_line(text, [&](std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    // The hash holds no ":"; split into exactly four fields.
    const auto f = split(line, ':');
    if (f.size() != 4 || f[0].empty() || (f[1] != "admin" && f[1] != "user")) return;
    const auto id = to_number(f[2]);
    if (!id || *id > 0xffffffffUL || f[3].empty()) return;
    users.push_back({std::string(f[0]), f[1] == "admin", unsigned(*id), std::string(f[3])});
  });
  return users;
}

// Nothing is escaped: a name holding ":" would give five fields, and parse_users would drop the
// line.
std::string user_line(const WebUser& u) {
  return u.name + ":" + (u.admin ? "admin" : "user") + ":" + std::to_string(u.id) + ":" + u.hash + "\n";
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  // Unequal lengths must count as a difference here, because the shorter text is read as
  // zero-padded below: "a" and "a\0" would otherwise match.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    // Differences are gathered with OR; returning at the first one would reveal through the time
    // taken how many leading bytes match.
    diff = static_cast<unsigned char>(diff | (x ^ y));
  }
  return diff == 0;
}

std::vector<Session> parse_sessions(std::string_view text) {
  std::vector<Session> out;
  for_each_line(text, [&](std::string_view line) {
    const auto f = split(line, ' ');
    if (f.size() != 6 || f[0].empty() || f[1].empty() || f[3].empty()) return;
    const auto id = to_number(f[2]);
    const auto created = to_number(f[4]), seen = to_number(f[5]);
    if (!id || *id > 0xffffffffUL || !created || !seen) return;
    out.push_back({std::string(f[0]), std::string(f[1]), std::uint32_t(*id), std::string(f[3]), std::int64_t(*created),
                   std::int64_t(*seen)});
  });
  return out;
}

std::string session_line(const Session& s) {
  return s.token_hash + " " + s.user + " " + std::to_string(s.identity) + " " + s.form_token + " " +
         std::to_string(s.created) + " " + std::to_string(s.last_seen) + "\n";
}

std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string session_record(std::string_view user, std::string_view address, std::uint32_t identity) {
  std::string r(session_record_size, '\0');
  r.replace(0, std::min(user.size(), session_record_user_size - 1), user.substr(0, session_record_user_size - 1));
  const std::string_view a = address.substr(0, session_record_address_size - 1);
  r.replace(session_record_address_offset, a.size(), a);
  bench::put_int(r, session_record_identity_offset, identity);
  return r;
}

std::string session_user_text(std::string_view user, std::string_view address) {
  // The cut counts the key as well: 49 leaves 43 characters for the address and 40 for the user
  // name. The newline comes after the cut, so it is never lost.
  return cut("RADDR=" + std::string(address), session_user_line_max) + "\n" +
         cut("username=" + std::string(user), session_user_line_max) + "\n";
}

}  // namespace web_front
