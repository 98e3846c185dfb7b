/*
 * Converts message text between ISO-8859-1 and the CP437 and GSM forms, codes bytes as hex, and
 * maps data coding values and character set names to enums. ISO-8859-1 is the common middle form:
 * going from CP437 to GSM takes two calls, cp437_to_iso and then iso_to_gsm. The text conversions
 * do not fail but put a space (CP437) or '?' (GSM) where a character has no counterpart, so a
 * round trip can lose text. Hex decoding and name lookup return nullopt on bad input instead.
 */
#include "bench/modem-sim/charset.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace modem_sim {
namespace {

// CP437 byte for each ISO-8859-1 byte from 0xA0 to 0xFF.
constexpr std::array<std::uint8_t, 96> kIsoToPcc = {
    // clang-format off
    0x20, 0xAD, 0x20, 0x9C, 0x20, 0x9D, 0x20, 0x15, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xA8,
    0x20, 0x20, 0x20, 0x20, 0x8E, 0x8F, 0x92, 0x80, 0x20, 0x90, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0xA5, 0x20, 0x20, 0x20, 0x20, 0x99, 0x20, 0x9D, 0x20, 0x20, 0x20, 0x9A, 0x20, 0x20, 0xE1,
    0x85, 0xA0, 0x83, 0x20, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0x20, 0xA4, 0x95, 0xA2, 0x93, 0x20, 0x94, 0x20, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0x20, 0x20, 0x98,
    // clang-format on
};

// One table entry. In kPccToIso, from is the CP437 byte; in kGsmExtension, it is the septet that
// follows the escape. In both, to is the ISO-8859-1 byte, so iso_to_gsm searches the extension
// table by to and gsm_to_iso by from.
struct Pair {
  std::uint8_t from;
  std::uint8_t to;
};

// CP437 to ISO-8859-1, searched in this order (first match wins).
constexpr std::array<Pair, 45> kPccToIso = {{
    // clang-format off
    {0x9C, 0xA3}, {0x9D, 0xA5}, {0x8A, 0xE8}, {0x82, 0xE9}, {0x97, 0xF9}, {0x8D, 0xEC},
    {0x95, 0xF2}, {0x80, 0xC7}, {0x8F, 0xC5}, {0x86, 0xE5}, {0xE8, 0x20}, {0xE2, 0x20},
    {0xEA, 0x20}, {0xE4, 0x20}, {0xE9, 0x20}, {0x92, 0xC6}, {0x91, 0xE6}, {0xE1, 0xDF},
    {0x90, 0xC9}, {0xAD, 0xA1}, {0x8E, 0xC4}, {0x99, 0xD6}, {0xA5, 0xD1}, {0x9A, 0xDC},
    {0x15, 0xA7}, {0xA8, 0xBF}, {0x84, 0xE4}, {0x94, 0xF6}, {0xA4, 0xF1}, {0x81, 0xFC},
    {0x85, 0xE0}, {0x83, 0xE2}, {0x87, 0xE7}, {0x88, 0xEA}, {0x89, 0xEB}, {0x8B, 0xEF},
    {0x8C, 0xEE}, {0x93, 0xF4}, {0x96, 0xFB}, {0x98, 0xFF}, {0xA0, 0xE1}, {0xA1, 0xED},
    {0xA2, 0xF3}, {0xA3, 0xFA}, {0x9B, 0xA2},
    // clang-format on
}};

// GSM default alphabet: the ISO-8859-1 character of each septet, 0 where
// the alphabet's character has no ISO-8859-1 form (0x1B is the escape).
constexpr std::array<std::uint8_t, 128> kGsmToIso = {
    '@',  0xA3, '$', 0xA5, 0xE8, 0xE9, 0xF9, 0xEC, 0xF2, 0xC7, '\n', 0xD8, 0xF8, '\r', 0xC5, 0xE5, 0,    '_',  0,
    0,    0,    0,   0,    0,    0,    0,    0,    0,    0xC6, 0xE6, 0xDF, 0xC9, ' ',  '!',  '"',  '#',  0xA4, '%',
    '&',  '\'', '(', ')',  '*',  '+',  ',',  '-',  '.',  '/',  '0',  '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',
    '9',  ':',  ';', '<',  '=',  '>',  '?',  0xA1, 'A',  'B',  'C',  'D',  'E',  'F',  'G',  'H',  'I',  'J',  'K',
    'L',  'M',  'N', 'O',  'P',  'Q',  'R',  'S',  'T',  'U',  'V',  'W',  'X',  'Y',  'Z',  0xC4, 0xD6, 0xD1, 0xDC,
    0xA7, 0xBF, 'a', 'b',  'c',  'd',  'e',  'f',  'g',  'h',  'i',  'j',  'k',  'l',  'm',  'n',  'o',  'p',  'q',
    'r',  's',  't', 'u',  'v',  'w',  'x',  'y',  'z',  0xE4, 0xF6, 0xF1, 0xFC, 0xE0,
};

// The extension table (after the escape 0x1B) for ISO-8859-1 characters.
constexpr std::array<Pair, 9> kGsmExtension = {{
    // clang-format off
    {0x0A, '\f'}, {0x14, '^'}, {0x28, '{'}, {0x29, '}'}, {0x2F, '\\'},
    {0x3C, '['},  {0x3D, '~'}, {0x3E, ']'}, {0x40, '|'},
    // clang-format on
}};

constexpr std::uint8_t kGsmEscape = 0x1B;

// Returns -1 for a character that is not a hex digit, which hex_decode relies on to refuse the
// input.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Replaces byte for byte, so the length stays the same. Bytes 0x80 to 0x9F have no table entry and
// become spaces; 0xE9 uses index 0x49 and becomes 0x82. Two inputs may share one output: 0xA5 and
// 0xD8 both give 0x9D, which cp437_to_iso turns back into 0xA5.
std::string iso_to_cp437(std::string_view iso) {
  std::string out;
  out.reserve(iso.size());
  for (const char ch : iso) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b < 0x80)
      out.push_back(ch);
    else if (b < 0xA0)
      out.push_back(' ');
    else
      out.push_back(static_cast<char>(kIsoToPcc[b - 0xA0]));
  }
  return out;
}

