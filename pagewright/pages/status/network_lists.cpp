#include "network_lists.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/page_context.h"
#include "pagewright/pages/status/network_files.h"
#include "pagewright/services/network_lists_data.h"

#include <array>
#include <string>
#include <string_view>

namespace pagewright {
namespace {

constexpr const char* services_file = "/var/config/services";
constexpr const char* resolver_file = "/var/config/resolv.conf";
constexpr const char* wins_file = "/var/config/wins";
constexpr const char* alias_file = "/var/config/if-aliases";

InterfacePresence presence(const PageContext& page) {
  return {page.identity.wan_count == 2, page.identity.wifi_variant == 1, page.wifi_independent};
}

// <option value="name">name
void network_option(Output& out, std::string_view name) {
  const std::string value = html_attr(name), shown = html_text(name);
  out.format("<option value=\"%s\">%s\n", value.c_str(), shown.c_str());
}

void name_server_options(Output& out) {
  FileWords words(resolver_file);
  // Pairs of words: the keyword, then the server's address.
  while (words) {
    const std::optional<std::string> keyword = words.next();
    const std::optional<std::string> address = keyword ? words.next() : std::nullopt;
    if (!address) break;
    const std::string value = html_attr(*address), shown = html_text(*address);
    out.format("<option value=\"%s\"> %s \n", value.c_str(), shown.c_str());
  }
}

void wins_server_options(Output& out) {
  FileWords words(wins_file);
  while (const std::optional<std::string> address = words.next()) {
    const std::string value = html_attr(*address), shown = html_text(*address);
    out.format("<option value=\"%s\">%s \n", value.c_str(), shown.c_str());
  }
}

void alias_options(Output& out, const PageContext& page) {
  const InterfacePresence has = presence(page);
  std::array<int, alias_interface_count> next_index{};  // by AliasInterface
  SettingsLines lines(alias_file);
  while (const std::optional<std::string_view> read = lines.next()) {
    const std::optional<ListedAlias> alias = listed_alias(*read, has, page.identity.wan_count);
    if (!alias) continue;
    const int index = next_index[std::size_t(alias->interface)]++;
    const AliasLine& a = alias->line;
    const std::string name = html_attr(a.name), first = html_attr(a.first), second = html_attr(a.second);
    const std::string shown_name = html_text(a.name), shown_first = html_text(a.first),
                      shown_second = html_text(a.second);
    // The option value keeps the file's name; the LAN is shown by the name
    // it has on this appliance.
    if (a.name == "eth1" && has.bridged()) {
      out.format("<option value=\"%s:%d:%s:%s\"> br0 : %d : %s : %s\n", name.c_str(), index, first.c_str(),
                 second.c_str(), index, shown_first.c_str(), shown_second.c_str());
    } else if (a.name == "br0" && !has.bridged()) {
      out.format("<option value=\"%s:%d:%s:%s\"> eth1 : %d : %s : %s\n", name.c_str(), index, first.c_str(),
                 second.c_str(), index, shown_first.c_str(), shown_second.c_str());
    } else {
      out.format("<option value=\"%s:%d:%s:%s\"> %s : %d : %s : %s\n", name.c_str(), index, first.c_str(),
                 second.c_str(), shown_name.c_str(), index, shown_first.c_str(), shown_second.c_str());
    }
  }
}

}  // namespace

void gen_networklist(Output& out, const PageContext& page, PageState& state, int argc, char** argv) {
  const NetworkFilter filter = network_filter_of(argc > 2 ? argv[2] : nullptr);
  const InterfacePresence has = presence(page);
  const std::optional<std::string_view> networks = networks_text(state.steady_files());
  if (!networks) return;
  for (const std::string_view read : settings_reads_of(*networks)) {
    if (const auto name = listed_network(without_newline(read), has, filter)) network_option(out, *name);
  }
}

void gen_networklist_wointerface(Output& out, const PageContext&, PageState& state, int, char**) {
  const auto networks = state.steady_files().text(networks_config_file, networks_read_limit);
  if (!networks) return;
  for (const std::string_view read : settings_reads_of(*networks)) {
    if (const auto name = user_network(without_newline(read))) network_option(out, *name);
  }
}

void gen_servicelist(Output& out, const PageContext&, PageState&, int, char**) {
  SettingsLines lines(services_file);
  while (const std::optional<std::string_view> read = lines.next()) {
    if (const auto name = listed_service(without_newline(*read))) network_option(out, *name);
  }
}

void gen_service_type_array(Output& out, const PageContext&, PageState&, int, char**) {
  SettingsLines lines(services_file);
  if (!lines) return;
  out.raw("var prtocolArr = new Array(");
  while (const std::optional<std::string_view> read = lines.next()) {
    if (const auto protocol = service_protocol(without_newline(*read))) {
      const std::string text = js_string(*protocol);
      out.format("\"%s\",", text.c_str());
    }
  }
  out.raw("\"\");");
}

void gen_interface(Output& out, const PageContext& page, PageState&, int argc, char** argv) {
  if (argc < 3) return;
  const std::string_view which = argv[2];
  if (which == "ext_name_server")
    name_server_options(out);
  else if (which == "wins_name_server")
    wins_server_options(out);
  else if (which == "alias")
    alias_options(out, page);
}

void gen_interfacelist(Output& out, const PageContext& page, PageState&, int, char**) {
  const InterfacePresence has = presence(page);
  out.raw(has.bridged() ? "<option value=\"br0\">LAN</option>\n" : "<option value=\"eth1\">LAN</option>\n");
  if (has.separate_wlan()) out.raw("<option value=\"ra0\">WLAN</option>\n");
  out.raw("<option value=\"eth0\">WAN1</option>\n");
  if (has.second_wan) out.raw("<option value=\"eth2\">WAN2</option>\n");
}

}  // namespace pagewright
