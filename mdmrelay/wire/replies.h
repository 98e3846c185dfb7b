// Parsers of what the modem sends, one per reply or indication, each a
// function from text to a value. The texts are what one read of the port
// returned: CR LF framed lines, possibly with unsolicited indications before,
// between or after them.
#pragma once

#include "mdmrelay/wire/messages.h"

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

// The reply to a text sent after the prompt counts as sent only with its
// own reference line and a final OK after it:
//   "\r\n+CMGS: 12\r\n\r\nOK\r\n"            -> accepted
//   "\r\n+CMS ERROR: 500\r\n"                 -> error
//   "\r\n+CMGS: 12\r\n"                       -> none (its OK is still to come)
//   "\r\nOK\r\n", an "OK" in another line     -> none
// Lines of received messages in the reply are not looked at.
struct SendReply {
  bool reference = false;           // a "+CMGS:" line
  bool ok_after_reference = false;  // an "OK" line after it
  bool error = false;               // "ERROR", "+CMS ERROR:", "+CME ERROR:"
};
SendReply classify_send_reply(std::string_view reply);
ReplyCode send_reply_code(std::string_view reply);

// SIM indications (the texts of received messages are not looked at):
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

// A received SMS, from a direct indication (AT+CSDH=1 layout)
//   +CMT: "+123",,"21/03/05,10:11:12+04",145,4,0,0,"+447785016005",145,2\r\nHi\r\n
// or from a stored-message reply
//   +CMGR: "REC UNREAD","+123",,"21/03/05,10:11:12+04",145,4,0,0,"+447785016005",145,2\r\nHi\r\n\r\nOK\r\n
// Also without the blank after the colon, with a name field ("Bob", "" or
// none), without the AT+CSDH=1 fields (coding 0, no service centre asked
// for), with a four-digit year (the date reported as yy/mm/dd). The text is
// framed as wire/messages.h says. The time loses its time-zone suffix (from
// "+", else "-").
struct ReceivedSms {
  enum class Result {
    ok,          // every field present
    incomplete,  // a field is missing: no report
    no_sca,      // no service-centre address: drop and reset the modem
  };
  Result result = Result::incomplete;
  std::string sender;
  std::string date;
  std::string time;
  int coding = 0;  // 2 UCS2, 1 8-bit, 0 default alphabet
  std::string text;
};
// One message of a modem text (wire/messages.h).
ReceivedSms parse_message(const MessageBlock& block);
// The first "+CMT:" (or "+CMGR:") message of a text.
ReceivedSms parse_cmt(std::string_view piece);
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
// Only entries at the start of a line count, and never a line of a message
// text; an entry without digits is skipped.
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

// The text prompt after AT+CMGS, as the last word of the modem:
//   "\r\n> ", "AT+CMGS=+49\r\r\n> ", "\r\n+WIND: 10\r\n\r\n> "   the prompt
//   "\r\n+CUSD: 2,\"a > b\",0\r\n", "\r\n> \r\nOK\r\n"           none
// (wire/reply_end.h, prompt_pending).
bool has_prompt(std::string_view reply);

// "RECV FROM" lines carry the text cut at its first "\r\nOK".
std::string_view cut_at_ok(std::string_view text);

}  // namespace mdmrelay
