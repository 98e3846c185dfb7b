// The all-modems inbox and the inbox's tab counts as the page scripts read
// them (GET /data/inbox): the SQL display service's answer and reply file,
// the counter file of the inbox, and the JSON the scripts get, as pure
// functions of their bytes. inbox_data.cpp is the thin layer around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web_front {

// The display service's answer "<count> <reply file>".
struct DisplayAnswer {
  std::size_t count = 0;
  std::string path;
};
std::optional<DisplayAnswer> parse_display_answer(std::string_view datagram);

// One record of an inbox reply file: its fields by position (1 the id,
// 2 the sender, 3 date, 4 time, 5 text, 6 modem, 7 encoding, 8 the
// sender's name in the address book).
struct InboxMessage {
  std::int64_t id = 0;
  int modem = 0;
  std::string sender, date, time, text, name;
  int encoding = 0;
};
// The records up to a zero length or the end; a record cut short ends the
// list too.
std::vector<InboxMessage> parse_inbox_reply(std::string_view file);

// The inbox counter file: one 4-byte count a modem, in modem order; a
// missing count is 0.
std::vector<std::size_t> inbox_counts_of(std::string_view file, int modems);

// The request's modem (0 every modem, else 1 to modems) and start index
// (1, 11, 21, ...); nullopt for anything else.
struct InboxQuery {
  int modem = 0;
  std::size_t start = 1;
};
std::optional<InboxQuery> parse_inbox_query(std::string_view query, int modems);

// A message's text as the page shows it: encoding 2 is UCS-2 in
// hexadecimal, four digits a character; every other one is ISO-8859-1
// bytes, as the generators' pages show them. UTF-8.
std::string shown_text(std::string_view text, int encoding);

// A received message's date ("yy/mm/dd") as the generators' inbox shows
// it under the date-format line: the current year in the record's year's
// place; "" for a format line of another form.
std::string inbox_date(std::string_view raw, std::string_view format_line, int current_year);

// A JSON string literal; <, > and & escaped too, so that it is safe
// inside a page as well.
std::string json_string_literal(std::string_view utf8);

struct InboxView {
  int modems = 1;
  std::vector<std::size_t> counts;  // per modem
  InboxQuery query;
  bool answered = true;                // false: the display service is busy
  std::size_t total = 0;               // messages of the list asked for
  std::vector<InboxMessage> messages;  // dates as shown
};
std::string inbox_json(const InboxView& v);

}  // namespace web_front
