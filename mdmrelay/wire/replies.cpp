#include "mdmrelay/wire/replies.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/wire/text.h"

namespace mdmrelay {

ReplyCode check_response(std::string_view reply) {
  if (contains(reply, "OK")) return ReplyCode::accepted;
  if (contains(reply, "ERROR")) return ReplyCode::error;
  if (contains(reply, "+CMGS:")) return ReplyCode::accepted;
  return ReplyCode::none;
}

WindIndications parse_wind(std::string_view text) {
  WindIndications w;
  constexpr std::string_view tag = "+WIND:";
  for (std::size_t at = text.find(tag); at != std::string_view::npos; at = text.find(tag, at + 1)) {
    std::size_t i = at + tag.size();
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t digits = i;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits != i + 1) continue;  // no number, or a number of several digits
    switch (text[i]) {
      case '0': w.sim_removed = true; break;
      case '1': w.sim_inactive = true; break;
      case '4': w.ready = true; break;
      default: break;
    }
  }
  return w;
}

std::vector<std::string_view> split_cmt(std::string_view text) {
  constexpr std::string_view tag = "+CMT:";
  std::vector<std::string_view> pieces;
  std::size_t at = text.find(tag);
  while (at != std::string_view::npos) {
    const std::size_t next = text.find(tag, at + tag.size());
    pieces.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    at = next;
  }
  return pieces;
}

int coding_flag(std::string_view region) {
  if (region.size() < 10) return 0;
  const std::string_view tail = region.substr(9);
  if (contains(tail, "8")) return 2;
  if (contains(tail, "4")) return 1;
  return 0;
}

namespace {

// The fields after the sender, common to both headers. tokens stands just
// after the sender's closing quote; original is the uncut text.
ReceivedSms parse_after_sender(Tokens& tokens, std::string_view sender, std::string_view original) {
  ReceivedSms sms;
  sms.sender = std::string(sender);
  if (!tokens.next("\"")) return sms;  // the empty name field
  const auto date = tokens.next(",");
  if (!date) return sms;
  const auto time = tokens.next("\"");
  if (!time) return sms;
  const auto region = tokens.next("\"");
  if (!region) return sms;
  sms.date = std::string(*date);
  std::string_view t = *time;
  std::size_t zone = t.find('+');
  if (zone == std::string_view::npos) zone = t.find('-');
  sms.time = std::string(t.substr(0, zone));
  sms.coding = coding_flag(*region);
  // An empty address ("") is an address all the same; strtok alone would
  // take the rest of the header for it and drop the message.
  if (!tokens.skip('"') && !tokens.next("\"")) {
    sms.result = ReceivedSms::Result::no_sca;
    return sms;
  }
  if (!tokens.next(",") || !tokens.next("\r\n") || !tokens.next("\r\n")) return sms;
  const std::size_t header_end = original.find("\r\n");
  if (header_end == std::string_view::npos) return sms;
  std::string_view body = original.substr(header_end + 2);
  sms.text = std::string(body.substr(0, body.find("\r\n")));
  sms.result = ReceivedSms::Result::ok;
  return sms;
}

ReceivedSms parse_header(std::string_view text, char sender_after) {
  text = up_to_nul(text);
  const std::string_view copy = text.substr(0, general_reply_max);
  const std::size_t mark = copy.find(sender_after);
  if (mark == std::string_view::npos || mark + 2 > copy.size()) return {};
  Tokens tokens(copy.substr(mark + 2));
  const auto sender = tokens.next("\"");
  if (!sender) return {};
  return parse_after_sender(tokens, *sender, text);
}

}  // namespace

ReceivedSms parse_cmt(std::string_view piece) { return parse_header(piece, ' '); }

ReceivedSms parse_cmgr(std::string_view reply) { return parse_header(reply, ','); }

std::string decode_hex_text(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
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
  constexpr std::string_view tag = "+CMGL:";
  std::vector<int> indexes;
  for (std::size_t at = listing.find(tag); at != std::string_view::npos; at = listing.find(tag, at + 1)) {
    if (at != 0 && listing[at - 1] != '\n' && listing[at - 1] != '\r') continue;
    std::string_view rest = listing.substr(at + tag.size());
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) continue;
    rest = rest.substr(0, comma);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty() || rest.front() < '0' || rest.front() > '9') continue;
    indexes.push_back(read_int(rest));
  }
  return indexes;
}

std::optional<int> parse_csq(std::string_view reply, std::string_view marker) {
  if (marker.empty()) return std::nullopt;
  const std::size_t at = reply.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t colon = reply.find(':', at);
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view rest = reply.substr(colon + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty() || rest.front() < '0' || rest.front() > '9') return std::nullopt;
  return read_int(rest);
}

std::optional<int> parse_cmti(std::string_view reply) {
  const std::size_t at = reply.find("+CMTI:");
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t comma = reply.find(',', at);
  if (comma == std::string_view::npos) return std::nullopt;
  return read_int_strict(reply.substr(comma + 1, 16));
}

std::string_view cut_at_ok(std::string_view text) {
  return text.substr(0, text.find("\r\nOK"));
}

}  // namespace mdmrelay
