/*
 * Turns settings files and the appliance's interfaces into HTML options, and in one case into a
 * JavaScript array. The network and service lists share one pattern: read a line, drop its
 * newline, let a service function pick the name or reject the line, then print the name through
 * network_option. gen_interface chooses among three further lists by its third word. Where the
 * interfaces present matter, presence() supplies them from the page context.
 */
#include "network_lists.h"

#include "pagewright/constants.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/page_context.h"
#include "pagewright/engine/escape.h"
#include "pagewright/services/network_lists.h"

#include <array>
#include <string>
#include <string_view>

namespace pagewright {
namespace {

// The values are given by position, so their order must match the fields of InterfacePresence. A
// second WAN counts only when wan_count is exactly 2.
InterfacePresence presence() {
  return {page().identity.wan_count == 2, page().identity.wifi_variant == 1, page().wifi_independent};
}

// <option value="name">name
void network_option(std::string_view name) {
  // The name is printed twice, as an attribute and as text, and each place needs its own escaping.
  const std::string value = html_attr(name), shown = html_text(name);
  out("<option value=\"%s\">%s\n", value.c_str(), shown.c_str());
}

void name_server_options() {
  FileWords words(resolver_file);
  // Pairs of words: the keyword, then the server's address.
  while (words) {
    const std::optional<std::string> keyword = words.next();
    const std::optional<std::string> address = keyword ? words.next() : std::nullopt;
    // A keyword without an address at the end of the file is dropped.
    if (!address) break;
    const std::string value = html_attr(*address), shown = html_text(*address);
    out("<option value=\"%s\"> %s \n", value.c_str(), shown.c_str());
  }
}

void wins_server_options() {
  FileWords words(wins_file);
  while (const std::optional<std::string> address = words.next()) {
    const std::string value = html_attr(*address), shown = html_text(*address);
    out("<option value=\"%s\">%s \n", value.c_str(), shown.c_str());
  }
}

void alias_options() {
  const InterfacePresence has = presence();
  std::array<int, alias_interface_count> next_index{};  // by AliasInterface
  SettingsLines lines(alias_file);
  while (const std::optional<std::string_view> read = lines.next()) {
    const std::optional<ListedAlias> alias = listed_alias(*read, has, page().identity.wan_count);
    if (!alias) continue;
    // Numbers the aliases of each interface from 0 in file order. Skipped lines do not reach this
    // point and so use up no number.
    const int index = next_index[std::size_t(alias->interface)]++;
    const AliasLine& a = alias->line;
    const std::string name = html_attr(a.name), first = html_attr(a.first),
                      second = html_attr(a.second);
    const std::string shown_name = html_text(a.name), shown_first = html_text(a.first),
                      shown_second = html_text(a.second);
    // The option value keeps the file's name; the LAN is shown by the name
    // it has on this appliance.
    if (a.name == "eth1" && has.bridged()) {
      // On a bridged appliance the first eth1 alias with fields F and S has the value eth1:0:F:S
      // but is shown as br0 : 0 : F : S.
      out("<option value=\"%s:%d:%s:%s\"> br0 : %d : %s : %s\n", name.c_str(), index,
          first.c_str(), second.c_str(), index, shown_first.c_str(), shown_second.c_str());
    } else if (a.name == "br0" && !has.bridged()) {
      out("<option value=\"%s:%d:%s:%s\"> eth1 : %d : %s : %s\n", name.c_str(), index,
          first.c_str(), second.c_str(), index, shown_first.c_str(), shown_second.c_str());
    } else {
      out("<option value=\"%s:%d:%s:%s\"> %s : %d : %s : %s\n", name.c_str(), index,
          first.c_str(), second.c_str(), shown_name.c_str(), index, shown_first.c_str(),
          shown_second.c_str());
    }
  }
}

}  // namespace

// The filter word is optional; without it network_filter_of receives a null pointer.
void gen_networklist(int argc, char** argv) {
  const NetworkFilter filter = network_filter_of(argc > 2 ? argv[2] : nullptr);
  const InterfacePresence has = presence();
  SettingsLines lines(networks_run_file, networks_config_file);
  while (const std::optional<std::string_view> read = lines.next()) {
    if (const auto name = listed_network(without_newline(*read), has, filter)) network_option(*name);
  }
}

void gen_networklist_wointerface(int, char**) {
  SettingsLines lines(networks_config_file);
  while (const std::optional<std::string_view> read = lines.next()) {
    if (const auto name = user_network(without_newline(*read))) network_option(*name);
  }
}

void gen_servicelist(int, char**) {
  SettingsLines lines(services_file);
  while (const std::optional<std::string_view> read = lines.next()) {
    if (const auto name = listed_service(without_newline(*read))) network_option(*name);
  }
}

// Lines without a protocol add no element, so array positions count only the lines that have one.
void gen_service_type_array(int, char**) {
  SettingsLines lines(services_file);
  // Without this return, an unavailable file would still print an array.
  if (!lines) return;
  out_raw("var prtocolArr = new Array(");
  while (const std::optional<std::string_view> read = lines.next()) {
    if (const auto protocol = service_protocol(without_newline(*read))) {
      const std::string text = js_string(*protocol);
      out("\"%s\",", text.c_str());
    }
  }
  // The empty last element takes up the comma left by the loop: tcp and udp give new
  // Array("tcp","udp",""), and no protocols give new Array("").
  out_raw("\"\");");
}

// A missing or unknown list word prints nothing.
void gen_interface(int argc, char** argv) {
  if (argc < 3) return;
  const std::string_view which = argv[2];
  if (which == "ext_name_server") name_server_options();
  else if (which == "wins_name_server") wins_server_options();
  else if (which == "alias") alias_options();
}

// Needs no settings file. With a bridged LAN, no separate WLAN and two WANs, the options are br0,
// eth0 and eth2.
void gen_interfacelist(int, char**) {
  const InterfacePresence has = presence();
  out_raw(has.bridged() ? "<option value=\"br0\">LAN</option>\n" : "<option value=\"eth1\">LAN</option>\n");
  if (has.separate_wlan()) out_raw("<option value=\"ra0\">WLAN</option>\n");
  out_raw("<option value=\"eth0\">WAN1</option>\n");
  if (has.second_wan) out_raw("<option value=\"eth2\">WAN2</option>\n");
}

}  // namespace pagewright
