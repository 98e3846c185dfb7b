/*
 * Turns the bytes of the display service's answer, its reply file and the counter file into plain
 * values, and those into the JSON the page scripts read. Message fields keep the bytes they came
 * in until inbox_json, which passes them through shown_text for UTF-8 and then through
 * json_string_literal for pure ASCII. No function here keeps state or touches a file.
 */
#include "inbox_view.h"

#include "bench/common/byte_order.h"
#include "request.h"

#include <charconv>

namespace web_front {
namespace {

constexpr std::string_view field_end = "^|^";
constexpr std::size_t length_bytes = 4;
constexpr std::size_t page_size = 10;
constexpr int ucs2_hex_encoding = 2;
constexpr std::size_t max_start = 1'000'000'000;

// The whole of s must be one number: an empty string, a plus sign, trailing characters or a value
// too large for T give nullopt, and so does a minus sign when T is unsigned.
template <typename T>
std::optional<T> decimal(std::string_view s) {
  T v{};
  if (s.empty()) return std::nullopt;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Writes one to three bytes, enough up to U+FFFF, the most that shown_text gets from four digits.
// E9 becomes C3 A9: C0 | 03, then 80 | 29.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The next UTF-8 sequence's code point at s[i]; i moves past it. A byte
// that begins no valid sequence stands for U+FFFD.
std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  const int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (more < 0 || i + std::size_t(more) > s.size()) return 0xFFFD;
  std::uint32_t c = b & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    const auto n = static_cast<unsigned char>(s[i]);
    // i stays on the byte that broke the sequence, so that a quote or a letter there is still read
    // as itself.
    if ((n & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (n & 0x3F);
    ++i;
  }
  return c;
}

}  // namespace

std::optional<DisplayAnswer> parse_display_answer(std::string_view d) {
  while (!d.empty() && d.back() == '\0') d.remove_suffix(1);
  const auto blank = d.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const auto count = decimal<std::size_t>(d.substr(0, blank));
  if (!count) return std::nullopt;
  std::string_view path = d.substr(blank + 1);
  const auto end = path.find(' ');
  if (end != std::string_view::npos) path = path.substr(0, end);
  return DisplayAnswer{*count, std::string(path)};
}

std::vector<InboxMessage> parse_inbox_reply(std::string_view file) {
  std::vector<InboxMessage> out;
  std::size_t at = 0;
  while (at + length_bytes <= file.size()) {
    const auto length = bench::int_at<std::int32_t>(file, at);
    // The loop's condition keeps the subtraction from wrapping below zero. A negative length must
    // be refused before the cast, which would make it huge.
    if (length <= 0 || std::size_t(length) > file.size() - at - length_bytes) break;
    std::string_view body = file.substr(at + length_bytes, std::size_t(length));
    at += length_bytes + std::size_t(length);
    std::vector<std::string_view> f;
    for (std::size_t end; (end = body.find(field_end)) != std::string_view::npos;) {
      f.push_back(body.substr(0, end));
      body.remove_prefix(end + field_end.size());
    }
    // Seven fields reach up to the encoding; the name is optional. at has already moved on, so a
    // short record is skipped without losing those behind it.
    if (f.size() < 7) continue;
    InboxMessage m;
    m.id = decimal<std::int64_t>(f[0]).value_or(0);
    m.sender = std::string(f[1]);
    m.date = std::string(f[2]);
    m.time = std::string(f[3]);
    m.text = std::string(f[4]);
    m.modem = decimal<int>(f[5]).value_or(0);
    m.encoding = decimal<int>(f[6]).value_or(0);
    if (f.size() > 7) m.name = std::string(f[7]);
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<std::size_t> inbox_counts_of(std::string_view file, int modems) {
  std::vector<std::size_t> counts;
  for (int i = 0; i < modems; ++i) {
    const std::size_t at = std::size_t(i) * length_bytes;
    const auto n = at + length_bytes <= file.size() ? bench::int_at<std::int32_t>(file, at) : 0;
    counts.push_back(n > 0 ? std::size_t(n) : 0);
  }
  return counts;
}

std::optional<InboxQuery> parse_inbox_query(std::string_view query, int modems) {
  InboxQuery q;
  if (const auto m = form_field(query, "modem")) {
    const auto v = decimal<int>(*m);
    if (!v || *v < 0 || *v > modems) return std::nullopt;
    q.modem = *v;
  }
  if (const auto s = form_field(query, "start")) {
    const auto v = decimal<std::size_t>(*s);
    // Start 21 passes, as 20 % 10 is 0; start 12 leaves 1 and refuses the query. The test for less
    // than 1 comes first because 0 - 1 would wrap around in an unsigned type.
    if (!v || *v < 1 || *v > max_start || (*v - 1) % page_size != 0) return std::nullopt;
    q.start = *v;
  }
  return q;
}

std::string shown_text(std::string_view text, int encoding) {
  std::string out;
  if (encoding == ucs2_hex_encoding) {
    for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
      std::uint32_t c = 0;
      const auto r = std::from_chars(text.data() + i, text.data() + i + 4, c, 16);
      // One group that is not four hexadecimal digits, such as 00G1, gives the whole text back
      // unchanged. Fewer than four digits left at the end are dropped.
      if (r.ec != std::errc() || r.ptr != text.data() + i + 4) return std::string(text);
      // A lone half of a surrogate pair is no character.
      append_utf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
    return out;
  }
  // ISO-8859-1 bytes have the numbers of the first 256 code points; the cast keeps those from 80
  // up from turning negative.
  for (const char ch : text) append_utf8(out, static_cast<unsigned char>(ch));
  return out;
}

std::string inbox_date(std::string_view raw, std::string_view format, int year) {
  const auto a = raw.find('/');
  const auto b = a == std::string_view::npos ? a : raw.find('/', a + 1);
  if (b == std::string_view::npos) return "";
  const std::string month(raw.substr(a + 1, b - a - 1)), day(raw.substr(b + 1));
  const std::string y = std::to_string(year);
  // Only ten characters are compared, so a line ending behind the form does not matter. Raw
  // 24/03/09 with year 2025 and dd/mm/yyyy gives 09/03/2025; the 24 is not used.
  format = format.substr(0, 10);
  if (format == "dd/mm/yyyy") return day + "/" + month + "/" + y;
  if (format == "mm/dd/yyyy") return month + "/" + day + "/" + y;
  if (format == "yyyy-mm-dd") return y.substr(0, 4) + "-" + month + "-" + day;
  return "";
}

std::string json_string_literal(std::string_view s) {
  std::string out = "\"";
  static const char hex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < s.size();) {
    const std::uint32_t c = next_code_point(s, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c >= 0x7F) {
      // U+1F600 leaves v = F600: its upper bits, 3D, make D83D and its lower ten bits, 200, make
      // DE00.
      if (c > 0xFFFF) {  // as a surrogate pair
        const std::uint32_t v = c - 0x10000;
        for (const std::uint32_t u : {0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF)})
          out += std::string("\\u") + hex[(u >> 12) & 15] + hex[(u >> 8) & 15] + hex[(u >> 4) & 15] + hex[u & 15];
      } else {
        out += std::string("\\u") + hex[(c >> 12) & 15] + hex[(c >> 8) & 15] + hex[(c >> 4) & 15] + hex[c & 15];
      }
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string inbox_json(const InboxView& v) {
  std::string out = "{\"modems\":" + std::to_string(v.modems) + ",\"counts\":[";
  for (std::size_t i = 0; i < v.counts.size(); ++i) out += (i ? "," : "") + std::to_string(v.counts[i]);
  out += "],\"modem\":" + std::to_string(v.query.modem) + ",\"start\":" + std::to_string(v.query.start) +
         ",\"answered\":" + (v.answered ? "true" : "false") + ",\"total\":" + std::to_string(v.total) +
         ",\"messages\":[";
  for (std::size_t i = 0; i < v.messages.size(); ++i) {
    const InboxMessage& m = v.messages[i];
    // Only the text follows the record's encoding; the other strings are read as ISO-8859-1. The
    // date goes out as it stands in m, so the caller must have put it into its shown form.
    out += std::string(i ? "," : "") + "{\"id\":" + std::to_string(m.id) + ",\"modem\":" + std::to_string(m.modem) +
           ",\"from\":" + json_string_literal(shown_text(m.sender, 0)) +
           ",\"name\":" + json_string_literal(shown_text(m.name, 0)) +
           ",\"date\":" + json_string_literal(shown_text(m.date, 0)) +
           ",\"time\":" + json_string_literal(shown_text(m.time, 0)) +
           ",\"text\":" + json_string_literal(shown_text(m.text, m.encoding)) + "}";
  }
  return out + "]}";
}

}  // namespace web_front
