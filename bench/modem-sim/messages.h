// Text-mode SMS as the modem shows them: the header fields of "+CMT:",
// "+CMGR:" and "+CMGL:", the text line in the character set in force, and
// the decoding of what the daemon submits after AT+CMGS.
//
// With AT+CSDH=1 the header carries every field (the name field empty):
//   +CMT: "+123",,"21/03/05,10:11:12+04",145,4,0,0,"+447785016005",145,2\r\nHi\r\n
//   +CMGR: "REC UNREAD","+123",,"21/03/05,10:11:12+04",145,4,0,0,"+4477...",145,2
//   +CMGL: 1,"REC UNREAD","+123",,"21/03/05,10:11:12+04",145,4,0,0,"+4477...",145,2
// With AT+CSDH=0 it stops after the time stamp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bench/modem-sim/charset.h"
#include "bench/modem-sim/types.h"

namespace modem_sim {

using IncomingMessage = IncomingSms;

// First octet of an SMS-DELIVER (TP-MTI deliver, no more messages waiting).
inline constexpr int kDeliverFirstOctet = 4;
// Type of address: international when the number begins with '+'.
inline constexpr int kToaInternational = 145;
inline constexpr int kToaUnknown = 129;

// The text line of a message in the character set in force, and the value
// of the header's length field (characters for the default alphabet and
// UCS-2, bytes for 8-bit data). nullopt (with the reason) when the text
// does not fit its coding: UCS-2 that is not hexadecimal in groups of four.
struct WireText {
  std::string bytes;
  int length = 0;
};
std::optional<WireText> wire_text(const IncomingMessage& m, Charset charset, std::string* why);

// The header fields after "+CMT: " (or after the status of +CMGR/+CMGL).
std::string header_fields(const IncomingMessage& m, int length, bool full);

// "\r\n+CMT: <fields>\r\n<text>\r\n".
std::string cmt_indication(const IncomingMessage& m, const WireText& text, bool full);

// The submitted text as the appliance holds texts (see SentRecord::text):
// decoded by the character set, then by the alphabet of the AT+CSMP dcs.
// nullopt when it cannot be decoded (bad hexadecimal).
std::optional<std::string> decode_submitted(std::string_view raw, Charset charset, int dcs);

// Characters (default alphabet, counting escape pairs as two), bytes (8-bit)
// or bytes of UCS-2 of a decoded submission, and the limit of one SMS.
int submitted_units(std::string_view decoded, std::string_view raw, Charset charset, int dcs);
int single_sms_limit(int dcs);  // 160 septets, 140 bytes, 140 bytes

// A +CMGS destination: digits, '+', '*', '#', optionally in double quotes.
bool valid_destination(std::string_view number);

}  // namespace modem_sim
