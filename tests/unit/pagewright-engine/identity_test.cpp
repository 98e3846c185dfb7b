// Product identity, boot-loader answer and the settings-file line rules.
#include "pagewright/services/config_reader.h"
#include "pagewright/services/product_identity.h"

#include <gtest/gtest.h>

#include <string>

using namespace pagewright;

namespace {

TEST(ProductIdentity, FromModelString) {
  struct Case {
    const char* model;
    int number, wan, wifi;
  } cases[] = {
      // clang-format off
      {"AUTO", 0, 0, 0},
      {"540-P1-K2-ZZ", 4, 1, 0},
      // Not in the table: defaults, changed by the codes anywhere.
      {"GW8-MDM", 1, 1, 0},
      {"GW4-MDM", 1, 1, 0},
      {"", 1, 1, 0},
      {"X-P2-Q1", 2, 2, 1},
      {"Q1P2", 1, 1, 0},      // no dash before the letters: no code
      {"540-P1-K2-ZZX", 1, 1, 0},
      {"A-Q2", 1, 1, 2},
      {"A-P1-P2", 2, 2, 0},   // -P2 is looked for first
      {"A-Q2-Q1", 1, 1, 1},   // -Q1 is looked for first
      {"auto", 1, 1, 0},      // the table compares exactly
      {"AUTO ", 1, 1, 0},
      // clang-format on
  };
  for (const Case& c : cases) {
    const ProductIdentity id = identity_of_model(c.model);
    EXPECT_EQ(id.model_number, c.number) << c.model;
    EXPECT_EQ(id.wan_count, c.wan) << c.model;
    EXPECT_EQ(id.wifi_variant, c.wifi) << c.model;
  }
}

TEST(ProductIdentity, ModelOfFirstLineDropsOnlyANewline) {
  EXPECT_EQ(model_of_line("AUTO\n"), "AUTO");
  // A file without a final newline keeps its last character.
  EXPECT_EQ(model_of_line("AUTO"), "AUTO");
  EXPECT_EQ(model_of_line("\n"), "");
  EXPECT_EQ(model_of_line(std::string(300, 'm')), std::string(255, 'm'));
}

TEST(BootLoaderModel, AnswerOrAuto) {
  struct Case {
    std::optional<std::string> answer;
    std::string model;
  } cases[] = {
      // clang-format off
      {"GW8-MDM-X\n", "GW8-MDM-X"},
      {"GW8-MDM-X", "GW8-MDM-X"},
      {"first\nsecond\n", "first"},
      {"KBZVPN-1\n", "AUTO"},
      {"KBZVP\n", "KBZVP"},
      {"AUTO\n", "AUTO"},
      {"AUTOMATIC\n", "AUTOMATIC"},
      {"\n", "AUTO"},
      {"", "AUTO"},
      {std::nullopt, "AUTO"},
      {std::string(100, 'x') + "\n", std::string(63, 'x')},
      // clang-format on
  };
  for (const Case& c : cases)
    EXPECT_EQ(boot_loader_model_of_answer(c.answer), c.model) << c.answer.value_or("(no file)");
}

TEST(ConfigReader, LineRule) {
  struct Case {
    const char* chunk;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      // clang-format off
      {"id=5\n", "id", "5"},
      {"id=5", "id", "5"},               // last line without newline
      {"id=\n", "id", ""},
      {"id==x y \n", "id", "=x y "},     // blanks and "=" belong to the value
      {"idle=5\n", "id", std::nullopt},  // another key beginning with id
      {"id =5\n", "id", std::nullopt},
      {" id=5\n", "id", std::nullopt},
      {"id", "id", std::nullopt},
      {"Id=5\n", "id", std::nullopt},
      {"wifi-ind-subnet=enable\n", "wifi-ind-subnet", "enable"},
      {"a b=c d\n", "a b", "c d"},       // blanks are part of the key too
      // clang-format on
  };
  for (const Case& c : cases) {
    const auto v = config_line_value(c.chunk, c.key);
    EXPECT_EQ(v.has_value(), c.value.has_value()) << c.chunk;
    if (v && c.value) {
      EXPECT_EQ(*v, *c.value) << c.chunk;
    }
  }
}

TEST(ConfigReader, WebPortLine) {
  EXPECT_EQ(web_port_line("Port 8080\n").value_or("none"), "8080");
  EXPECT_EQ(web_port_line("Port 80 81\n").value_or("none"), "80 81");
  EXPECT_EQ(web_port_line("Port \n").value_or("none"), "");
  EXPECT_EQ(web_port_line("port 8080\n").value_or("none"), "none");
  EXPECT_EQ(web_port_line("Port\t8080\n").value_or("none"), "none");
  EXPECT_EQ(web_port_line(" Port 8080\n").value_or("none"), "none");
  EXPECT_EQ(web_port_line("PortX 1\n").value_or("none"), "none");
}

}  // namespace
