#include "modem_settings.h"
#include "modem_tabs.h"

#include "pagewright/pages/page_context.h"
#include "pagewright/constants.h"
#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/services/admin_settings.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/modem_settings.h"
#include "pagewright/services/request_text.h"


#include <optional>
#include <string>

namespace pagewright {
namespace {

// Cancel classes of "cancelJobs".
enum class CancelClass : int { all = 0, low = 1, normal = 2, high = 3 };

// The modem of the request: its number as the pages read numbers, and the
// word as it came, for the page-script calls.
struct ModemArgument {
  int number;
  std::string script_text;  // escaped for a JavaScript string
};

std::optional<ModemArgument> modem_argument(int argc, char** argv) {
  if (argc < 3) return std::nullopt;
  return ModemArgument{leading_decimal(argv[2]), js_string(argv[2])};
}

// The stored values of one modem, as shown.
struct ModemSettings {
  std::string init1, init2, init3, signal_command, sim_number, status, dialout_auth;
};

std::string setting(const char* path, std::string_view key) {
  std::string value;
  read_config(path, key, value);
  return std::string(shown_setting(value));
}

ModemSettings read_modem_settings(int number) {
  const std::string index = std::to_string(static_cast<long long>(number) - 1);
  const std::string settings_file = std::string(modem_settings_prefix) + index + std::string(modem_settings_suffix);
  const char* path = settings_file.c_str();
  const std::string auth_key = std::string(dialout_auth_key_prefix) + index;
  ModemSettings s;
  s.init1 = html_attr(setting(path, init_string_1_key));
  s.init2 = html_attr(setting(path, init_string_2_key));
  s.init3 = html_attr(setting(path, init_string_3_key));
  s.signal_command = html_attr(setting(path, signal_command_key));
  s.sim_number = html_attr(setting(path, sim_number_key));
  s.dialout_auth = setting(dialout_auth_file, auth_key);
  s.status = setting(path, modem_status_key);
  return s;
}

void cancel_row(const char* label_row, CancelClass c, int number) {
  out_raw(label_row);
  if (c == CancelClass::low)
    out("<input class=button type=\"button\" value=\"Cancel\" onclick=\"cancelJobs(%d, %d);\">&nbsp;", number, int(c));
  else
    out("<input class=button type=\"button\" value=\"Cancel\" onclick=\"cancelJobs(%d,%d);\">&nbsp;", number, int(c));
  out_raw("</td></tr>");
}

void cell_table_start() {
  out("<tr><td><table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder>");
}

void next_section() {
  out_raw("</table></td></tr>");
  out_raw("<tr><td>&nbsp;</td></tr>");
  cell_table_start();
}

}  // namespace

void gen_get_adminModem(int argc, char** argv) {
  const std::optional<ModemArgument> modem = modem_argument(argc, argv);
  if (!modem) return;
  const int m = modem->number;

  out("<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\" width=\"98%%\" align=\"left\" class=\"tableborder\">");
  out_raw("<tr><td bgcolor=\"#4f7db0\" class=\"pghdng\" colspan=2>&nbsp;&nbsp;Reset Modem</td></tr>");
  out_raw("<tr><td colspan=3 bgcolor=#4f7db0 class=pghdng colspan=\"2\">");
  out("<input type=\"hidden\" name=\"modem\" id=\"modem\" value=\"%d\">", m);
  modem_tabs(TabsCell::none, m);
  out_raw("</td></tr>");

  out_raw("<tr><td>&nbsp;&nbsp;&nbsp;Reset the Modem</td><td align=\"right\">");
  out("<input class=button type=\"button\" value=\"Reset\" onclick=\"resetModem(%d);\">&nbsp;", m);
  out_raw("</td></tr>");
  out_raw("</table>");
  out_raw("<br></br>");
  out_raw("<br></br>");

  out("<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\" width=\"98%%\" align=\"left\" class=\"tableborder\">");
  out_raw("<tr><td bgcolor=\"#4f7db0\" class=\"pghdng\" colspan=2>&nbsp;&nbsp;Cancel Jobs</td></tr>");
  out_raw("<tr><td colspan=3 bgcolor=#4f7db0 class=pghdng colspan=\"2\">");
  out_raw("</td></tr>");

  cancel_row("<tr><td>&nbsp;&nbsp;&nbsp;Cancel All Jobs</td><td align=\"right\">", CancelClass::all, m);
  cancel_row("<tr><td>&nbsp;&nbsp;&nbsp;Cancel Low Priority Jobs</td><td align=\"right\">", CancelClass::low, m);
  cancel_row("<tr><td>&nbsp;&nbsp;&nbsp;Cancel Normal Priority Jobs</td><td align=\"right\">", CancelClass::normal, m);
  cancel_row("<tr><td>&nbsp;&nbsp;&nbsp;Cancel High Priority Jobs</td><td align=\"right\">", CancelClass::high, m);
  out_raw("</table>");
}

void gen_get_cellModem(int argc, char** argv) {
  const std::optional<ModemArgument> modem = modem_argument(argc, argv);
  if (!modem) return;
  const ModemSettings s = read_modem_settings(modem->number);
  const char* arg = modem->script_text.c_str();

  cell_table_start();
  out_raw("<tr><td bgcolor=#4f7db0 class=pghdng>&nbsp;&nbsp;Network Setup >> Cellular Modem</td></tr>");
  if (page_modem_count() != 1) {
    out_raw("<tr><td colspan=3 bgcolor=#4f7db0 class=pghdng>");
    modem_tabs(TabsCell::none, modem->number);
    out_raw("</td></tr>");
  }

  next_section();
  out_raw("<tr><td bgcolor=#4f7db0 class=pghdng colspan=3>&nbsp;&nbsp;Status</td></tr>");
  out("<tr><td width=40%%>&nbsp;&nbsp;&nbsp;Modem Status</td><td width=40%%><input type=checkbox name=\"mstat\" %s></td><td align=center><input class=button type=button name=\"save1\" value=\"  Save   \" onClick=setModemStatus(\"%s\")></td></tr>",
      modem_status_enabled(s.status) ? "checked" : "", arg);

  next_section();
  out_raw("<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;Modem Initialization String</td></tr>");
  out("<tr><td width=40%%>&nbsp;&nbsp;&nbsp;Initialization String 1</td><td><input type=text class=inputbox name=\"SimInitString1\" id=\"SimInitString1\" value=\"%s\" size=\"20\"></td><td align=left></td></tr>",
      s.init1.c_str());
  out("<tr><td width=40%%>&nbsp;&nbsp;&nbsp;Initialization String 2</td><td><input type=text class=inputbox name=\"SimInitString2\" id=\"SimInitString2\" value=\"%s\" size=20></td><td align=left></td></tr>",
      s.init2.c_str());
  out("<tr><td width=40%%>&nbsp;&nbsp;&nbsp;Initialization String 3</td><td><input type=text class=inputbox name=\"SimInitString3\" id=\"SimInitString3\" value=\"%s\" size=20></td><td align=center><input class=button type=button name=\"save1\" value=\"  Save   \" onClick=setModemInitStrings(\"%s\")></td></tr>",
      s.init3.c_str(), arg);

  next_section();
  out_raw("<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;Signal Strength</td></tr>");
  out("<tr><td width=40%%>&nbsp;&nbsp;&nbsp;Command</td><td><input type=text class=inputbox name=\"SimInitString4\" id=\"SimInitString4\" value=\"%s\" size=20></td><td align=center><input class=button type=button name=\"save1\" value=\"  Save   \" onClick=setSignalStrengthCmd(\"%s\")></td></tr>",
      s.signal_command.c_str(), arg);

  next_section();
  out_raw("<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;SIM Number</td></tr>");
  out("<tr><td width=40%%>&nbsp;&nbsp;&nbsp;SIM Number</td><td><input type=text class=inputbox name=\"SimInitString5\" id=\"SimInitString5\" maxlength=50 value=\"%s\" size=20></td><td align=center><input class=button type=button name=\"save1\" value=\"   Save  \" onClick=setSimno(\"%s\",\"%d\")></td></tr>",
      s.sim_number.c_str(), arg, page_modem_count());

  next_section();
  out_raw("<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;TCP Connection</td></tr>");
  if (s.dialout_auth == setting_enable)
    out("<tr><td width=40%%>&nbsp;&nbsp;&nbsp;TCP Connection</td><td><input type=\"radio\" name=\"telnetdial\" id=\"telnetdial1\" checked onclick=\"activate('checked');\"> Enable &nbsp;&nbsp; <input type=\"radio\" name=\"telnetdial\" id=\"telnetdial2\" onclick=\"activate('');\"> Disable<br></td><td align=\"right\">&nbsp;<br></td></tr>");
  else if (s.dialout_auth == setting_disable)
    out("<tr><td width=40%%>&nbsp;&nbsp;&nbsp;TCP Connection</td><td><input type=radio name=telnetdial id=telnetdial1 onclick=activate(\"checked\");> Enable &nbsp;&nbsp; <input type=radio name=telnetdial id=telnetdial2 checked onclick=activate(\"\");> Disable<br></td><td align=right>&nbsp;<br></td></tr>");
  const std::optional<std::string> table = read_text_file(service_table_file);
  const std::string port = html_attr(table ? dialout_port(*table, modem->number) : std::string());
  out("<tr><td width=40%%>&nbsp;&nbsp;&nbsp;TCP Connection Port</td><td><input type=text class=Inputbox name=telnetport id=telnetport value=\"%s\" maxlength=5 size=20><br></td><td align=center><input type=button class=button value=\"  Save   \" onclick=saveform(\"%s\")>&nbsp;<br></td></tr>",
      port.c_str(), arg);

  out_raw("</table></td></tr>");
  out_raw("</table>");
}

}  // namespace pagewright
