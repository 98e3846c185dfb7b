#include "receive_api_load_balancing.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/pages/status/network_files.h"
#include "pagewright/services/line_reader.h"
#include "pagewright/services/receive_api_load_balancing_data.h"
#include "pagewright/services/request_text.h"
#include "pagewright/services/settings_files.h"
#include "pagewright/services/sms_statistics_data.h"

#include <string>

namespace pagewright {
namespace {

constexpr const char* job_distribution_file = "/var/tmp/ld_n_job_stats";

constexpr int slave_count = 4;
constexpr std::string_view slave_name_prefix = "slave";
constexpr std::string_view default_slave_port = "2040";
// The interface file's first line is all that is read of it.
constexpr std::size_t interface_read_limit = 4096;
constexpr std::size_t job_distribution_read_limit = std::size_t{64} * 1024;

const char* checked_if(bool on) { return on ? "checked" : ""; }

// The lookup into dest; dest keeps what it had when the file is missing.
void look_up(SteadyFiles& files, std::string_view name, SlaveItem item, std::string& dest) {
  if (auto value = slave_setting(files, name, item)) dest = std::move(*value);
}

std::string slave_name(int i) { return std::string(slave_name_prefix) + std::to_string(i); }

void receive_api_server_rows(Output& out, const ReceiveApiSettings& s) {
  out.format("\t<tr><td colspan=\"3\" class=\"borderdown\">&nbsp;</td></tr>");
  out.format("\t<tr><td colspan=\"3\">&nbsp;</td></tr>");
  out.format("\t<tr class=\"bdtext\">\n");
  out.format("\t\t<td width=\"37%%\">&nbsp;&nbsp;&nbsp;Server<br></td>\n");
  out.format(
      "\t\t<td><input type=\"text\" name=\"httpServer\" class=\"inputbox\" size=\"20\" maxlength=\"100\" "
      "id=\"httpServer\" value=\"%s\"><br>\n",
      html_attr(s.hostname).c_str());
  out.format("\t\t</td>\n");
  out.format("\t</tr>\n");

  out.format("\t<tr class=\"bdtext\">\n");
  out.format("\t\t<td width=\"37%%\">&nbsp;&nbsp;&nbsp;Port<br></td>\n");
  out.format(
      "\t\t<td><input type=\"text\" class=\"inputbox\" name=\"Port\" id=\"Port\" maxlength=\"5\" size=\"5\" "
      "value=\"%s\"></td>\n",
      html_attr(s.port).c_str());
  out.format(
      "\t\t<td align=\"right\" class=\"\"><input type=\"button\" class=\"button\" value=\"  Save  \" "
      "onclick=\"setrecvHttpServer();\">&nbsp;&nbsp;<br></td>\n");
  out.format("\t</tr>\n");
  out.format("\t<tr><td colspan=\"3\" class=\"borderdown\">&nbsp;</td></tr>\n");
  out.format("\t<tr><td colspan=\"3\">&nbsp;</td></tr>\n");

  out.format("\t<tr class=\"bdtext\">\n");
  out.format("\t\t<td width=\"37%%\">&nbsp;&nbsp;&nbsp;Server Default Page<br></td>\n");
  out.format(
      "\t\t<td><input type=\"text\" class=\"inputbox\" name=\"defltPage\" maxlength=\"100\" size=\"25\" "
      "value=\"%s\"></td>\n",
      html_attr(s.default_page).c_str());
  out.format(
      "\t\t<td align=\"right\" class=\"\"><input type=\"button\" class=\"button\" value=\"  Save  \" "
      "onclick=\"setrecvHttpServerDPage();\">&nbsp;&nbsp;<br></td>\n");
  out.format("\t</tr>\n");
  out.format("\t<tr><td colspan=\"3\" class=\"borderdown\">&nbsp;</td></tr>\n");
  out.format("\t<tr><td colspan=\"3\">&nbsp;</td></tr>\n");

  out.format("\t<tr class=\"bdtext\">\n");
  out.format("\t\t<td width=\"37%%\">&nbsp;&nbsp;&nbsp;Server Authentication<br></td>\n");
  out.format("\t\t<td><input type=\"checkbox\" name=\"serverAuth\" %s onClick = \"recvstatusChanged()\"><br></td>",
             checked_if(s.authentication));
  out.format("\t</tr>\n");

  out.format("\t<tr class=\"bdtext\">\n");
  out.format("\t\t<td width=\"37%%\">&nbsp;&nbsp;&nbsp;Username<br></td>\n");
  out.format(
      "\t\t<td><input type=\"text\" name=\"httpUsername\" class=\"inputbox\" size=\"20\" value=\"%s\" "
      "maxlength=\"50\"></td>\n",
      html_attr(s.username).c_str());
  out.format("\t\t<td align=\"right\" class=\"\">&nbsp;</td>\n");
  out.format("\t</tr>\n");

  out.format("\t<tr class=\"bdtext\">\n");
  out.format("\t\t<td width=\"37%%\">&nbsp;&nbsp;&nbsp;Password<br></td>\n");
  out.format(
      "\t\t<td><input class=\"inputbox\" type=\"password\" name=\"httpPassword\" maxlength=\"50\" size=\"20\" "
      "value=\"%s\"></td>\n",
      html_attr(s.password).c_str());
  out.format(
      "\t\t<td align=\"right\" class=\"\"><input class=\"button\" type=\"button\" name=\"coname\" value=\"  "
      "Save  \" onClick=\"setrecvHttpAuth();\">&nbsp;&nbsp;<br></td>\n");
  out.format("\t</tr>\n");
  out.format("\t<tr><td colspan=\"3\" class=\"borderdown\">&nbsp;</td></tr>\n");
  out.format("\t<tr><td colspan=\"3\">&nbsp;</td></tr>\n");

  out.format("\t<tr class=\"bdtext\">\n");
  out.format("\t\t<td width=\"37%%\">&nbsp;&nbsp;&nbsp;Post Interval<br></td>\n");
  out.format(
      "\t\t<td><input type=\"text\" class=\"inputbox\" name=\"httpTimeout\" maxlength=\"5\" size=\"5\" "
      "value=\"%s\">  &nbsp;seconds</td>\n",
      html_attr(s.timeout).c_str());
  out.format(
      "\t\t<td align=\"right\" class=\"\"><input type=\"button\" class=\"button\" value=\"  Save  \" "
      "onclick=\"setrecvHttptime();\">&nbsp;&nbsp;<br></td>\n");
  out.format("\t</tr>\n");
}

}  // namespace

void gen_display_recvapi_state(Output& out, const PageContext&, PageState&, int, char**) {
  const ReceiveApiSettings s = read_receive_api_settings();
  out.format("<tr><td>\n");
  out.format(
      "\t<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\" width=\"98%%\" align=\"left\" "
      "class=\"tableborder\">\n");
  out.format(
      "\t<tr><td bgcolor=\"#4f7db0\" class=\"pghdng\" colspan=3>&nbsp;&nbsp;Non Polling Receive API "
      "Configuration</td></tr>\n");
  out.format("\t<tr><td colspan=\"3\" height=\"1\">&nbsp;</td></tr>\n");
  out.format("\t<tr>\n");
  out.format("\t\t<td class=\"bdtext\">&nbsp;&nbsp;&nbsp;Non Polling Receive API Status</td>\n");
  out.format("\t\t<td class=\"\"><input type=\"checkbox\" name=\"serverStat\" %s onclick=\"recvserverstatus();\">\n",
             checked_if(s.enabled));
  out.format("\t\t<td align=\"right\">&nbsp;</td>\n");
  out.format("\t</tr>\n");

  out.format("\t<tr class=\"bdtext\"><td width=\"37%%\">&nbsp;&nbsp;&nbsp;Protocol<br></td>\n");
  out.format("\t\t<td>\n");
  out.format("\t\t<input type=\"radio\" name=\"serversts\" %s id=\"serverhttp\">&nbsp;HTTP &nbsp;&nbsp;\n",
             checked_if(s.http));
  out.format("\t\t<input type=\"radio\" name=\"serversts\" %s id=\"servertcp\">&nbsp;TCP<br>\n", checked_if(!s.http));
  out.format("\t\t</td>\n");
  out.format("\t\t<td align=\"right\">\n");
  out.format(
      "\t\t<input type=\"button\" id=\"stat\" class=\"button\" value=\"  Save  \" onClick = "
      "\"setrecvHttpStatus()\">&nbsp;<br>\n");
  out.format("\t\t</td>\n");
  out.format("\t</tr>\n");

  if (s.enabled) receive_api_server_rows(out, s);

  out.format("\t<tr><td colspan=\"3\">&nbsp;</td></tr>\n");
  out.format("\t</table>\n");
  out.format("\t</td></tr>\n");
}

void gen_lb_slave_config(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const std::string_view argument = argc > 2 ? argv[2] : "";
  const int selected = leading_decimal(argument);
  std::string name(slave_name_prefix);
  if (selected >= 1 && selected <= slave_count) name += argument;

  std::string status, username, password, ipaddress, port;
  look_up(state.steady_files(), name, SlaveItem::status, status);
  look_up(state.steady_files(), name, SlaveItem::username, username);
  look_up(state.steady_files(), name, SlaveItem::password, password);
  look_up(state.steady_files(), name, SlaveItem::ipaddress, ipaddress);
  look_up(state.steady_files(), name, SlaveItem::port, port);
  if (port.empty()) port = default_slave_port;

  out.format("<tr><td><table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder>");
  out.format("<tr><td bgcolor=#4f7db0 class=pghdng>&nbsp;&nbsp;Slave Configuration</td></tr>");
  out.format("<tr><td bgcolor=#4f7db0 class=pghdng>");
  for (int i = 1; i <= slave_count; ++i) {
    if (i == selected)
      out.format("<span id=anch%d ><a class=\"test\" href=\"#\" onclick=changeColor1(%d)>Slave%d</a></span>", i, i, i);
    else
      out.format("<span id=anch%d ><a class= \"tab\" href=\"#\" onclick=changeColor1(%d)>Slave%d</a></span>", i, i, i);
  }
  out.format("</td></tr>");
  out.format("</table></td></tr>");
  out.format("<tr><td><table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder>");

  out.format(
      "<tr class=\"bdtext\"><td><br>&nbsp;&nbsp;&nbsp;Status</td><td colspan=\"2\"><br><input type=\"checkbox\" "
      "name=\"status\" %s></td></tr>",
      html_attr(status).c_str());
  out.format(
      "<tr class=\"bdtext\"><td>&nbsp;&nbsp;&nbsp;Username </td><td><input type=\"text\" class=\"Inputbox\" "
      "name=\"username\" value=\"%s\" maxlength=\"50\"  size=\"20\"></td></tr>",
      html_attr(username).c_str());
  out.format(
      "<tr class=\"bdtext\"><td>&nbsp;&nbsp;&nbsp;Password </td><td><input type=\"password\" class=\"Inputbox\" "
      "name=\"password\" value=\"%s\" maxlength=\"50\"  size=\"20\"></td><td align=\"right\">&nbsp;</td></tr>",
      html_attr(password).c_str());
  out.format(
      "<tr class=\"bdtext\"><td>&nbsp;&nbsp;&nbsp;IP Address </td><td><input type=\"text\" class=\"Inputbox\" "
      "id=\"ipaddress\" name=\"ipaddress\" value=\"%s\" maxlength=\"15\"  size=\"20\"></td><td "
      "align=\"right\">&nbsp;</td></tr>",
      html_attr(ipaddress).c_str());
  out.format(
      "<tr class=\"bdtext\"><td>&nbsp;&nbsp;&nbsp;TCP API Port </td><td><input type=\"text\" class=\"Inputbox\" "
      "name=\"port\" value=\"%s\" maxlength=\"15\" size=\"20\"></td><td align=\"center\"  width=\"20%%\"><input "
      "type=\"button\" class=\"button\" value=\"   Save   \" onclick=saveform(\"%s\")> &nbsp;</td></tr>",
      html_attr(port).c_str(), js_string(argument).c_str());
  out.format("</table></td></tr>");
}

void gen_existing_ips(Output& out, const PageContext&, PageState& state, int, char**) {
  if (const auto interfaces = read_file_bytes(interface_file, interface_read_limit)) {
    if (const auto own = own_address_of(*interfaces))
      out.format("existing_ips[%d]= \"%s\";", 0, js_string(*own).c_str());
  }
  for (int i = 1; i <= slave_count; ++i) {
    std::string address;
    look_up(state.steady_files(), slave_name(i), SlaveItem::ipaddress, address);
    out.format("existing_ips[%d]=\"%s\";", i, js_string(address).c_str());
  }
}

void gen_lb_ldjob_stats(Output& out, const PageContext&, PageState& state, int, char**) {
  const auto lb_conf = state.steady_files().text(lb_conf_file, lb_conf_read_limit);
  if (!lb_conf) {
    out.format("<td class=\"pghdng\" align=\"center\">Unable to Determine Master or Slave</td>");
    return;
  }
  if (lb_conf->empty()) {
    out.format("<td class=\"celltop\">Unable to Determine Master or Slave</td>");
    return;
  }
  if (!is_enabled_master(line_reads(*lb_conf, job_line_limit).front())) {
    out.format("<TABLE border=\"0\" align=\"center\">\n");
    out.format("<td class=\"bdtext\" align=\"center\"><b>Statistics Not Available As Master is Disabled</b></td>\n");
    out.format("</TABLE>\n");
    return;
  }
  out.format("<TABLE border=\"0\" cellPadding=\"0\" cellSpacing=\"0\" width=\"100%%\">\n");
  out.format("<TR><TD class=normal colspan=\"2\">\n");
  out.format(
      "<TABLE border=\"0\" borderColor=\"0\" align=\"left\" cellPadding=\"0\" cellSpacing=\"0\" "
      "width=\"100%%\">\n");
  out.format("<TR><TD align=\"center\" valign=\"top\" colspan=\"3\">\n");
  out.format(
      "<TABLE border=0 class=\"small\" align=\"left\" bgcolor=\"#336799\" cellspacing=\"1\" cellpadding=\"3\" "
      "WIDTH=\"98%%\">\n");
  out.format("<TR bgcolor=\"#BDBDBD\">\n");
  out.format("<td class=\"pghdng\" align=\"left\" width=\"20%%\">Slaves</td>\n");
  out.format("<td class=\"pghdng\" align=\"left\" width=\"20%%\">Load</td>\n");
  out.format("<td class=\"pghdng\" align=\"left\" width=\"20%%\"> Jobs Distributed</td>\n");
  out.format("</TR>\n");
  if (const auto stats = read_file_bytes(job_distribution_file, job_distribution_read_limit)) {
    int line_number = 0;
    for (std::string_view line : line_reads(*stats, job_distribution_line_limit)) {
      const JobDistribution d = job_distribution_of(line);
      row_colour(out, ++line_number);
      out.format("<td class=\"celltop\">%s</td>\n", html_text(d.slave).c_str());
      out.format("<td class=\"celltop\">%s</td>\n", html_text(d.load).c_str());
      out.format("<td class=\"celltop\">%s</td>\n", html_text(d.jobs).c_str());
      out.format("</td></tr>\n");
    }
  }
  out.format("</TABLE></TD></TR>\n");
  out.format("</TABLE></TD></TR>\n");
  out.format("</TABLE>\n");
}

}  // namespace pagewright
