#include "mdmrelay/wire/messages.h"

#include "mdmrelay/wire/text.h"

#include <array>

namespace mdmrelay {

namespace {

struct TagName {
  MessageTag tag;
  std::string_view name;
};
constexpr std::array<TagName, 3> tags = {{
    // clang-format off
    {MessageTag::cmt, "+CMT:"},
    {MessageTag::cmgr, "+CMGR:"},
    {MessageTag::cmgl, "+CMGL:"},
    // clang-format on
}};

// The header tags of a text in order; each tag's next place is looked up
// only once the scan has passed the last one found.
class TagScan {
 public:
  explicit TagScan(std::string_view text) : text_(text) { next_.fill(0); }
  std::optional<std::pair<std::size_t, MessageTag>> next(std::size_t from) {
    std::optional<std::pair<std::size_t, MessageTag>> best;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (next_[i] != std::string_view::npos && (next_[i] < from || !looked_[i])) {
        next_[i] = text_.find(tags[i].name, from);
        looked_[i] = true;
      }
      if (next_[i] != std::string_view::npos && (!best || next_[i] < best->first)) best = {{next_[i], tags[i].tag}};
    }
    return best;
  }

 private:
  std::string_view text_;
  std::array<std::size_t, tags.size()> next_{};
  std::array<bool, tags.size()> looked_{};
};

bool all_digits(std::string_view s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The block at at: its header line, then its text framed as described in
// the header file.
MessageBlock frame(std::string_view text, std::size_t at, MessageTag tag) {
  MessageBlock b;
  b.tag = tag;
  b.begin = at;
  const std::string_view from_tag = text.substr(at);
  const std::size_t line_end = from_tag.find("\r\n");
  if (line_end == std::string_view::npos) {
    b.header = from_tag;
    b.raw = from_tag;
    return b;
  }
  b.header = from_tag.substr(0, line_end);
  const std::string_view rest = from_tag.substr(line_end + 2);
  const std::size_t body_at = line_end + 2;
  const auto layout = message_layout(tag, header_fields(b.header));
  const bool line_start = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
  if (!layout && !line_start) {
    // No message header after all ("see +CMGL: 9,x" in a line): no text.
    b.raw = from_tag.substr(0, line_end);
    b.whole = true;
    b.text_ended = true;
    return b;
  }
  std::optional<std::size_t> declared;
  if (layout && layout->length && all_digits(layout->length->value))
    declared = static_cast<std::size_t>(read_int(layout->length->value));
  if (declared) {
    const std::size_t n = *declared;
    if (rest.size() >= n && (rest.size() == n || rest.substr(n, 2) == "\r\n")) {
      b.text = rest.substr(0, n);
      b.raw = from_tag.substr(0, body_at + n);
      // At the very end of what was read, the line end that should follow
      // is not there yet.
      b.whole = rest.size() >= n + 2;
      b.text_ended = true;
      return b;
    }
  }
  const std::size_t first_line = rest.find("\r\n");
  b.text = rest.substr(0, first_line);
  b.raw = from_tag.substr(0, body_at + b.text.size());
  // With a declared length that could still be met, the text is not known
  // before enough has been read to tell.
  const bool length_decided = !declared || rest.size() >= *declared + 2;
  b.text_ended = first_line != std::string_view::npos;
  b.whole = b.text_ended && length_decided;
  return b;
}

}  // namespace

std::vector<MessageBlock> find_messages(std::string_view text) {
  std::vector<MessageBlock> out;
  std::size_t from = 0;
  TagScan scan(text);
  while (auto t = scan.next(from)) {
    MessageBlock b = frame(text, t->first, t->second);
    from = b.begin + (b.raw.empty() ? 1 : b.raw.size());
    out.push_back(b);
  }
  return out;
}

std::string outside_messages(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (const MessageBlock& b : find_messages(text)) {
    out.append(text.substr(from, b.begin - from));
    from = b.begin + b.raw.size();
  }
  out.append(text.substr(from < text.size() ? from : text.size()));
  return out;
}

bool ends_inside_message(std::string_view text) {
  for (const MessageBlock& b : find_messages(text))
    if (!b.whole) return true;
  // A tag cut by the end of the read: "\r\n+CM".
  for (const auto& t : tags)
    for (std::size_t k = 1; k < t.name.size(); ++k)
      if (text.size() >= k && text.substr(text.size() - k) == t.name.substr(0, k)) return true;
  return false;
}

namespace {

// A quoted field from its opening quote at i; anything after the closing
// quote up to the next comma is dropped. Returns where the field ends (a
// comma or the end of the header).
std::size_t quoted_field(std::string_view header, std::size_t i, HeaderField& f) {
  const std::size_t close = header.find('"', i + 1);
  f.quoted = true;
  if (close == std::string_view::npos) {
    f.value = header.substr(i + 1);
    f.end = header.size();
  } else {
    f.value = header.substr(i + 1, close - i - 1);
    f.end = close + 1;
  }
  i = f.end;
  while (i < header.size() && header[i] != ',') ++i;
  return i;
}

// A plain field from i to the next comma, trailing blanks dropped.
std::size_t plain_field(std::string_view header, std::size_t i, HeaderField& f) {
  std::size_t e = i;
  while (e < header.size() && header[e] != ',') ++e;
  std::size_t v = e;
  while (v > i && header[v - 1] == ' ') --v;
  f.value = header.substr(i, v - i);
  f.end = v;
  return e;
}

}  // namespace

std::vector<HeaderField> header_fields(std::string_view header) {
  std::vector<HeaderField> fields;
  const std::size_t colon = header.find(':');
  if (colon == std::string_view::npos) return fields;
  std::size_t i = colon + 1;
  for (;;) {
    while (i < header.size() && header[i] == ' ') ++i;
    HeaderField f;
    f.begin = i;
    i = i < header.size() && header[i] == '"' ? quoted_field(header, i, f) : plain_field(header, i, f);
    fields.push_back(f);
    if (i >= header.size()) break;
    ++i;  // the comma
  }
  return fields;
}

namespace {

// "21", "2022", "8": digits only, at most four.
std::optional<int> small_number(std::string_view s) {
  if (s.empty() || s.size() > 4) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  return read_int(s);
}

// yy/mm/dd from y/m/d with a four-digit year or unpadded numbers; the date
// as it stands when it already reads yy/mm/dd or is no such date.
std::string normal_date(std::string_view date) {
  const std::size_t s1 = date.find('/');
  if (s1 == std::string_view::npos) return std::string(date);
  const std::size_t s2 = date.find('/', s1 + 1);
  if (s2 == std::string_view::npos) return std::string(date);
  const std::string_view y = date.substr(0, s1), m = date.substr(s1 + 1, s2 - s1 - 1), d = date.substr(s2 + 1);
  const auto yn = small_number(y), mn = small_number(m), dn = small_number(d);
  if (!yn || !mn || !dn || m.size() > 2 || d.size() > 2 || y.size() == 3 || y.size() == 1) return std::string(date);
  if (y.size() == 2 && m.size() == 2 && d.size() == 2) return std::string(date);
  return format("%02d/%02d/%02d", *yn % 100, *mn, *dn);
}

}  // namespace

std::optional<TimeStamp> parse_time_stamp(std::string_view value) {
  std::size_t cut = value.find(',');
  if (cut == std::string_view::npos) cut = value.find(' ');
  if (cut == std::string_view::npos) return std::nullopt;
  const std::string_view date = value.substr(0, cut);
  std::string_view time = value.substr(cut + 1);
  while (!time.empty() && time.front() == ' ') time.remove_prefix(1);
  if (date.find('/') == std::string_view::npos || time.find(':') == std::string_view::npos) return std::nullopt;
  std::size_t zone = time.find('+');
  if (zone == std::string_view::npos) zone = time.find('-');
  TimeStamp ts;
  ts.date = normal_date(date);
  ts.time = std::string(time.substr(0, zone));
  return ts;
}

std::optional<MessageLayout> message_layout(MessageTag tag, const std::vector<HeaderField>& fields) {
  const std::size_t k = tag == MessageTag::cmt ? 0 : tag == MessageTag::cmgr ? 1 : 2;
  if (fields.size() <= k + 1) return std::nullopt;
  MessageLayout l;
  l.sender = fields[k];
  std::size_t t;
  if (fields.size() > k + 2 && fields[k + 2].quoted && parse_time_stamp(fields[k + 2].value)) {
    t = k + 2;
  } else if (fields[k + 1].quoted && parse_time_stamp(fields[k + 1].value)) {
    t = k + 1;
  } else {
    return std::nullopt;
  }
  l.time_stamp = fields[t];
  // The AT+CSDH=1 fields: type of address, first octet, protocol id, coding
  // scheme, service centre, its type, length.
  if (fields.size() > t + 1) {
    l.full = true;
    if (fields.size() > t + 5) l.sca = fields[t + 5];
    if (fields.size() > t + 7) l.length = fields[t + 7];
  }
  return l;
}

}  // namespace mdmrelay
