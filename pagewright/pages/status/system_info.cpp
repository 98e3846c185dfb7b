#include "system_info.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/pages/page_context.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/file_text.h"
#include "pagewright/services/network_lists_data.h"
#include "pagewright/services/product_identity.h"
#include "pagewright/services/program_run.h"
#include "pagewright/services/system_info_data.h"

#include "common-corvane/parsing/parsing.h"

#include <array>
#include <ctime>
#include <string>
#include <string_view>

namespace pagewright {
namespace {

constexpr const char* proc_uptime_file = "/proc/uptime";
constexpr const char* proc_meminfo_file = "/proc/meminfo";
constexpr const char* proc_net_dev_file = "/proc/net/dev";
constexpr const char* version_file = "/var/config/version";
constexpr const char* wifi_mac_file = "/var/run/wifi-mac";
constexpr const char* wifi_mac_key = "wifi-mac";

// The boot loader's configuration, caught in a file that stays in place.
// The tool's words: it is run directly, its output into the file.
constexpr std::array<const char*, 2> boot_loader_settings_query = {"redboot_config", "-s"};
constexpr const char* boot_loader_settings_file = "/var/run/prod_info_tmp_file";
constexpr const char* eth0_mac_key = "npe_eth0_esa";
constexpr const char* eth1_mac_key = "npe_eth1_esa";
constexpr const char* eth2_mac_key = "npe_eth2_esa";

// The value other stands for a word not in the table below. It ends in the default branch of
// print_mac and prints nothing.
enum class SystemFact {
  date_and_time,
  uptime,
  mem_info,
  mem_info_free_blocks,
  product_model_no,
  product_version,
  wan1_mac_addr,
  lan_mac_addr,
  wan2_mac_addr,
  wlan_mac_addr,
  other,
};

struct FactName {
  std::string_view argument;
  SystemFact fact;
};
constexpr FactName fact_names[] = {
    // clang-format off
    {"date_and_time", SystemFact::date_and_time},
    {"uptime", SystemFact::uptime},
    {"mem_info", SystemFact::mem_info},
    {"mem_info_free_blocks", SystemFact::mem_info_free_blocks},
    {"product_model_no", SystemFact::product_model_no},
    {"product_version", SystemFact::product_version},
    {"wan1_mac_addr", SystemFact::wan1_mac_addr},
    {"lan_mac_addr", SystemFact::lan_mac_addr},
    {"wan2_mac_addr", SystemFact::wan2_mac_addr},
    {"wlan_mac_addr", SystemFact::wlan_mac_addr},
    // clang-format on
};

SystemFact fact_of(std::string_view argument) {
  for (const FactName& name : fact_names)
    if (name.argument == argument) return name.fact;
  return SystemFact::other;
}

bool two_wans(const PageContext& page) { return page.identity.wan_count == 2; }

// Runs the boot loader's configuration listing into its file and reads
// what the tool wrote, once; nullopt when the file cannot be opened
// afterwards.
std::optional<std::string> load_boot_loader_settings() {
  run_tool_to_file(boot_loader_settings_query, boot_loader_settings_file);
  return read_file_text(boot_loader_settings_file);
}

std::string boot_loader_setting(std::string_view settings, std::string_view key) {
  return std::string(config_value_of(settings, key).value_or(""));
}

// The first line that yields a version wins and the rest are not read. A file that cannot be
// opened and one without a version line have different fallback texts.
std::string firmware_version() {
  SettingsLines lines(version_file);
  if (!lines) return version_without_file;
  while (const std::optional<std::string_view> read = lines.next())
    if (std::optional<std::string> version = version_of_read(*read)) return *version;
  return version_without_line;
}

void print_text(Output& out, std::string_view text) {
  const std::string shown = html_text(text);
  out.format("%s", shown.c_str());
}

void print_date(Output& out) {
  // The clock the date tool reads: time() may read a coarser one that lags
  // a tick behind, a second behind at a second's turn.
  timespec clock{};
  ::clock_gettime(CLOCK_REALTIME, &clock);
  const std::time_t now = clock.tv_sec;
  ::tzset();
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return;
  print_text(out, date_line(local));
}

void print_uptime(Output& out) {
  const std::optional<std::string> text = read_file_text(proc_uptime_file);
  if (!text) return;
  const unsigned long s = uptime_seconds(*text);
  out.format("%lu Days, %lu Hours, %lu Minutes, %lu Seconds\n", s / 86400, (s / 3600) % 24, (s / 60) % 60, s % 60);
}

void print_memory(Output& out) {
  const std::optional<std::string> text = read_file_text(proc_meminfo_file);
  if (!text) return;
  for (const std::string& line : memory_lines(*text)) {
    const std::string shown = html_text(line);
    out.format("%s<br>", shown.c_str());
  }
}

void print_free_blocks(Output& out) {
  const std::optional<std::string> text = read_file_text(proc_meminfo_file);
  if (!text) return;
  for (const std::string& word : free_block_words(*text)) {
    const std::string shown = html_text(word);
    out.format("%s<br>", shown.c_str());
  }
}

void print_product_model(Output& out, const PageContext& page) {
  std::string boot_model;
  boot_loader_model(boot_model);
  std::string model(65, '\0');
  corvane::detect_model_no(model.data(), 64);
  print_text(out, product_model(model.c_str(), boot_model, page.identity.model_number));
}

// One MAC address row of the system page.
void mac_row(Output& out, const char* label_cell, std::string_view mac) {
  const std::string shown = html_text(mac);
  out.format("%s<TD class=\"normal2bold\">%s</TD></TR><TR><TD colspan=\"2\" class=\"emptyspace\">&nbsp;</TD></TR>",
             label_cell, shown.c_str());
}

void print_mac(Output& out, const PageContext& page, SystemFact fact) {
  const std::optional<std::string> settings = load_boot_loader_settings();
  if (!settings) return;
  switch (fact) {
    case SystemFact::wan1_mac_addr:
      print_text(out, boot_loader_setting(*settings, eth1_mac_key));
      break;
    case SystemFact::lan_mac_addr:
      print_text(out, boot_loader_setting(*settings, eth0_mac_key));
      break;
    case SystemFact::wan2_mac_addr:
      if (two_wans(page))
        mac_row(out, "<TR><TD class=\"normal12\" nowrap>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;WAN2</TD>",
                boot_loader_setting(*settings, eth2_mac_key));
      break;
    case SystemFact::wlan_mac_addr:
      if (page.identity.wifi_variant == 1) {
        std::string mac;
        read_config(wifi_mac_file, wifi_mac_key, mac);
        mac_row(out, "<TR><TD class=\"normal12\" nowrap>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;WLAN</TD>", mac);
      }
      break;
    default:
      break;
  }
}

// The row label of an interface, or nullptr for one not shown.
const char* interface_label(const PageContext& page, std::string_view name) {
  if (name == "eth1") return "LAN";
  if (name == "eth0") return "WAN1";
  if (name == "eth2" && two_wans(page)) return "WAN2";
  return nullptr;
}

}  // namespace

void gen_system_info(Output& out, const PageContext& page, PageState&, int argc, char** argv) {
  if (argc < 3) return;
  switch (const SystemFact fact = fact_of(argv[2])) {
    case SystemFact::date_and_time:
      print_date(out);
      break;
    case SystemFact::uptime:
      print_uptime(out);
      break;
    case SystemFact::mem_info:
      print_memory(out);
      break;
    case SystemFact::mem_info_free_blocks:
      print_free_blocks(out);
      break;
    case SystemFact::product_model_no:
      print_product_model(out, page);
      break;
    case SystemFact::product_version:
      print_text(out, firmware_version());
      break;
    default:
      print_mac(out, page, fact);
      break;
  }
}

void gen_interface_info(Output& out, const PageContext& page, PageState& state, int, char**) {
  const std::optional<std::string> net_dev = read_file_text(proc_net_dev_file);
  if (!net_dev) return;
  for (const std::string_view interface : {"eth1", "eth0", "eth2"}) {
    for (const std::string& read : interface_reads(*net_dev, interface)) {
      const int row = state.next_interface_row();
      const std::optional<InterfaceCounters> c = interface_counters(read);
      const char* label = c ? interface_label(page, c->name) : nullptr;
      if (label == nullptr) continue;
      row_colour(out, row);
      const std::string cells[] = {label, c->packets_received, c->packets_sent, c->bytes_received, c->bytes_sent};
      for (const std::string& cell : cells) {
        const std::string shown = html_text(cell);
        out.format("<td class=\"normal\">%s</td>\n", shown.c_str());
      }
      out.raw("</td></tr>\n");
    }
  }
}

void gen_product_info(Output& out, const PageContext& page, PageState&, int, char**) {
  const std::optional<std::string> settings = load_boot_loader_settings();
  if (!settings) return;
  const std::string lan = html_text(boot_loader_setting(*settings, eth1_mac_key));
  const std::string wan1 = html_text(boot_loader_setting(*settings, eth0_mac_key));
  const std::string version = html_text(firmware_version());
  out.raw("<table><tr><td colspan=\"2\" class=\"normal2bold\">Product Information Page</td></tr> <tr>");
  out.raw(two_wans(page) ? "<td class=\"normal2bold\">Model Number</td> <td>: KB550 </td>"
                         : "<td class=\"normal2bold\">Model Number</td> <td>: KB540 </td>");
  out.raw("</tr> <tr>");
  out.format("<td class=\"normal2bold\">Firmware Version</td> <td>: %s</td>", version.c_str());
  out.raw("</tr> <tr>");
  out.format("<td class=\"normal2bold\">LAN MAC Address</td> <td>: %s</td>", lan.c_str());
  out.raw("</tr> <tr>");
  out.format("<td class=\"normal2bold\">WAN1 MAC Address</td> <td>: %s</td>", wan1.c_str());
  if (two_wans(page)) {
    const std::string wan2 = html_text(boot_loader_setting(*settings, eth2_mac_key));
    out.raw("</tr> <tr>");
    out.format("<td class=\"normal2bold\">WAN2 MAC Address\t</td><td>: %s</td>", wan2.c_str());
  }
  out.raw("</tr> </table>");
}

}  // namespace pagewright
