// Character sets of the modem's text mode: the bytes of a text on the wire
// depend on AT+CSCS ("PCCP437", "GSM", "HEX") and on the message's data
// coding scheme. The appliance holds texts as ISO-8859-1 (default alphabet,
// 8-bit data) or as hexadecimal UCS-2.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace modem_sim {

// ISO-8859-1 to PC code page 437, byte for byte, by the appliance's table:
// below 0x80 copied, 0x80..0x9F a blank, 0xA0..0xFF from the table.
std::string iso_to_cp437(std::string_view iso);
// CP437 to ISO-8859-1 by the appliance's 45-pair table: below 0x80 (except
// 0x15) copied, anything else looked up, a blank when not listed.
std::string cp437_to_iso(std::string_view cp437);

// ISO-8859-1 to the GSM default alphabet (one byte per septet, unpacked).
// Characters of the alphabet's extension table become their escape pair
// (0x1B, code); characters the alphabet lacks become '?'.
std::string iso_to_gsm(std::string_view iso);
// GSM default alphabet (unpacked) to ISO-8859-1; escape pairs are read;
// characters without an ISO-8859-1 form (Greek capitals) become '?'.
std::string gsm_to_iso(std::string_view gsm);

// Upper-case hexadecimal, two digits per byte.
std::string hex_encode(std::string_view bytes);
// Pairs of hexadecimal digits (either case) to bytes; nullopt for an odd
// length or a character that is not a digit.
std::optional<std::string> hex_decode(std::string_view hex);

// The alphabet a data coding scheme selects (3GPP 23.038, general data
// coding and message class groups; reserved groups read as default).
enum class Alphabet { gsm7, eight_bit, ucs2 };
Alphabet alphabet_of(int dcs);

}  // namespace modem_sim
