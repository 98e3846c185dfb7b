#include "redirect.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/page_context.h"
#include "pagewright/pages/status/network_files.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/file_text.h"
#include "pagewright/services/network_lists_data.h"
#include "pagewright/services/redirect_data.h"
#include "pagewright/services/settings_files.h"

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace pagewright {
namespace {

// The settings about to take effect after an upgrade.
constexpr const char* networks_upgrade_file = "/var/upgrade/config/networks";
constexpr const char* interface_upgrade_file = "/var/upgrade/config/interface";

constexpr const char* http_access_file = "/var/run/http_access_ip";
// Present while the appliance runs its factory image, which answers here.
constexpr const char* factory_image_marker = "/var/run/o-binimage";
constexpr const char* factory_address = "192.168.2.1";

// The dynamic WAN addresses: the DHCP client's and the PPP link's files.
constexpr const char* wan1_dhcp_info_file = "/var/run/dhcpc/dhcpcd-eth0.info";
constexpr const char* wan1_ppp_info_file = "/var/run/ppp-eth0.info";
constexpr const char* wan2_dhcp_info_file = "/var/run/dhcpc/dhcpcd-eth2.info";
constexpr const char* wan2_ppp_info_file = "/var/run/ppp-eth2.info";
constexpr const char* dhcp_address_key = "IPADDR";
constexpr const char* ppp_address_key = "localip";

constexpr const char* dhcp_client_settings = "/var/config/dhcpcd_conf";
constexpr const char* wan1_pppoe_settings = "/var/config/wan1_pppoe_conf";
constexpr const char* wan2_pppoe_settings = "/var/config/wan2_pppoe_conf";
constexpr const char* pppoe_status_key = "pppoe_status";

// The prepared redirect and its keys.
constexpr const char* prepared_redirect_file = "/var/run/ip-redirect";
constexpr const char* redirect_address_key = "ip-address";
constexpr const char* redirect_port_key = "port";
constexpr const char* redirect_page_key = "page";

// The settings about to take effect, and those in effect.
struct SettingsPair {
  const char* upgrade;
  const char* current;
};
constexpr SettingsPair networks_files = {networks_upgrade_file, networks_config_file};
constexpr SettingsPair interface_files = {interface_upgrade_file, interface_file};

struct DynamicSource {
  const char* path;
  const char* key;
};
constexpr DynamicSource wan1_dynamic_sources[] = {{wan1_dhcp_info_file, dhcp_address_key},
                                                  {wan1_ppp_info_file, ppp_address_key}};
constexpr DynamicSource wan2_dynamic_sources[] = {{wan2_dhcp_info_file, dhcp_address_key},
                                                  {wan2_ppp_info_file, ppp_address_key}};

// The prepared redirect: the request word and the key it reads.
struct PreparedValue {
  std::string_view argument;
  const char* key;
};
constexpr PreparedValue prepared_values[] = {
    {"redirectip", redirect_address_key}, {"redirectport", redirect_port_key}, {"httppage", redirect_page_key}};
// A prepared value counts at most 31 characters.
constexpr std::size_t prepared_value_max = 31;

// Any failure of stat counts as absence, so a path that may not be searched looks the same as a
// missing file.
bool exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

std::string file_text(const char* path) { return read_file_text(path).value_or(""); }

std::string accessed_address() {
  SettingsLines lines(http_access_file);
  const std::optional<std::string_view> first = lines.next();
  // Copied into a string because the view comes from lines, which is destroyed on return.
  return first ? std::string(accessed_address_of(*first)) : std::string();
}

std::vector<std::string> dynamic_addresses(const DynamicSource (&sources)[2]) {
  std::vector<std::string> found;
  for (const DynamicSource& source : sources) {
    std::string address;
    // Only a return of exactly 1 counts as found, so the list may hold no address, one or two,
    // with DHCP ahead of PPP.
    if (read_config(source.path, source.key, address) == 1) found.push_back(address);
  }
  return found;
}

// A WAN has a fixed address when neither DHCP nor PPPoE is switched on.
bool wan_fixed(std::string_view dhcp_key, const char* pppoe_settings) {
  std::string dhcp, pppoe;
  read_config(dhcp_client_settings, dhcp_key, dhcp);
  read_config(pppoe_settings, pppoe_status_key, pppoe);
  // Both texts must equal the disable word. Anything else, an empty text included, makes the WAN
  // count as not fixed.
  return dhcp == setting_disable && pppoe == setting_disable;
}

struct Found {
  std::string accessed;
  Access access;
};

Found find_access(const PageContext& page, const char* networks_path, const char* interface_path, WanOrder order) {
  Found found;
  found.accessed = accessed_address();
  const std::string networks = file_text(networks_path), interfaces = file_text(interface_path);
  AccessSources sources;
  sources.accessed = found.accessed;
  sources.networks = networks;
  sources.interfaces = interfaces;
  sources.wan1_dynamic = dynamic_addresses(wan1_dynamic_sources);
  sources.wan2_dynamic = dynamic_addresses(wan2_dynamic_sources);
  sources.wireless = page.identity.wifi_variant == 1;
  sources.wifi_independent = page.wifi_independent;
  found.access = accessing_network(sources, order);
  return found;
}

const char* upgrade_or_current(const SettingsPair& pair) { return exists(pair.upgrade) ? pair.upgrade : pair.current; }

// A bare value for the template's scripts and links.
void print_value(Output& out, std::string_view value) {
  const std::string text = js_string(value);
  out.format("%s", text.c_str());
}

}  // namespace

void gen_redirect(Output& out, const PageContext& page, PageState&, int argc, char** argv) {
  if (argc < 3) return;
  const std::string_view what = argv[2];
  if (what == "redirectport") {
    print_value(out, web_server_port());
  } else if (what == "redirectip") {
    if (exists(factory_image_marker)) {
      out.format("%s", factory_address);
      return;
    }
    const Found found =
        find_access(page, upgrade_or_current(networks_files), upgrade_or_current(interface_files), WanOrder::wan2_wins);
    print_value(out, redirect_address(found.access, found.accessed, wan_fixed("WAN1", wan1_pppoe_settings),
                                      wan_fixed("WAN2", wan2_pppoe_settings)));
  }
}

void gen_ip_redirect(Output& out, const PageContext&, PageState&, int argc, char** argv) {
  if (argc < 3) return;
  for (const PreparedValue& prepared : prepared_values) {
    if (argv[2] != prepared.argument) continue;
    std::string value;
    read_config(prepared_redirect_file, prepared.key, value);
    print_value(out, std::string_view(value).substr(0, prepared_value_max));
    return;
  }
}

void gen_http_access(Output& out, const PageContext& page, PageState&, int, char**) {
  const Found found = find_access(page, networks_files.current, interface_files.current, WanOrder::first_match);
  print_value(out, found.access.network);
}

}  // namespace pagewright
