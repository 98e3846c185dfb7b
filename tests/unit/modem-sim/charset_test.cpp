#include "bench/modem-sim/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace modem_sim {
namespace {

struct Conversion {
  const char* name;
  std::string in;
  std::string out;
};

TEST(Charset, IsoToCp437ByTheAppliancesTable) {
  const Conversion cases[] = {
      // clang-format off
      {"umlauts and a digit", "\xC4" "1\xFC", "\x8E" "1\x81"},
      {"C1 controls become blanks", "\x80\x9F", "  "},
      {"no CP437 form: blank", "\xA2\xA0", "  "},
      {"O with stroke goes out as yen", "\xD8\xF8", "\x9D\x9B"},
      {"ASCII unchanged, NUL kept", std::string("a\0~", 3), std::string("a\0~", 3)},
      {"last entries", "\xFF\xDF", "\x98\xE1"},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(iso_to_cp437(c.in), c.out) << c.name;
}

// Not the inverse of the other direction: 0xD8 goes out as 0x9D, but 0x9D comes back as 0xA5.
TEST(Charset, Cp437ToIsoByTheAppliancesTable) {
  const Conversion cases[] = {
      // clang-format off
      {"section sign and Greek capital", "\x15\xE8", "\xA7 "},
      {"not in the table: blank", "\xB0\xFF", "  "},
      {"the pairs that do not come back", "\x9D\x9B", "\xA5\xA2"},
      {"ASCII unchanged", "Hello, world!", "Hello, world!"},
      {"first and last pair", "\x9C\x9B", "\xA3\xA2"},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(cp437_to_iso(c.in), c.out) << c.name;
}

TEST(Charset, GsmDefaultAlphabet) {
  const Conversion cases[] = {
      // clang-format off
      {"at sign is septet 0", "@", std::string("\0", 1)},
      {"national letters", "\xE9\xC4\xFC\xE0", "\x05\x5B\x7E\x7F"},
      {"extension characters are escaped", "[\x7C]\x7E", "\x1B\x3C\x1B\x40\x1B\x3E\x1B\x3D"},
      {"missing from the alphabet", "\xFE`", "??"},
      {"letters and digits", "Az09", "Az09"},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(iso_to_gsm(c.in), c.out) << c.name;
    // A character missing from the alphabet went out as '?', so only tables without one can be
    // converted back.
    if (c.out.find('?') == std::string::npos) {
      EXPECT_EQ(gsm_to_iso(c.out), c.in) << c.name;
    }
  }
  EXPECT_EQ(gsm_to_iso("\x10\x1B"), "??") << "Greek capital; lone escape at the end";
}

TEST(Charset, Hex) {
  // The explicit length 3 keeps the leading NUL, where a plain literal would end at once.
  EXPECT_EQ(hex_encode(std::string("\x00\xAB\x7F", 3)), "00AB7F");
  EXPECT_EQ(hex_decode("00ab7F"), std::string("\x00\xAB\x7F", 3));
  EXPECT_EQ(hex_decode(""), "");
  EXPECT_FALSE(hex_decode("ABC")) << "odd length";
  EXPECT_FALSE(hex_decode("0G")) << "not a digit";
}

TEST(Charset, AlphabetOfDcs) {
  const struct {
    int dcs;
    Alphabet alphabet;
  } cases[] = {{0, Alphabet::gsm7},         {4, Alphabet::eight_bit}, {8, Alphabet::ucs2},    {0x18, Alphabet::ucs2},
               {0xF4, Alphabet::eight_bit}, {0xF0, Alphabet::gsm7},   {0x0C, Alphabet::gsm7}, {-1, Alphabet::gsm7}};
  for (const auto& c : cases) EXPECT_EQ(alphabet_of(c.dcs), c.alphabet) << c.dcs;
}

}  // namespace
}  // namespace modem_sim
