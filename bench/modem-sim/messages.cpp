/*
 * Converts message texts into the lines a modem prints, and turns text entered after AT+CMGS back
 * into the stored form. In both directions the dcs selects the alphabet and the character set
 * decides how the bytes look on the serial line. wire_text yields the bytes together with the
 * length that header_fields prints, and cmt_indication joins header and text. The result of
 * decode_submitted goes to submitted_units, whose count is measured against single_sms_limit.
 */
#include "bench/modem-sim/messages.h"

#include <cctype>

namespace modem_sim {
namespace {

int type_of_address(std::string_view number) {
  return !number.empty() && number.front() == '+' ? kToaInternational : kToaUnknown;
}

bool is_hex_text(std::string_view s) {
  // An empty text passes, so an empty UCS-2 message is accepted. The cast keeps bytes above 127
  // from reaching isxdigit as negative values, which would be undefined behaviour.
  for (const char c : s)
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<WireText> wire_text(const IncomingMessage& m, Charset charset, std::string* why) {
  WireText out;
  if (m.raw) {
    out.bytes = *m.raw;
    out.length = static_cast<int>(m.raw->size());
    return out;
  }
  switch (alphabet_of(m.dcs)) {
    case Alphabet::ucs2:
      if (m.text.size() % 4 != 0 || !is_hex_text(m.text)) {
        if (why != nullptr) *why = "UCS-2 text must be hexadecimal, four digits per character";
        return std::nullopt;
      }
      out.bytes = upper(m.text);
      // Four digits make one character: "00480069" gives length 2.
      out.length = static_cast<int>(m.text.size() / 4);
      return out;
    case Alphabet::eight_bit:
      out.bytes = charset == Charset::hex ? hex_encode(m.text) : m.text;
      // Counted before hex encoding, so two bytes printed as four digits still have length 2.
      out.length = static_cast<int>(m.text.size());
      return out;
    case Alphabet::gsm7:
      break;
  }
  // Counted before conversion, so a character that becomes a GSM escape pair counts as one here,
  // unlike in submitted_units.
  out.length = static_cast<int>(m.text.size());
  switch (charset) {
    case Charset::pccp437:
      out.bytes = iso_to_cp437(m.text);
      break;
    case Charset::gsm:
      out.bytes = iso_to_gsm(m.text);
      break;
    case Charset::hex:
      out.bytes = hex_encode(iso_to_gsm(m.text));
      break;
  }
  return out;
}

std::string header_fields(const IncomingMessage& m, int length, bool full) {
  std::string h = "\"" + m.sender + "\",,\"" + m.timestamp + "\"";
  if (!full) return h;
  h += "," + std::to_string(type_of_address(m.sender)) + "," + std::to_string(kDeliverFirstOctet) + ",0," +
       std::to_string(m.dcs) + ",";
  switch (m.sca_form) {
    case ScaForm::present:
      h += "\"" + m.sca + "\"";
      break;
    case ScaForm::empty:
      h += "\"\"";
      break;
    case ScaForm::absent:
      break;
  }
  // Without a centre address the commas stay and the type falls back to 129, so later fields keep
  // their positions: 145,4,0,0,,129,2.
  h += "," + std::to_string(m.sca_form == ScaForm::present ? type_of_address(m.sca) : kToaUnknown);
  h += "," + std::to_string(length);
  return h;
}

std::string cmt_indication(const IncomingMessage& m, const WireText& text, bool full) {
  return "\r\n+CMT: " + header_fields(m, text.length, full) + "\r\n" + text.bytes + "\r\n";
}

std::optional<std::string> decode_submitted(std::string_view raw, Charset charset, int dcs) {
  const Alphabet alphabet = alphabet_of(dcs);
  std::string bytes;
  switch (charset) {
    case Charset::hex: {
      auto decoded = hex_decode(raw);
      if (!decoded) return std::nullopt;
      bytes = alphabet == Alphabet::gsm7 ? gsm_to_iso(*decoded) : *decoded;
      break;
    }
    case Charset::gsm:
      bytes = alphabet == Alphabet::gsm7 ? gsm_to_iso(raw) : std::string(raw);
      break;
    case Charset::pccp437:
      bytes = alphabet == Alphabet::gsm7 ? cp437_to_iso(raw) : std::string(raw);
      break;
  }
  // UCS-2 is held as hexadecimal whatever the character set, which is the form wire_text expects.
  if (alphabet == Alphabet::ucs2) return hex_encode(bytes);
  return bytes;
}

int submitted_units(std::string_view decoded, std::string_view raw, Charset charset, int dcs) {
  switch (alphabet_of(dcs)) {
    case Alphabet::ucs2:
      // Here decoded is hexadecimal, two digits a byte: "00480069" is 4 bytes.
      return static_cast<int>(decoded.size() / 2);
    case Alphabet::eight_bit:
      return static_cast<int>(decoded.size());
    case Alphabet::gsm7:
      break;
  }
  // Septets: the GSM form of the text, escape pairs counting two.
  if (charset == Charset::gsm) return static_cast<int>(raw.size());
  if (charset == Charset::hex) return static_cast<int>(raw.size() / 2);
  // The raw bytes are not in GSM form here, so the text is converted just to count its septets.
  return static_cast<int>(iso_to_gsm(decoded).size());
}

int single_sms_limit(int dcs) {
  switch (alphabet_of(dcs)) {
    case Alphabet::ucs2:
    case Alphabet::eight_bit:
      return 140;
    case Alphabet::gsm7:
      break;
  }
  // 140 bytes hold 1120 bits, which is 160 septets.
  return 160;
}

bool valid_destination(std::string_view number) {
  // A lone quote is too short to strip and fails the character check below; an empty pair of
  // quotes becomes an empty number and is refused.
  if (number.size() >= 2 && number.front() == '"' && number.back() == '"') number = number.substr(1, number.size() - 2);
  if (number.empty()) return false;
  for (std::size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    const bool ok = std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '*' || c == '#' || (c == '+' && i == 0);
    if (!ok) return false;
  }
  return true;
}

}  // namespace modem_sim
