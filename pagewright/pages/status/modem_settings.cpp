#include "modem_settings.h"
#include "modem_tabs.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/page_context.h"
#include "pagewright/services/admin_settings_data.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/modem_settings_data.h"
#include "pagewright/services/request_text.h"
#include "pagewright/services/settings_files.h"

#include <optional>
#include <string>
#include <string_view>

namespace pagewright {
namespace {

// "/var/config/mdm<modem number - 1>_initstrings"
constexpr std::string_view modem_settings_prefix = "/var/config/mdm";
constexpr std::string_view modem_settings_suffix = "_initstrings";
constexpr std::string_view init_string_1_key = "initstring1";
constexpr std::string_view init_string_2_key = "initstring2";
constexpr std::string_view init_string_3_key = "initstring3";
constexpr std::string_view signal_command_key = "signal_strength_cmd";
constexpr std::string_view sim_number_key = "sim_number";
constexpr std::string_view modem_status_key = "status";
constexpr const char* dialout_auth_file = "/var/config/admin_dialout_auth";
// "auth<modem number - 1>"
constexpr std::string_view dialout_auth_key_prefix = "auth";
constexpr const char* service_table_file = "/var/config/inetd.conf";

// Cancel classes of "cancelJobs".
enum class CancelClass : int { all = 0, low = 1, normal = 2, high = 3 };

// The modem of the request: its number as the pages read numbers, and the
// word as it came, for the page-script calls.
struct ModemArgument {
  int number;
  std::string script_text;  // escaped for a JavaScript string
};

// The modem is the third word, so a shorter list yields nullopt and the page stays empty. Both
// members come from that same word: "3" gives the number 3 and the script text 3.
std::optional<ModemArgument> modem_argument(int argc, char** argv) {
  if (argc < 3) return std::nullopt;
  return ModemArgument{leading_decimal(argv[2]), js_string(argv[2])};
}

// The stored values of one modem, as shown.
struct ModemSettings {
  // The init strings, signal_command and sim_number are already escaped for an HTML attribute and
  // must not be escaped again. status and dialout_auth keep the plain value, because they are only
  // compared and not printed.
  std::string init1, init2, init3, signal_command, sim_number, status, dialout_auth;
};

// Reads one key and returns the form that shown_setting gives it. The result is built as a string
// of its own, so it does not depend on the local value, which ends with this call.
std::string setting(const char* path, std::string_view key) {
  std::string value;
  read_config(path, key, value);
  return std::string(shown_setting(value));
}

// Draws on two files: the modem's own settings file, whose name carries the index, and the
// dial-out file shared by the modems, where the key carries it. For modem 2 both the file name and
// that key are built with index 1.
ModemSettings read_modem_settings(int number) {
  // Widened before the subtraction, so that even the smallest int cannot overflow.
  const std::string index = std::to_string(static_cast<long long>(number) - 1);
  const std::string settings_file = std::string(modem_settings_prefix) + index + std::string(modem_settings_suffix);
  // Points into settings_file, which must stay alive and unchanged while path is in use.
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

void cancel_row(Output& out, const char* label_row, CancelClass c, int number) {
  out.raw(label_row);
  if (c == CancelClass::low)
    out.format("<input class=button type=\"button\" value=\"Cancel\" onclick=\"cancelJobs(%d, %d);\">&nbsp;", number,
               int(c));
  else
    out.format("<input class=button type=\"button\" value=\"Cancel\" onclick=\"cancelJobs(%d,%d);\">&nbsp;", number,
               int(c));
  out.raw("</td></tr>");
}

void cell_table_start(Output& out) {
  out.format("<tr><td><table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder>");
}

void next_section(Output& out) {
  out.raw("</table></td></tr>");
  out.raw("<tr><td>&nbsp;</td></tr>");
  cell_table_start(out);
}

}  // namespace

void gen_get_adminModem(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const std::optional<ModemArgument> modem = modem_argument(argc, argv);
  if (!modem) return;
  const int m = modem->number;

  out.format(
      "<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\" width=\"98%%\" align=\"left\" class=\"tableborder\">");
  out.raw("<tr><td bgcolor=\"#4f7db0\" class=\"pghdng\" colspan=2>&nbsp;&nbsp;Reset Modem</td></tr>");
  out.raw("<tr><td colspan=3 bgcolor=#4f7db0 class=pghdng colspan=\"2\">");
  out.format("<input type=\"hidden\" name=\"modem\" id=\"modem\" value=\"%d\">", m);
  modem_tabs(out, state, TabsCell::none, m);
  out.raw("</td></tr>");

  out.raw("<tr><td>&nbsp;&nbsp;&nbsp;Reset the Modem</td><td align=\"right\">");
  out.format("<input class=button type=\"button\" value=\"Reset\" onclick=\"resetModem(%d);\">&nbsp;", m);
  out.raw("</td></tr>");
  out.raw("</table>");
  out.raw("<br></br>");
  out.raw("<br></br>");

  out.format(
      "<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\" width=\"98%%\" align=\"left\" class=\"tableborder\">");
  out.raw("<tr><td bgcolor=\"#4f7db0\" class=\"pghdng\" colspan=2>&nbsp;&nbsp;Cancel Jobs</td></tr>");
  out.raw("<tr><td colspan=3 bgcolor=#4f7db0 class=pghdng colspan=\"2\">");
  out.raw("</td></tr>");

  cancel_row(out, "<tr><td>&nbsp;&nbsp;&nbsp;Cancel All Jobs</td><td align=\"right\">", CancelClass::all, m);
  cancel_row(out, "<tr><td>&nbsp;&nbsp;&nbsp;Cancel Low Priority Jobs</td><td align=\"right\">", CancelClass::low, m);
  cancel_row(out, "<tr><td>&nbsp;&nbsp;&nbsp;Cancel Normal Priority Jobs</td><td align=\"right\">", CancelClass::normal,
             m);
  cancel_row(out, "<tr><td>&nbsp;&nbsp;&nbsp;Cancel High Priority Jobs</td><td align=\"right\">", CancelClass::high, m);
  out.raw("</table>");
}

void gen_get_cellModem(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const std::optional<ModemArgument> modem = modem_argument(argc, argv);
  if (!modem) return;
  const ModemSettings s = read_modem_settings(modem->number);
  const char* arg = modem->script_text.c_str();

  cell_table_start(out);
  out.raw("<tr><td bgcolor=#4f7db0 class=pghdng>&nbsp;&nbsp;Network Setup >> Cellular Modem</td></tr>");
  if (state.modem_count() != 1) {
    out.raw("<tr><td colspan=3 bgcolor=#4f7db0 class=pghdng>");
    modem_tabs(out, state, TabsCell::none, modem->number);
    out.raw("</td></tr>");
  }

  next_section(out);
  out.raw("<tr><td bgcolor=#4f7db0 class=pghdng colspan=3>&nbsp;&nbsp;Status</td></tr>");
  out.format(
      "<tr><td width=40%%>&nbsp;&nbsp;&nbsp;Modem Status</td><td width=40%%><input type=checkbox name=\"mstat\" %s></td><td align=center><input class=button type=button name=\"save1\" value=\"  Save   \" onClick=setModemStatus(\"%s\")></td></tr>",
      modem_status_enabled(s.status) ? "checked" : "", arg);

  next_section(out);
  out.raw("<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;Modem Initialization String</td></tr>");
  out.format(
      "<tr><td width=40%%>&nbsp;&nbsp;&nbsp;Initialization String 1</td><td><input type=text class=inputbox name=\"SimInitString1\" id=\"SimInitString1\" value=\"%s\" size=\"20\"></td><td align=left></td></tr>",
      s.init1.c_str());
  out.format(
      "<tr><td width=40%%>&nbsp;&nbsp;&nbsp;Initialization String 2</td><td><input type=text class=inputbox name=\"SimInitString2\" id=\"SimInitString2\" value=\"%s\" size=20></td><td align=left></td></tr>",
      s.init2.c_str());
  out.format(
      "<tr><td width=40%%>&nbsp;&nbsp;&nbsp;Initialization String 3</td><td><input type=text class=inputbox name=\"SimInitString3\" id=\"SimInitString3\" value=\"%s\" size=20></td><td align=center><input class=button type=button name=\"save1\" value=\"  Save   \" onClick=setModemInitStrings(\"%s\")></td></tr>",
      s.init3.c_str(), arg);

  next_section(out);
  out.raw("<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;Signal Strength</td></tr>");
  out.format(
      "<tr><td width=40%%>&nbsp;&nbsp;&nbsp;Command</td><td><input type=text class=inputbox name=\"SimInitString4\" id=\"SimInitString4\" value=\"%s\" size=20></td><td align=center><input class=button type=button name=\"save1\" value=\"  Save   \" onClick=setSignalStrengthCmd(\"%s\")></td></tr>",
      s.signal_command.c_str(), arg);

  next_section(out);
  out.raw("<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;SIM Number</td></tr>");
  out.format(
      "<tr><td width=40%%>&nbsp;&nbsp;&nbsp;SIM Number</td><td><input type=text class=inputbox name=\"SimInitString5\" id=\"SimInitString5\" maxlength=50 value=\"%s\" size=20></td><td align=center><input class=button type=button name=\"save1\" value=\"   Save  \" onClick=setSimno(\"%s\",\"%d\")></td></tr>",
      s.sim_number.c_str(), arg, state.modem_count());

  next_section(out);
  out.raw("<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;TCP Connection</td></tr>");
  if (s.dialout_auth == setting_enable)
    out.format(
        "<tr><td width=40%%>&nbsp;&nbsp;&nbsp;TCP Connection</td><td><input type=\"radio\" name=\"telnetdial\" id=\"telnetdial1\" checked onclick=\"activate('checked');\"> Enable &nbsp;&nbsp; <input type=\"radio\" name=\"telnetdial\" id=\"telnetdial2\" onclick=\"activate('');\"> Disable<br></td><td align=\"right\">&nbsp;<br></td></tr>");
  else if (s.dialout_auth == setting_disable)
    out.format(
        "<tr><td width=40%%>&nbsp;&nbsp;&nbsp;TCP Connection</td><td><input type=radio name=telnetdial id=telnetdial1 onclick=activate(\"checked\");> Enable &nbsp;&nbsp; <input type=radio name=telnetdial id=telnetdial2 checked onclick=activate(\"\");> Disable<br></td><td align=right>&nbsp;<br></td></tr>");
  const std::optional<std::string> table = read_text_file(service_table_file);
  const std::string port = html_attr(table ? dialout_port(*table, modem->number) : std::string());
  out.format(
      "<tr><td width=40%%>&nbsp;&nbsp;&nbsp;TCP Connection Port</td><td><input type=text class=Inputbox name=telnetport id=telnetport value=\"%s\" maxlength=5 size=20><br></td><td align=center><input type=button class=button value=\"  Save   \" onclick=saveform(\"%s\")>&nbsp;<br></td></tr>",
      port.c_str(), arg);

  out.raw("</table></td></tr>");
  out.raw("</table>");
}

}  // namespace pagewright
