/*
 * Matches the text of a received SMS against the stored triggers and turns an action trigger's
 * text into a command, without touching the store. Both sides are first brought to 16-bit
 * characters, so a message stored as hex digits can equal an SMS received as plain bytes. The
 * output of characters_of_received suits matching_broadcast and matching_action; the ActionMatch
 * of the latter is what action_command parses. No state is kept between calls, and text that does
 * not fit comes back as nullopt.
 */
#include "triggers.h"

#include "bench/common/byte_order.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sms_server {
namespace {

// Encodings up to 1 hold ISO-8859-1 bytes, the higher ones hex digits; 6 is also the encoding
// given to a new message that needs UCS-2.
constexpr int last_plain_encoding = 1, last_unicode_encoding = 6;
constexpr int coding_ucs2 = 2;
constexpr std::size_t hex_digits_per_character = 4;
constexpr char16_t latin1_last = 0xFF;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "00410042" gives "AB". One bad digit or a length that is not a multiple of four refuses the
// whole text; an empty text gives an empty result.
std::optional<std::u16string> from_hex(std::string_view hex) {
  if (hex.size() % hex_digits_per_character != 0) return std::nullopt;
  std::u16string out;
  for (std::size_t i = 0; i < hex.size(); i += hex_digits_per_character) {
    unsigned v = 0;
    for (std::size_t k = 0; k < hex_digits_per_character; ++k) {
      const int d = hex_value(hex[i + k]);
      if (d < 0) return std::nullopt;
      v = v * 16 + unsigned(d);
    }
    out.push_back(char16_t(v));
  }
  return out;
}

std::u16string from_latin1(std::string_view text) {
  std::u16string out;
  // Without the step through unsigned char, a byte such as 0xE9 would be sign-extended to 0xFFE9
  // where char is signed.
  for (char c : text) out.push_back(char16_t(static_cast<unsigned char>(c)));
  return out;
}

bool blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string trimmed(std::u16string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

// Only a to z are folded, so accented letters must match in case.
char16_t folded(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

bool same_text(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (folded(a[i]) != folded(b[i])) return false;
  return true;
}

// The text as ISO-8859-1 bytes; nullopt when a character is beyond it.
std::optional<std::string> latin1(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c > latin1_last) return std::nullopt;
    out.push_back(char(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// The result holds at least one item: an empty text gives one empty item, and "A,,B" gives three
// with the middle one empty. Callers rely on this when they read items[0].
std::vector<std::string> comma_items(std::string_view s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = s.find(',', start);
    out.push_back(trimmed(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

}  // namespace

std::optional<std::u16string> characters_of_stored(int encoding, std::string_view stored) {
  if (!valid_stored_message(encoding, stored)) return std::nullopt;
  if (encoding <= last_plain_encoding) return from_latin1(stored);
  return from_hex(stored);
}

std::optional<std::u16string> characters_of_received(int coding, std::string_view text) {
  // Every coding other than 2 is read as ISO-8859-1 bytes, which cannot fail.
  if (coding == coding_ucs2) return from_hex(text);
  return from_latin1(text);
}

std::string ucs2_hex(const std::u16string& text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char16_t c : text)
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(c >> shift) & 0xF]);
  return out;
}

const char* action_name(ActionKind kind) {
  switch (kind) {
    case ActionKind::add_entry:
      return "Add Number to Address Book";
    case ActionKind::add_to_group:
      return "Create new Group or Add Number to Group";
    case ActionKind::add_preconf:
      return "Add New Preconfigured SMS";
    case ActionKind::delete_entries:
      return "Delete Number from Address Book";
    case ActionKind::delete_group:
      return "Delete a Group";
  }
  return "";
}

std::optional<BroadcastMatch> matching_broadcast(const std::vector<Trigger>& triggers, const std::u16string& text) {
  const std::u16string wanted = trimmed(text);
  if (wanted.empty()) return std::nullopt;
  for (std::size_t i = 0; i < triggers.size(); ++i) {
    const auto message = characters_of_stored(triggers[i].encoding, triggers[i].trigger);
    // A trigger whose stored form is invalid is skipped, so it does not keep later ones from
    // matching.
    if (message && same_text(trimmed(*message), wanted)) return BroadcastMatch{i + 1};
  }
  return std::nullopt;
}

std::optional<ActionMatch> matching_action(const std::vector<ActionTrigger>& actions, const std::u16string& text) {
  const std::u16string t = trimmed(text);
  std::size_t word_end = 0;
  while (word_end < t.size() && !blank(t[word_end])) ++word_end;
  // The text is already trimmed, so a first word of length zero means that nothing but blanks came
  // in.
  if (word_end == 0) return std::nullopt;
  const std::u16string_view word = std::u16string_view(t).substr(0, word_end);
  // The place in the list decides the action: index 0 is add_entry, index 4 delete_group. The
  // bound action_count keeps surplus entries from being cast to a kind. A stored message with a
  // blank inside can never match, as it is compared with a single word.
  for (std::size_t i = 0; i < actions.size() && i < action_count; ++i) {
    const auto message = characters_of_stored(actions[i].encoding, actions[i].message);
    if (message && same_text(trimmed(*message), word))
      return ActionMatch{ActionKind(int(i) + 1), trimmed(std::u16string_view(t).substr(word_end))};
  }
  return std::nullopt;
}

// A plus sign is taken only in front and only with a digit after it; it counts towards the 50
// characters.
bool is_phone_number(std::string_view n) {
  constexpr std::size_t max_digits = 50;
  if (n.empty() || n.size() > max_digits) return false;
  for (std::size_t i = 0; i < n.size(); ++i)
    if (!((n[i] >= '0' && n[i] <= '9') || (i == 0 && n[i] == '+' && n.size() > 1))) return false;
  return true;
}

// The list is flat, name then number, so the numbers sit at the odd indexes. The comparison is
// exact: "+4912" and "004912" are different users.
bool authentic_for(const Trigger& t, const std::string& number) {
  for (std::size_t i = 1; i < t.users.size(); i += 2)
    if (t.users[i] == number) return true;
  return false;
}

namespace {

// "PRECONF <message>": stored as ISO-8859-1 where it can be, else as UCS-2.
std::optional<ActionCommand> preconf_command(const ActionMatch& m, ActionCommand c, std::string& error) {
  if (m.argument.empty()) {
    error = "the message to store is missing";
    return std::nullopt;
  }
  // The characters decide, not how the SMS was coded: a UCS-2 SMS that fits ISO-8859-1 is still
  // stored in encoding 0.
  if (const auto plain = latin1(m.argument)) {
    c.encoding = 0;
    c.text = *plain;
  } else {
    c.encoding = last_unicode_encoding;
    c.text = ucs2_hex(m.argument);
  }
  return c;
}

// "GROUP" or "GROUP,NUMBER,...": the numbers are the phone numbers at the
// end; the name is the text before the comma of the first number, as typed.
std::optional<ActionCommand> group_command(const std::string& text, const std::vector<std::string>& items,
                                           ActionCommand c, std::string& error) {
  // Stopping at 1 keeps the first item as the name even if it looks like a number: "123,456" is
  // group "123" with member "456".
  std::size_t names = items.size();
  while (names > 1 && is_phone_number(items[names - 1])) --names;
  std::size_t cut = text.size();
  // Steps back one comma per number. For "A, B,12" one step moves cut from 7 to 4, leaving "A, B";
  // joining the trimmed items again would lose the blank after the comma.
  for (std::size_t k = names; k < items.size(); ++k) cut = text.rfind(',', cut - 1);
  c.name = trimmed(std::string_view(text).substr(0, cut));
  if (c.name.empty()) {
    error = "the text after the trigger word must be GROUP or GROUP,NUMBER,...";
    return std::nullopt;
  }
  c.numbers.assign(items.begin() + std::ptrdiff_t(names), items.end());
  return c;
}

}  // namespace

std::optional<ActionCommand> action_command(const ActionMatch& m, std::string& error) {
  ActionCommand c;
  c.kind = m.kind;
  // Must come before the ISO-8859-1 check below, since a message to store may hold any character.
  if (m.kind == ActionKind::add_preconf) return preconf_command(m, c, error);
  const auto text = latin1(m.argument);
  if (!text) {
    error = "names and numbers hold ISO-8859-1 characters only";
    return std::nullopt;
  }
  const auto items = comma_items(*text);
  switch (m.kind) {
    case ActionKind::add_entry:
      // The size is tested first, so items[1] exists when it is read. A comma inside the
      // description makes a fourth item and is refused, while an empty description is accepted.
      if (items.size() < 2 || items.size() > 3 || items[0].empty() || !is_phone_number(items[1])) {
        error = "the text after the trigger word must be NAME,NUMBER or NAME,NUMBER,DESCRIPTION";
        return std::nullopt;
      }
      c.name = items[0];
      c.numbers = {items[1]};
      if (items.size() == 3) c.description = items[2];
      return c;
    case ActionKind::add_to_group:
      return group_command(*text, items, c, error);
    case ActionKind::delete_entries:
      // One bad item refuses the whole list, so nothing is deleted in part. A missing argument
      // arrives as one empty item and is refused here too.
      for (const auto& n : items)
        if (!is_phone_number(n)) {
          error = "the text after the trigger word must be NUMBER or NUMBER,NUMBER,...";
          return std::nullopt;
        }
      c.numbers = items;
      return c;
    case ActionKind::delete_group:
      // Takes the uncut text, not the items, so that a group name with commas can be deleted.
      c.name = trimmed(*text);
      if (c.name.empty()) {
        error = "the group to delete is missing";
        return std::nullopt;
      }
      return c;
    case ActionKind::add_preconf:
      break;
  }
  return std::nullopt;
}

std::string trigger_counts_bytes(std::uint32_t broadcast, std::uint32_t action) {
  std::string out;
  for (std::uint32_t c : {broadcast, action}) {
    // Clamped because the file holds signed numbers: a count of 3000000000 is written as
    // 2147483647 instead of turning negative.
    const auto n = std::int32_t(std::min<std::uint32_t>(c, std::uint32_t(std::numeric_limits<std::int32_t>::max())));
    out += bench::int_bytes(n);
  }
  return out;
}

}  // namespace sms_server
