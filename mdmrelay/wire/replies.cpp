#include "mdmrelay/wire/replies.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/wire/messages.h"
#include "mdmrelay/wire/reply_end.h"
#include "mdmrelay/wire/text.h"

namespace mdmrelay {

bool has_prompt(std::string_view reply) { return prompt_pending(reply); }

namespace {

// The lines of a reply outside its messages, trimmed of CR.
template <typename F>
void for_each_reply_line(std::string_view reply, F&& f) {
  // The stripped text is held here because each line passed to f is a view into it; f must not
  // keep one. "\r\n+CMGS: 12\r\n" gives an empty line and then "+CMGS: 12".
  const std::string text = outside_messages(reply);
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    while (!line.empty() && line.front() == '\r') line.remove_prefix(1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line, end != std::string_view::npos);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

bool starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

SendReply classify_send_reply(std::string_view reply) {
  SendReply r;
  for_each_reply_line(reply, [&](std::string_view line, bool ended) {
    if (starts(line, "+CMGS:")) r.reference = true;
    (void)ended;  // a reply read up to its very last byte ends without CR LF
    // Lines come in order, so an OK before the reference, perhaps left from an earlier command,
    // does not set ok_after_reference.
    if (line == "OK" && r.reference) r.ok_after_reference = true;
    if (line == "ERROR" || starts(line, "+CMS ERROR:") || starts(line, "+CME ERROR:")) r.error = true;
  });
  return r;
}

ReplyCode send_reply_code(std::string_view reply) {
  const SendReply r = classify_send_reply(reply);
  // A confirmed send wins over an error line elsewhere in the same reply.
  if (r.ok_after_reference) return ReplyCode::accepted;
  if (r.error) return ReplyCode::error;
  return ReplyCode::none;
}

ReplyCode check_response(std::string_view reply) {
  // The order is the rule: "+CMGS:" is reached only when neither word is present, so a reference
  // together with an error gives error.
  if (contains(reply, "OK")) return ReplyCode::accepted;
  if (contains(reply, "ERROR")) return ReplyCode::error;
  if (contains(reply, "+CMGS:")) return ReplyCode::accepted;
  return ReplyCode::none;
}

WindIndications parse_wind(std::string_view modem_text) {
  WindIndications w;
  const std::string text = outside_messages(modem_text);
  constexpr std::string_view tag = "+WIND:";
  for (std::size_t at = text.find(tag); at != std::string_view::npos; at = text.find(tag, at + 1)) {
    std::size_t i = at + tag.size();
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t digits = i;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits != i + 1) continue;  // no number, or a number of several digits
    switch (text[i]) {
      case '0':
        w.sim_removed = true;
        break;
      case '1':
        w.sim_inactive = true;
        break;
      case '4':
        w.ready = true;
        break;
      default:
        break;
    }
  }
  return w;
}

int coding_flag(std::string_view region) {
  if (region.size() < 10) return 0;
  // In ",145,4,0,8," the tail from index 9 is "8,", which gives 2. Starting there skips the 4 in
  // 145 and the 4 after it, which would otherwise read as 8-bit.
  const std::string_view tail = region.substr(9);
  if (contains(tail, "8")) return 2;
  if (contains(tail, "4")) return 1;
  return 0;
}

ReceivedSms parse_message(const MessageBlock& block) {
  ReceivedSms sms;
  // text_ended is asked for rather than whole, so a text shorter than its declared length is still
  // reported.
  if (!block.text_ended) return sms;
  const auto layout = message_layout(block.tag, header_fields(block.header));
  if (!layout || layout->sender.value.empty()) return sms;
  const auto stamp = parse_time_stamp(layout->time_stamp.value);
  if (!stamp) return sms;
  sms.sender = std::string(layout->sender.value);
  sms.date = stamp->date;
  sms.time = stamp->time;
  if (layout->full) {
    // An empty address ("") is an address all the same; a field left out
    // is none.
    if (!layout->sca || (!layout->sca->quoted && layout->sca->value.empty())) {
      sms.result = ReceivedSms::Result::no_sca;
      return sms;
    }
    const std::size_t from = layout->time_stamp.end;
    const std::size_t to = layout->sca->begin;
    sms.coding = coding_flag(to > from ? block.header.substr(from, to - from) : std::string_view());
  }
  sms.text = std::string(block.text);
  sms.result = ReceivedSms::Result::ok;
  return sms;
}

namespace {

ReceivedSms parse_first(std::string_view text, MessageTag tag) {
  for (const MessageBlock& b : find_messages(up_to_nul(text)))
    if (b.tag == tag) return parse_message(b);
  return {};
}

bool is_line_start(std::string_view text, std::size_t at) {
  return at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
}

}  // namespace

ReceivedSms parse_cmt(std::string_view piece) { return parse_first(piece, MessageTag::cmt); }

ReceivedSms parse_cmgr(std::string_view reply) { return parse_first(reply, MessageTag::cmgr); }

std::string decode_hex_text(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  // With "48690" the pairs 48 and 69 give "Hi"; the last 0 has no partner and the loop stops.
  for (std::size_t i = 0; i + 1 < hex.size() && out.size() < decoded_hex_max; i += 2) {
    const int hi = nibble(hex[i]);
    const int lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    const int value = hi * 16 + lo;
    if (value == 0) break;
    out.push_back(static_cast<char>(value));
  }
  return out;
}

std::vector<int> parse_cmgl(std::string_view listing) {
  std::vector<int> indexes;
  for (const MessageBlock& b : find_messages(listing)) {
    // find_messages also accepts a tag inside a line when its header reads as one, so the line
    // start is tested again here.
    if (b.tag != MessageTag::cmgl || !is_line_start(listing, b.begin)) continue;
    const auto fields = header_fields(b.header);
    if (fields.size() < 2 || fields[0].quoted) continue;
    const std::string_view index = fields[0].value;
    if (index.empty() || index.front() < '0' || index.front() > '9') continue;
    indexes.push_back(read_int(index));
  }
  return indexes;
}

std::optional<int> parse_csq(std::string_view modem_text, std::string_view marker) {
  if (marker.empty()) return std::nullopt;
  const std::string reply = outside_messages(modem_text);
  const std::size_t at = reply.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  // Searched from the marker on, so the colon of an earlier indication such as "+WIND: 4" is not
  // used.
  const std::size_t colon = reply.find(':', at);
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view rest = std::string_view(reply).substr(colon + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty() || rest.front() < '0' || rest.front() > '9') return std::nullopt;
  return read_int(rest);
}

std::optional<int> parse_cmti(std::string_view modem_text) {
  const std::string reply = outside_messages(modem_text);
  const std::size_t at = reply.find("+CMTI:");
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t comma = reply.find(',', at);
  if (comma == std::string_view::npos) return std::nullopt;
  // A comma at the very end gives an empty slice, not an exception, as substr accepts a start
  // equal to the size.
  return read_int_strict(std::string_view(reply).substr(comma + 1, 16));
}

std::string_view cut_at_ok(std::string_view text) { return text.substr(0, text.find("\r\nOK")); }

}  // namespace mdmrelay
