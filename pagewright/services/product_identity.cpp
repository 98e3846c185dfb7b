#include "product_identity.h"

#include "program_run.h"

#include "config_reader.h"

#include "common-corvane/parsing/appliance_paths.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace pagewright {
namespace {

// The Wi-Fi independence flag: set when this key's value begins with 'e'.
constexpr const char* wifi_ap_config = "/var/config/wifi_ap_config";
constexpr const char* wifi_independence_key = "wifi-ind-subnet";
constexpr char wifi_independence_on = 'e';

// The parts of a product code that tell the WAN ports and Wi-Fi radios.
constexpr std::string_view wan_two_code = "-P2";
constexpr std::string_view wan_one_code = "-P1";
constexpr std::string_view wifi_one_code = "-Q1";
constexpr std::string_view wifi_two_code = "-Q2";

// The boot loader's model query and the file its answer goes to.
constexpr std::array<const char*, 4> boot_loader_query = {"redboot_config", "-r", "-n", "model_number"};
constexpr const char* boot_loader_answer = "/var/run/config-model";
constexpr std::string_view boot_loader_ignored_prefix = "KBZVPN";

struct ModelRow {
  std::string_view model;
  ProductIdentity identity;
};

// Searched before the codes, and a matching row gives the whole identity. "AUTO" thus yields 0, 0,
// 0, not the defaults 1, 1, 0 that a string without any code gets.
constexpr std::array built_in_models = {
    ModelRow{"AUTO", {0, 0, 0}},
    ModelRow{"540-P1-K2-ZZ", {4, 1, 0}},
};

bool contains(std::string_view text, std::string_view code) { return text.find(code) != std::string_view::npos; }

// The first line of path (one fgets of size bytes); false when the file is
// missing or holds nothing.
bool read_first_line(const char* path, std::size_t size, std::string& line) {
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) return false;
  std::string buffer(size, '\0');
  // fgets leaves room for the terminator, so at most size - 1 characters arrive, newline included.
  const bool got = std::fgets(buffer.data(), int(size), f) != nullptr;
  std::fclose(f);
  if (!got) return false;
  line.assign(buffer.c_str());
  return true;
}

// Drops the line's newline. A last line without one keeps all its
// characters.
std::string_view without_newline(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  return line;
}

}  // namespace

ProductIdentity identity_of_model(std::string_view model) {
  for (const ModelRow& row : built_in_models)
    if (model == row.model) return row.identity;
  ProductIdentity id;
  if (contains(model, wan_two_code)) {
    id.model_number = 2;
    id.wan_count = 2;
  } else if (contains(model, wan_one_code)) {
    id.model_number = 1;
    id.wan_count = 1;
  }
  if (contains(model, wifi_one_code))
    id.wifi_variant = 1;
  else if (contains(model, wifi_two_code))
    id.wifi_variant = 2;
  else
    id.wifi_variant = 0;
  return id;
}

std::string_view model_of_line(std::string_view first_line) {
  return without_newline(first_line.substr(0, config_read_size - 1));
}

ProductIdentity load_product_identity() {
  std::string line;
  if (!read_first_line(corvane::model_file, config_read_size, line)) return ProductIdentity{};
  return identity_of_model(model_of_line(line));
}

bool read_wifi_independence() {
  std::string value;
  return read_config(wifi_ap_config, wifi_independence_key, value) == 1 && !value.empty() &&
         value.front() == wifi_independence_on;
}

std::string boot_loader_model_of_answer(std::optional<std::string_view> answer) {
  if (answer) {
    std::string_view line = answer->substr(0, boot_loader_model_max);
    line =
        without_newline(line.substr(0, line.find('\n') == std::string_view::npos ? line.size() : line.find('\n') + 1));
    if (!line.empty() && !line.starts_with(boot_loader_ignored_prefix) && line != boot_loader_auto)
      return std::string(line);
  }
  return boot_loader_auto;
}

int boot_loader_model(std::string& model) {
  // The answer goes to its file, never to the page.
  static_cast<void>(run_tool_to_file(boot_loader_query, boot_loader_answer));
  std::string line;
  const bool got = read_first_line(boot_loader_answer, boot_loader_model_max + 1, line);
  model = boot_loader_model_of_answer(got ? std::optional<std::string_view>(line) : std::nullopt);
  return 1;
}

}  // namespace pagewright
