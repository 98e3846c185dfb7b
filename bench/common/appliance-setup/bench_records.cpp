#include "bench_records.h"

#include <syslog.h>
#include <array>
#include <cstdio>
#include <ctime>
#include <limits>

namespace bench {
namespace {

std::string format_time(double time) {
  // The longest result has 317 characters: a sign, 309 digits, the point and six decimals.
  char buf[400];  // room for any double in "%.6f"
  std::snprintf(buf, sizeof buf, "%.6f", time);
  return buf;
}

// Reads "<digits>[.<digits>]" at the start of text as a time; advances text
// past it. False when there is none.
bool take_time(std::string_view& text, double& time) {
  // For "12.25 " whole ends as 12, frac gathers 2 * 0.1 and 5 * 0.01, and the blank stays in text.
  // "3." is taken as 3, but ".5" is refused, since only digits before the point count. A refusal
  // leaves text and time untouched.
  std::size_t i = 0;
  double whole = 0, frac = 0, scale = 1;
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    whole = whole * 10 + (text[i] - '0');
    ++i;
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      scale /= 10;
      frac += (text[i] - '0') * scale;
      ++i;
    }
  }
  if (!digits) return false;
  time = whole + frac;
  text.remove_prefix(i);
  return true;
}

// Reads a decimal size; false when there is none or it is absurdly large.
bool take_size(std::string_view& text, std::size_t& value) {
  std::size_t i = 0;
  value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Keeps room for value * 10 + 9, so the step below cannot wrap round.
    if (value > (std::numeric_limits<std::size_t>::max() - 9) / 10) return false;
    value = value * 10 + std::size_t(text[i] - '0');
    ++i;
  }
  if (i == 0) return false;
  text.remove_prefix(i);
  return true;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// The next complete line (without its "\n"); false when the rest holds no
// line feed (a record being written).
bool take_line(std::string_view& text, std::string_view& line) {
  const std::size_t nl = text.find('\n');
  if (nl == std::string_view::npos) return false;
  line = text.substr(0, nl);
  text.remove_prefix(nl + 1);
  return true;
}

// The next blank-separated word of a line.
std::string_view take_word(std::string_view& line) {
  // Exactly one blank goes with the word, so two blanks in a row yield an empty word. The last
  // word of a line leaves the line empty.
  const std::size_t sp = line.find(' ');
  std::string_view word = line.substr(0, sp);
  line.remove_prefix(sp == std::string_view::npos ? line.size() : sp + 1);
  return word;
}

struct Named {
  int code;
  const char* name;
};

// The codes are already shifted, LOG_LOCAL0 being 16 * 8 = 128, so they compare directly with pri
// & LOG_FACMASK. Keep the array size equal to the number of entries: a spare element would have a
// null name, which facility_code() would then compare as a string.
constexpr std::array<Named, 20> facilities = {{
    // clang-format off
    {LOG_KERN, "kern"},     {LOG_USER, "user"},     {LOG_MAIL, "mail"},
    {LOG_DAEMON, "daemon"}, {LOG_AUTH, "auth"},     {LOG_SYSLOG, "syslog"},
    {LOG_LPR, "lpr"},       {LOG_NEWS, "news"},     {LOG_UUCP, "uucp"},
    {LOG_CRON, "cron"},     {LOG_AUTHPRIV, "authpriv"}, {LOG_FTP, "ftp"},
    {LOG_LOCAL0, "local0"}, {LOG_LOCAL1, "local1"}, {LOG_LOCAL2, "local2"},
    {LOG_LOCAL3, "local3"}, {LOG_LOCAL4, "local4"}, {LOG_LOCAL5, "local5"},
    {LOG_LOCAL6, "local6"}, {LOG_LOCAL7, "local7"},
    // clang-format on
}};

