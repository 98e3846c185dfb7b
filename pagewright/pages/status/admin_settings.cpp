#include "admin_settings.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/pages/page_context.h"
#include "pagewright/pages/status/network_files.h"
#include "pagewright/services/admin_settings_data.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/line_reader.h"

#include <unistd.h>
#include <algorithm>
#include <ctime>

namespace pagewright {
namespace {

constexpr const char* admin_networks_file = "/var/config/admin_networks";
constexpr const char* allowed_networks_file = "/var/config/allowed_networks";
constexpr const char* admin_emailid_file = "/var/config/admin_emailid";
constexpr const char* email_notify_file = "/var/config/email_notify";
constexpr const char* csv_export_flag_file = "/var/run/csv_export";
constexpr const char* csv_export_archive = "/var/run/ab_csv.tar.gz";
// The configuration backup's file name begins with the product variant.
constexpr const char* backup_prefix_single = "GW1MD";
constexpr const char* backup_prefix_multi = "GW4MD-8MD";

constexpr std::string_view allowed_word = "allowed";
constexpr std::string_view available_word = "available";
constexpr std::string_view send_word = "send";
constexpr std::string_view dont_send_word = "dont_send";
constexpr std::string_view event_sent = "1";
constexpr std::string_view event_not_sent = "0";

// The events reported by e-mail, in the order offered.
struct EmailEvent {
  const char* key;
  const char* label;
  // Events marked true are left out of both lists unless the WAN count is 2.
  bool needs_second_wan;
};
constexpr EmailEvent email_events[] = {
    // clang-format off
    {"Log_File_Full", "Log File Full", false},
    {"Invalid_Telnet_Login", "Invalid Telnet Login", false},
    {"Invalid_Web_Login", "Invalid Web Login", false},
    {"Wan_Link_Down", "Wan Link Down", true},
    // clang-format on
};

bool has_second_wan(const PageContext& page) { return page.identity.wan_count == 2; }
bool has_separate_wireless(const PageContext& page) { return page.identity.wifi_variant == 1 && page.wifi_independent; }

// Names and addresses come from settings files: escaped for their place.
void option(Output& out, std::string_view value, std::string_view text) {
  out.format("<option value=\"%s\">%s\n", html_attr(value).c_str(), html_text(text).c_str());
}

bool exists(const char* path) { return ::access(path, F_OK) == 0; }

}  // namespace

void gen_admin_networks(Output& out, const PageContext& page, PageState& state, int argc, char** argv) {
  if (argc < 3) return;
  const std::string_view which = argv[2];
  const bool want_allowed = which == allowed_word;
  if (!want_allowed && which != available_word) return;

  const std::optional<std::string_view> networks = networks_text(state.steady_files());
  if (!networks) return;
  const std::optional<std::string> admin = read_text_file(admin_networks_file);
  const std::vector<std::string> admin_lines = admin ? admin_network_lines(*admin) : std::vector<std::string>{};

  for (const std::string_view read : line_reads(*networks, networks_read_size)) {
    const std::optional<std::string_view> name = network_name_of_read(read);
    if (!name || !network_shown(*name, has_second_wan(page), has_separate_wireless(page))) continue;
    const bool allowed = std::find(admin_lines.begin(), admin_lines.end(), *name) != admin_lines.end();
    if (allowed == want_allowed) option(out, *name, *name);
  }
}

void gen_allowednetworks(Output& out, const PageContext&, PageState&, int, char**) {
  const std::optional<std::string> text = read_text_file(allowed_networks_file);
  if (!text) return;
  int row = 0;
  for (const auto& [network, mask] : allowed_network_pairs(*text)) {
    row_colour(out, row);
    out.format("<td id='td%d0' class=\"celltop\"> %d</td>\n", row, row + 1);
    out.format("<td id='td%d1' class=\"celltop\"> %s</td>\n", row, html_text(network).c_str());
    out.format("<td id='td%d2' class=\"celltop\"> %s</td>\n", row, html_text(mask).c_str());
    if (row == 0) {
      out.format("<td id='td%d3' class=\"celltop\" align=\"center\" colspan=\"2\">Static\n", row);
    } else {
      out.format(
          "<td id='td%d3' class=\"celltop\" align=\"center\"><b><a href=\"javascript: callShowEdit('td%d');\">Edit</a></b>\n",
          row, row);
      out.format(
          "<td id='td%d4' class=\"celltop\" align=\"center\"><b><a href=\"javascript: frameDelete('td%d');\">Delete</a></b>\n",
          row, row);
    }
    out.raw("</td>\n");
    out.raw("</tr>\n");
    ++row;
  }
}

void gen_admin_emailid(Output& out, const PageContext&, PageState&, int, char**) {
  const std::optional<std::string> text = read_text_file(admin_emailid_file);
  if (!text) return;
  for (const std::string_view address : email_address_lines(*text)) option(out, address, address);
}

void gen_admin_email_notify(Output& out, const PageContext& page, PageState&, int argc, char** argv) {
  if (argc < 3) return;
  const std::string_view which = argv[2];
  std::string_view wanted;
  if (which == send_word) {
    wanted = event_sent;
  } else if (which == dont_send_word) {
    wanted = event_not_sent;
  } else {
    return;
  }
  for (const EmailEvent& event : email_events) {
    if (event.needs_second_wan && !has_second_wan(page)) continue;
    // A missing key means the event is not reported.
    std::string value(event_not_sent);
    read_config(email_notify_file, event.key, value);
    if (value == wanted) out.format("<option value=\"%s\">%s\n", event.key, event.label);
  }
}

void gen_confFileName(Output& out, const PageContext&, PageState& state, int, char**) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (::gmtime_r(&now, &utc) == nullptr) return;
  const char* prefix = state.modem_count() == 1 ? backup_prefix_single : backup_prefix_multi;
  out.raw(backup_file_name(prefix, utc));
}

void gen_get_csv_file_name(Output& out, const PageContext&, PageState&, int, char**) {
  out.format("csvFileflag = \"%s\";\n", exists(csv_export_flag_file) ? "1" : "0");
  out.format("csvFileName = \"%s\";\n", exists(csv_export_archive) ? "1" : "0");
}

void gen_get_csv_file(Output&, const PageContext&, PageState&, int, char**) {
  // In place of "rm -f /var/run/csv_export": the same effect, no shell.
  if (exists(csv_export_flag_file)) ::unlink(csv_export_flag_file);
}

}  // namespace pagewright