std::string cp437_to_iso(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (const char ch : cp437) {
    const auto b = static_cast<std::uint8_t>(ch);
    // 0x15 is the one byte below 0x80 that kPccToIso translates, so it must not take the unchanged
    // path.
    if (b < 0x80 && b != 0x15) {
      out.push_back(ch);
      continue;
    }
    char mapped = ' ';
    for (const Pair& p : kPccToIso) {
      if (p.from == b) {
        mapped = static_cast<char>(p.to);
        break;
      }
    }
    out.push_back(mapped);
  }
  return out;
}

// Tries the basic alphabet first, then the extension table, then falls back to '?'. An extension
// character takes two output bytes, so '[' becomes 0x1B 0x3C and the result can be longer than the
// input. '@' becomes a zero byte, so the result must be handled by its size and not as a C string.
std::string iso_to_gsm(std::string_view iso) {
  std::string out;
  out.reserve(iso.size());
  for (const char ch : iso) {
    const auto b = static_cast<std::uint8_t>(ch);
    bool done = false;
    for (std::size_t code = 0; code < kGsmToIso.size() && !done; ++code) {
      // A 0 in the table means "no ISO-8859-1 form", so a zero input byte must not match those
      // entries; it ends up as '?'.
      if (kGsmToIso[code] == b && code != kGsmEscape && !(b == 0 && code != 0)) {
        out.push_back(static_cast<char>(code));
        done = true;
      }
    }
    for (const Pair& p : kGsmExtension) {
      if (done) break;
      if (p.to == b) {
        out.push_back(static_cast<char>(kGsmEscape));
        out.push_back(static_cast<char>(p.from));
        done = true;
      }
    }
    if (!done) out.push_back('?');
  }
  return out;
}

std::string gsm_to_iso(std::string_view gsm) {
  std::string out;
  out.reserve(gsm.size());
  for (std::size_t i = 0; i < gsm.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(gsm[i]);
    // An escape as the last byte has no partner and drops through to the basic table, where its 0
    // entry gives '?'. An escape with an unknown partner gives one '?' for the two bytes.
    if (b == kGsmEscape && i + 1 < gsm.size()) {
      const auto next = static_cast<std::uint8_t>(gsm[i + 1]);
      char mapped = '?';
      for (const Pair& p : kGsmExtension)
        if (p.from == next) mapped = static_cast<char>(p.to);
      out.push_back(mapped);
      // Skips the partner septet, which would otherwise be decoded a second time as a basic
      // character.
      ++i;
      continue;
    }
    const std::uint8_t iso = b < 0x80 ? kGsmToIso[b] : 0;
    out.push_back(iso == 0 && b != 0 ? '?' : static_cast<char>(iso));
  }
  return out;
}

std::string hex_encode(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    // Without the unsigned cast, a byte from 0x80 up could be negative where char is signed, and
    // the shift would then index before kDigits.
    const auto b = static_cast<std::uint8_t>(ch);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

// Accepts both letter cases and no separators. Empty input gives an empty string, while an odd
// length or one bad digit refuses the whole input, with no partial result.
std::optional<std::string> hex_decode(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hex_value(hex[i]);
    const int lo = hex_value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

// Values outside 0 to 255, and the groups 0x80 to 0xDF, count as gsm7. Below 0x80, bits 2 and 3
// choose: 0x04 gives eight_bit, 0x08 gives ucs2, and 0x0C falls to gsm7. From 0xF0 up only bit 2
// counts, so 0xF4 is eight_bit.
Alphabet alphabet_of(int dcs) {
  if (dcs < 0 || dcs > 255) return Alphabet::gsm7;
  if ((dcs & 0xC0) == 0x00 || (dcs & 0xC0) == 0x40) {
    // General data coding (bit 5 compressed is not supported: read as is).
    switch ((dcs >> 2) & 0x03) {
      case 1:
        return Alphabet::eight_bit;
      case 2:
        return Alphabet::ucs2;
      default:
        return Alphabet::gsm7;
    }
  }
  if ((dcs & 0xF0) == 0xE0) return Alphabet::ucs2;  // message waiting, UCS2
  if ((dcs & 0xF0) == 0xF0) return (dcs & 0x04) != 0 ? Alphabet::eight_bit : Alphabet::gsm7;
  return Alphabet::gsm7;
}

}  // namespace modem_sim

#include "bench/modem-sim/types.h"

namespace modem_sim {

const char* charset_name(Charset c) {
  switch (c) {
    case Charset::gsm:
      return "GSM";
    case Charset::hex:
      return "HEX";
    // Leaves the switch for the shared return, which also gives a value outside the enum a valid
    // name.
    case Charset::pccp437:
      break;
  }
  return "PCCP437";
}

// Ignores letter case but does not trim, so "gsm" is found and " GSM" is not.
std::optional<Charset> charset_from_name(const std::string& name) {
  std::string up = name;
  for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (up == "PCCP437") return Charset::pccp437;
  if (up == "GSM") return Charset::gsm;
  if (up == "HEX") return Charset::hex;
  return std::nullopt;
}

}  // namespace modem_sim
