// Messages inside modem text: the "+CMT:", "+CMGR:" and "+CMGL:" headers,
// each with the text that follows it, and the fields of a header.
//
//   +CMT: "+123",,"21/03/05,10:11:12+04",145,4,0,0,"+447785016005",145,2\r\nHi\r\n
//   +CMGR: "REC UNREAD","+123",,"21/03/05,10:11:12+04",145,4,0,0,"+44..",145,2\r\nHi\r\n
//   +CMGL: 3,"REC UNREAD","+123",,"21/03/05,10:11:12+04",145,4,0,0,"+44..",145,2\r\nHi\r\n
//
// A message's text starts after its header's CR LF and is as long as the
// header's last field declares, when that many bytes are there and a CR LF
// (or the end of what was read) follows them: such a text may hold CR LF,
// "OK" or another header. Otherwise (a header without the length, a text
// longer or shorter than declared) the text is its first line. A tag at a
// line start always begins a message; inside a line only a header that
// reads as one does. The text of a message is never searched for results,
// prompts or indications.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mdmrelay {

enum class MessageTag { cmt, cmgr, cmgl };

struct MessageBlock {
  MessageTag tag = MessageTag::cmt;
  std::string_view header;  // from the tag to the end of its line, no CR LF
  std::string_view text;    // the message's text
  std::string_view raw;     // header, CR LF and text
  std::size_t begin = 0;    // of raw, in the scanned text
  // The header line is ended and the text is there as far as can be told:
  // more read could not change it.
  bool whole = false;
  // The header line is ended and so is the text (its declared length, or
  // its first line): it can be read, though a longer read might frame it
  // otherwise (a text shorter than declared is never whole).
  bool text_ended = false;
};

// Every message of a modem text, in order.
std::vector<MessageBlock> find_messages(std::string_view text);

// The text with every message (header and text) taken out: what is left
// are result codes, prompts and indications.
std::string outside_messages(std::string_view text);

// True when the text ends inside a message (its header or its text not yet
// whole) or with the start of a header tag ("+CM"): a read should
// go on.
bool ends_inside_message(std::string_view text);

// One field of a header: blanks around it dropped, quotes taken off.
struct HeaderField {
  std::string_view value;
  bool quoted = false;
  std::size_t begin = 0;  // in the header: the opening quote, or the value
  std::size_t end = 0;    // in the header: after the closing quote, or the value
};
// The fields after the tag's colon, cut at commas outside quotes.
std::vector<HeaderField> header_fields(std::string_view header);

// A time stamp "21/03/05,10:11:12+04" (also "2022/09/01,15:40:28+02",
// "2009/8/18,19:11:45", "2024/04/02 15:28:56+12"): the date as yy/mm/dd
// and the time without its zone. Nothing unless it has both parts.
struct TimeStamp {
  std::string date;
  std::string time;
};
std::optional<TimeStamp> parse_time_stamp(std::string_view value);

// Where a header's fields are: the sender after the status ("+CMGR:") or
// the index and status ("+CMGL:"), a name field or none, the time stamp;
// with AT+CSDH=1 (full) four fields later the service centre and two after
// it the declared length. Nothing without a sender and a time stamp.
struct MessageLayout {
  HeaderField sender;
  HeaderField time_stamp;
  bool full = false;
  std::optional<HeaderField> sca;
  std::optional<HeaderField> length;
};
std::optional<MessageLayout> message_layout(MessageTag tag, const std::vector<HeaderField>& fields);

}  // namespace mdmrelay