constexpr std::array<Named, 8> priorities = {{
    // clang-format off
    {LOG_EMERG, "emerg"},     {LOG_ALERT, "alert"}, {LOG_CRIT, "crit"}, {LOG_ERR, "err"},
    {LOG_WARNING, "warning"}, {LOG_NOTICE, "notice"}, {LOG_INFO, "info"}, {LOG_DEBUG, "debug"},
    // clang-format on
}};

bool digit(char c) { return c >= '0' && c <= '9'; }

// "Mmm dd hh:mm:ss" (day blank- or zero-padded).
bool looks_like_timestamp(std::string_view t) {
  // Only the shape is checked, not the month's letters or the ranges. In "Dec  1 08:05:09" t[4] is
  // the padding blank and t[5] the day.
  if (t.size() != 15) return false;
  return t[3] == ' ' && t[6] == ' ' && t[9] == ':' && t[12] == ':' && digit(t[5]) && (digit(t[4]) || t[4] == ' ') &&
         digit(t[7]) && digit(t[8]) && digit(t[10]) && digit(t[11]) && digit(t[13]) && digit(t[14]);
}

}  // namespace

double monotonic_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::string sms_report_record(double time, std::string_view datagram) {
  std::string r = format_time(time);
  r += ' ';
  // The length goes first because the bytes are stored raw and may hold line feeds or blanks
  // themselves.
  r += std::to_string(datagram.size());
  r += ' ';
  r.append(datagram);
  r += '\n';
  return r;
}

std::vector<SmsReportRecord> parse_sms_reports(std::string_view file) {
  std::vector<SmsReportRecord> out;
  for (;;) {
    SmsReportRecord r;
    std::size_t size = 0;
    if (!take_time(file, r.time) || !take_char(file, ' ') || !take_size(file, size) || !take_char(file, ' ')) break;
    // The record must be there in full with its line feed, or reading ends. A misfit cannot be
    // skipped, as only the length tells where the next record begins. size + 1 does not wrap,
    // because take_size() stops short of the largest value.
    if (file.size() < size + 1 || file[size] != '\n') break;
    r.bytes.assign(file.substr(0, size));
    file.remove_prefix(size + 1);
    out.push_back(std::move(r));
  }
  return out;
}

std::string ld_line_record(double time, std::string_view line) { return format_time(time) + ' ' + escape(line) + '\n'; }

std::vector<LdLineRecord> parse_ld_lines(std::string_view file) {
  std::vector<LdLineRecord> out;
  std::string_view line;
  while (take_line(file, line)) {
    LdLineRecord r;
    // A complete line that does not parse is passed over; the line feed still marks where the next
    // one starts.
    if (!take_time(line, r.time) || !take_char(line, ' ')) continue;
    auto text = unescape(line);
    if (!text) continue;
    r.text = std::move(*text);
    out.push_back(std::move(r));
  }
  return out;
}

SyslogMessage parse_syslog_message(std::string_view m) {
  SyslogMessage out;
  if (!m.empty() && m.back() == '\0') m.remove_suffix(1);
  if (!take_char(m, '<')) return out;
  std::size_t pri = 0;
  // 1023 is LOG_FACMASK and LOG_PRIMASK together, so a larger number has bits that belong to
  // neither. "<134>" splits into 128, local0, and 6, info.
  if (!take_size(m, pri) || pri > 1023 || !take_char(m, '>')) return out;
  if (m.size() < 16 || !looks_like_timestamp(m.substr(0, 15)) || m[15] != ' ') return out;
  out.timestamp.assign(m.substr(0, 15));
  m.remove_prefix(16);
  const std::size_t colon = m.find(": ");
  if (colon == std::string_view::npos) return out;
  std::string_view tag = m.substr(0, colon);
  if (!tag.empty() && tag.back() == ']') {
    const std::size_t open = tag.rfind('[');
    if (open != std::string_view::npos) {
      // In "app[12]" open is 3 and the tag has 7 characters, so 7 - 3 - 2 = 2 digits are taken. If
      // the brackets hold anything but a number that fits an int, they stay part of the ident.
      std::string_view digits = tag.substr(open + 1, tag.size() - open - 2);
      std::size_t pid = 0;
      std::string_view rest = digits;
      if (take_size(rest, pid) && rest.empty() && pid <= 0x7fffffff) {
        out.pid = int(pid);
        tag = tag.substr(0, open);
      }
    }
  }
  out.parsed = true;
  out.facility = int(pri) & LOG_FACMASK;
  out.priority = int(pri) & LOG_PRIMASK;
  out.ident.assign(tag);
  out.text.assign(m.substr(colon + 2));
  return out;
}

