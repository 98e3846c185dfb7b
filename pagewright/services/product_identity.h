// The product identity (model number, WAN count, Wi-Fi variant) from the
// model file, and the model the boot loader holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pagewright {

// Of the boot loader's model answer, at most 63 characters of the first
// line count; "AUTO" is the model it gives when it names none.
inline constexpr std::size_t boot_loader_model_max = 63;
inline constexpr const char* boot_loader_auto = "AUTO";

struct ProductIdentity {
  std::uint8_t model_number = 1;  // printed by "modelno"; 4 marks a four-modem box
  std::uint8_t wan_count = 1;     // 1 or 2 WAN interfaces
  std::uint8_t wifi_variant = 0;  // 1 Wi-Fi model, 2 the other wireless variant, 0 none
};

// The identity of a model string (the model file's first line without its
// newline): a row of the built-in table when the string equals its model,
// else the defaults changed by the -P2 / -P1 and -Q1 / -Q2 codes found
// anywhere in the string.
ProductIdentity identity_of_model(std::string_view model);

// The model string of the model file's first line: the line read as the
// configuration reader reads lines (at most config_read_size - 1 characters), without
// its newline.
std::string_view model_of_line(std::string_view first_line);

// The identity of the model file; the defaults when it is missing or empty.
ProductIdentity load_product_identity();

// The Wi-Fi independence flag of the Wi-Fi access point settings.
bool read_wifi_independence();

// The model in the boot loader's answer file: its first line (at most
// boot_loader_model_max characters) without its newline, unless that is
// empty, begins with "KBZVPN" or is "AUTO"; then "AUTO". answer is the
// file's text, std::nullopt when there is no file or it holds nothing.
std::string boot_loader_model_of_answer(std::optional<std::string_view> answer);

// Asks the boot-loader tool for its model (through the shell, output to its
// answer file, so nothing of it reaches the page) and puts the model text, at most boot_loader_model_max
// characters, or "AUTO" into model. Always returns 1.
int boot_loader_model(std::string& model);

}  // namespace pagewright
