// Parsers of what the modem sends, one per reply or indication, each a
// function from text to a value. The texts are what one read of the port
// returned: CR LF framed lines, possibly with unsolicited indications before,
// between or after them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mdmrelay {

// Reply classification of a final answer:
//   "\r\nOK\r\n"                 -> accepted
//   "\r\n+CMS ERROR: 500\r\n"    -> error
//   "\r\n+CMGS: 12\r\n"          -> accepted (reference without the OK line yet)
//   anything else               -> none
// "OK" anywhere wins over "ERROR"; both are plain substring tests.
enum class ReplyCode { none = 0, accepted = 1, error = 2 };
ReplyCode check_response(std::string_view reply);

// SIM indications:
//   "\r\n+WIND: 0\r\n"   SIM removed
//   "\r\n+WIND: 1\r\n"   SIM inserted, not ready yet
//   "\r\n+WIND: 4\r\n"   modem ready
// The number is read whole, so "+WIND: 10,..", "+WIND: 13" or "+WIND: 16"
// are other indications and change nothing.
struct WindIndications {
  bool sim_removed = false;   // +WIND: 0
  bool sim_inactive = false;  // +WIND: 1
  bool ready = false;         // +WIND: 4
};
WindIndications parse_wind(std::string_view text);

// The pieces of a text holding received SMS: each runs from one "+CMT:" to
// the next (or to the end). Text before the first "+CMT:" is not a piece.
std::vector<std::string_view> split_cmt(std::string_view text);

// A received SMS, from a direct indication (AT+CSDH=1 layout)
//   +CMT: "+123",,"21/03/05,10:11:12+04",145,4,0,0,"+447785016005",145,2\r\nHi\r\n
// or from a stored-message reply
//   +CMGR: "REC UNREAD","+123",,"21/03/05,10:11:12+04",145,4,0,0,"+447785016005",145,2\r\nHi\r\n\r\nOK\r\n
// The header is cut into tokens as strtok cuts it (quotes, then commas, then
// line ends); the text is the first line after the header, taken from the
// uncut text. The time loses its time-zone suffix (from "+", else "-").
struct ReceivedSms {
  enum class Result {
    ok,           // every field present
    incomplete,   // a field is missing: drop without report
    no_sca,       // no service-centre address: drop and reset the modem
  };
  Result result = Result::incomplete;
  std::string sender;
  std::string date;
  std::string time;
  int coding = 0;  // 2 UCS2, 1 8-bit, 0 default alphabet
  std::string text;
};
// piece starts at "+CMT:"; the sender is found after the first blank.
ReceivedSms parse_cmt(std::string_view piece);
// reply starts at "+CMGR:"; the sender is found after the first comma.
ReceivedSms parse_cmgr(std::string_view reply);

// The coding flag from the field region between the time stamp's closing
// quote and the service-centre address's opening quote (",145,4,0,8,"): from
// its tenth character on, a digit 8 gives 2, else a digit 4 gives 1, else 0.
int coding_flag(std::string_view region);

// The text of a hexadecimal message, decoded pair by pair into at most 280
// bytes; a decoded zero byte, a character that is not a hex digit or an odd
// last digit ends it.
std::string decode_hex_text(std::string_view hex);

// The indexes of a listing of unread messages, in order:
//   \r\n+CMGL: 1,"REC UNREAD","+123",,"21/03/05,10:11:12+04",145,4,0,0,"+44..",145,2\r\nHi\r\n
//   +CMGL: 3,"REC UNREAD",...\r\nHo\r\n\r\nOK\r\n
// Only entries at the start of a line count, so a message text holding
// "+CMGL:" adds nothing; an entry without digits is skipped.
std::vector<int> parse_cmgl(std::string_view listing);

// The signal value of a signal-quality reply:
//   "\r\n+CSQ: 17,99\r\n\r\nOK\r\n" with marker "+CSQ" -> 17
// The value is the integer after the first colon that follows the marker
// (blanks after the colon skipped). No marker, or no digits: nothing.
std::optional<int> parse_csq(std::string_view reply, std::string_view marker);

// The stored-message index of a new-message announcement:
//   "\r\n+CMTI: \"SM\",3\r\n" -> 3
// (the integer after the first comma that follows "+CMTI:").
std::optional<int> parse_cmti(std::string_view reply);

// The text prompt after AT+CMGS: "\r\n> ".
inline bool has_prompt(std::string_view reply) { return reply.find('>') != std::string_view::npos; }

// "RECV FROM" lines carry the text cut at its first "\r\nOK".
std::string_view cut_at_ok(std::string_view text);

}  // namespace mdmrelay