const char* facility_name(int facility) {
  for (const auto& f : facilities)
    if (f.code == facility) return f.name;
  return "?";
}

const char* priority_name(int priority) {
  for (const auto& p : priorities)
    if (p.code == priority) return p.name;
  return "?";
}

int facility_code(std::string_view name) {
  for (const auto& f : facilities)
    if (name == f.name) return f.code;
  return -1;
}

int priority_code(std::string_view name) {
  for (const auto& p : priorities)
    if (name == p.name) return p.code;
  return -1;
}

std::string syslog_record(double time, std::string_view datagram) {
  const SyslogMessage m = parse_syslog_message(datagram);
  std::string r = format_time(time);
  if (!m.parsed) return r + " ? ? - - " + escape(datagram) + '\n';
  // The ident is one word of the record: its blanks are escaped too, and
  // an empty ident is written as "-".
  std::string ident;
  for (const char c : escape(m.ident)) {
    if (c == ' ') {
      // Done after escape(), which would otherwise double this backslash.
      ident += "\\x20";
    } else {
      ident += c;
    }
  }
  r += ' ';
  r += facility_name(m.facility);
  r += ' ';
  r += priority_name(m.priority);
  r += ' ';
  if (ident.empty()) {
    r += '-';
  } else if (ident == "-") {
    // A bare "-" stands for an empty ident, so an ident that really is "-" is written escaped. The
    // reader tests for "-" before it unescapes.
    r += "\\x2d";
  } else {
    r += ident;
  }
  r += ' ';
  r += m.pid < 0 ? std::string("-") : std::to_string(m.pid);
  r += ' ';
  r += escape(m.text);
  r += '\n';
  return r;
}

std::string syslog_raw_record(double time, std::string_view datagram) {
  return format_time(time) + ' ' + escape(datagram) + '\n';
}

std::vector<SyslogRecord> parse_syslog_records(std::string_view file, std::string_view raw_file) {
  std::vector<std::string> raws;
  std::string_view line;
  while (take_line(raw_file, line)) {
    double t = 0;
    if (!take_time(line, t) || !take_char(line, ' ')) {
      // An unreadable raw line still takes up a place, so the lines after it keep their positions.
      raws.emplace_back();
      continue;
    }
    raws.push_back(unescape(line).value_or(std::string()));
  }
  std::vector<SyslogRecord> out;
  while (take_line(file, line)) {
    SyslogRecord r;
    if (!take_time(line, r.time) || !take_char(line, ' ')) continue;
    // Four words are split off; the rest of the line is the text, blanks included. The "?" of an
    // unparsed message has no code and gives -1.
    const std::string_view fac = take_word(line);
    const std::string_view pri = take_word(line);
    const std::string_view ident = take_word(line);
    const std::string_view pid = take_word(line);
    r.facility = facility_code(fac);
    r.priority = priority_code(pri);
    if (ident != "-") r.ident = unescape(ident).value_or(std::string(ident));
    std::size_t p = 0;
    std::string_view pid_rest = pid;
    if (pid != "-" && take_size(pid_rest, p) && pid_rest.empty()) r.pid = int(p);
    r.text = unescape(line).value_or(std::string(line));
    // The position in out picks the raw line; without a raw file, or past its end, raw stays
    // empty.
    if (out.size() < raws.size()) r.raw = raws[out.size()];
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace bench
