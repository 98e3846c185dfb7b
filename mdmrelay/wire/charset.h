// Conversion between ISO-8859-1 (texts inside the appliance) and PC code
// page 437 (the modem's "PCCP437" character set), byte by byte with two
// fixed tables that are not inverses of each other.
#pragma once

#include <string>
#include <string_view>

namespace mdmrelay {

// ISO-8859-1 to CP437: below 0x80 copied, 0x80..0x9F a blank, 0xA0..0xFF
// from the table. As many bytes out as in.
std::string iso_to_pcc(std::string_view text);
// CP437 to ISO-8859-1: below 0x80 copied except 0x15; 0x15 and 0x80 and
// above looked up among 45 pairs, a blank when not listed. As many bytes
// out as in.
std::string pcc_to_iso(std::string_view text);

}  // namespace mdmrelay
