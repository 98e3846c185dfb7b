// Types shared by the simulator and the client of its control channel.
#pragma once

#include <optional>
#include <string>

namespace modem_sim {

// The character set the modem is in (AT+CSCS).
enum class Charset { pccp437, gsm, hex };
const char* charset_name(Charset c);  // "PCCP437", "GSM", "HEX"
// The character set named (case ignored, without quotes); nullopt if none.
std::optional<Charset> charset_from_name(const std::string& name);

// How an injected SMS reaches the daemon.
enum class Delivery {
  automatic,  // as the modem's AT+CNMI mode says: mt=2 gives "+CMT:", mt=1
              // stores and announces "+CMTI:", otherwise stored silently
  direct,     // a "+CMT:" indication now, whatever AT+CNMI says
  stored,     // kept in the message storage for AT+CMGL / AT+CMGR, silently
  announced,  // stored, and announced with "+CMTI: \"SM\",<index>"
};

// The service-centre address field of the header.
enum class ScaForm {
  present,  // "<sca>",<tosca>
  empty,    // "",<tosca>
  absent,   // the field left empty without quotes: ...,<dcs>,,<tosca>,...
};

// An SMS arriving from the network.
struct IncomingSms {
  std::string sender = "+123";
  // The message text as the appliance holds texts: ISO-8859-1 for the
  // default alphabet (dcs 0) and for 8-bit data (dcs 4), hexadecimal UCS-2
  // (four digits per character) for dcs 8. The simulator turns it into the
  // bytes of the character set in force: CP437 for "PCCP437", the GSM
  // default alphabet for "GSM", hexadecimal for "HEX" (UCS-2 is
  // hexadecimal in every character set; 8-bit data is hexadecimal in "HEX"
  // and passes unchanged otherwise).
  std::string text;
  // When set, these bytes are the text line exactly, with no conversion,
  // and the header's length field counts them.
  std::optional<std::string> raw;
  int dcs = 0;
  // yy/MM/dd,hh:mm:ss followed by a signed quarter-hour zone.
  std::string timestamp = "21/03/05,10:11:12+04";
  std::string sca = "+447785016005";
  ScaForm sca_form = ScaForm::present;
  Delivery delivery = Delivery::automatic;
};

}  // namespace modem_sim
