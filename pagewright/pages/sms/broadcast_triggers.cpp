#include "broadcast_triggers.h"

#include "authentic_list_records.h"
#include "broadcast_triggers_records.h"
#include "preconfigured_sms_display.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/pages/list_pages.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/formatted.h"
#include "pagewright/services/request_text.h"
#include "pagewright/services/result_file.h"
#include "pagewright/services/run_files.h"
#include "pagewright/services/sms_request.h"
#include "pagewright/services/user_context.h"

#include "common-corvane/parsing/appliance_paths.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {
namespace {

// The list page, as its pagination bar links back to it.
constexpr std::string_view broadcast_trigger_list_page = "trigSms.html";

// Serves both as the cap on printed rows and as the divisor of the page count, so the two stay in
// step.
constexpr int triggers_per_page = 5;
// The SMS server keeps at most this many broadcast triggers.
constexpr int max_broadcast_triggers = 100;
// The encoding selector of the edit page is in its edit mode.
constexpr int edit_mode = 0;

// One row of the list; a record that lacks one of the fields shown prints
// nothing.
void print_list_row(Output& out, int number, const TriggerRecord& trigger, int uid) {
  if (!trigger.has(TriggerField::authenticate)) return;
  const int encoding = encoding_number(trigger[TriggerField::encoding]);
  const DisplayMessage message = display_message(encoding, trigger[TriggerField::trigger_message]);
  const DisplayMessage broadcast = display_message(encoding, trigger[TriggerField::broadcast_message]);
  const std::string name(encoding_name(encoding));
  const std::string priority(priority_name(leading_decimal(trigger[TriggerField::priority])));
  const std::string authenticate(authenticate_text(trigger[TriggerField::authenticate]));
  row_colour(out, number);
  out.format(
      "<td class=celltop><textarea cols=20 rows=4 class=inputbox_lan readonly name=\"trig%d\"> %s </textarea>"
      "</td><td class=celltop><textarea cols=35 rows=4 class=inputbox_lan readonly name=\"smstxt%d\"> %s "
      "</textarea></td><td class=celltop cols=8 rows=2 valign=middle align=center>%s</td>"
      "<td class=celltop valign=middle align=center>%s</td><td class=celltop valign=middle align=center>%s</td>"
      "</td><td class=celltop id=\"cell%d\" valign=middle align=center>"
      "<input type=radio onclick=\"replace_space('trigSmsedit.html?%d','&%d');\"></td>"
      "<td class=celltop valign=middle align=center>"
      "<input type=checkbox name=del id=del onclick=\"deltrig('%d')\"></td>",
      number, message.html.c_str(), number, broadcast.html.c_str(), name.c_str(), priority.c_str(),
      authenticate.c_str(), number, uid, number, number);
  out.raw("</tr>\n");
}

void print_list_add_row(Output& out, int triggers, int uid) {
  if (triggers == 0)
    out.format(
        "<tr><td colspan=7 class=celldown align=left><table width=98%% cellspacing=0 cellpadding=3 border=0><tr>"
        "<td align=left width=40%% class=bdtext> Broadcast Triggers</td><td width=30%% align=right colspan=2> "
        "<input type=button value=Add class=button "
        "onclick=\"javascript:window.location.href='trigSmsadd.html?%d'\"></td></tr></table></td></tr></table>",
        uid);
  else if (triggers >= max_broadcast_triggers)
    out.raw(
        "<tr><td class=celldown colspan=7><input type=button value=Add class=button "
        "onclick=\"javascript:alert('Maximum configurable Broadcast triggers is reached');\"></td></tr></table>");
  else
    out.format(
        "<tr><td class=celldown colspan=7><input type=button value=Add "
        "onClick=\"javascript:window.location.href='trigSmsadd.html?%d'\" class=button></td></tr></table>",
        uid);
}

// The edit form of one trigger. A record without its messages prints
// nothing; one without its authenticate or authentic users field stops
// after the encoding selector.
void print_edit_form(Output& out, int number, const TriggerRecord& trigger, int uid, const std::string& uid_text) {
  if (!trigger.has(TriggerField::broadcast_message)) return;
  const int encoding = encoding_number(trigger[TriggerField::encoding]);
  const int priority = leading_decimal(trigger[TriggerField::priority]);
  const DisplayMessage message = display_message(encoding, trigger[TriggerField::trigger_message]);
  const DisplayMessage broadcast = display_message(encoding, trigger[TriggerField::broadcast_message]);

  out.format("<input type=hidden id=indexno name=indexno value=\"%d\">\n", number);
  out.format(
      "<tr><td class=celltop nowrap valign=top><b>Trigger Message</b></td><td class=celltop><textarea cols=55 "
      "rows=4 id=trigmsg class=inputbox_lan onmousemove=\"textCounter(this.form,maxlmt,1);\" "
      "onmouseout=\"textCounter(this.form,maxlmt,1);\" onKeyPress='textCounter(this.form,maxlmt,1);' "
      "onKeyDown='textCounter(this.form,maxlmt,1);' onKeyUp='textCounter(this.form,maxlmt,1);'>%s</textarea>"
      "<font color=\"red\" size=\"2\">*</font><span id=\"lan1\"></span>&nbsp;&nbsp;"
      "<div style=\"font-size:0;height:9px;\"></div>Typed:&nbsp;&nbsp;<input disabled class=\"normal2bold2\" "
      "align=\"left\" size=3 value=%d id=\"tchar_in\" "
      "name=\"tchar_in\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Left:&nbsp;&nbsp;<input disabled "
      "class=\"normal2bold2\" align=\"right\" size=3 value=\"\" id=\"tchar_left\" "
      "name=\"tchar_left\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Spanned:&nbsp;&nbsp;<input disabled "
      "class=\"normal2bold2\" align=\"right\" size=3 value=1 id=\"tsms_in\" name=\"tsms_in\"><br></td></tr>\n",
      message.html.c_str(), message.characters);
  out.format(
      "<tr><td class=celltop nowarp valign=top><b>Broadcast Message</b></td><td class=celltop><textarea cols=55 "
      "rows=4 id=sms class=inputbox_lan onmousemove=\"textCounter(this.form,maxlmt,2);\" "
      "onmouseout=\"textCounter(this.form,maxlmt,2);\" onKeyPress='textCounter(this.form,maxlmt,2);' "
      "onKeyDown='textCounter(this.form,maxlmt,2);' onKeyUp='textCounter(this.form,maxlmt,2);'>%s</textarea>"
      "<font color=\"red\" size=\"2\">*</font>&nbsp;&nbsp;<a href=\"#\"  "
      "onclick='window.open(\"viewPreconfsms.html?%d&1\",\"preconf\",\"height=550,width=500,scrollbars=no, "
      "history=no,resizable=1\");'><b><u>[Pre-Configured Message]</u></b></a>&nbsp;&nbsp;<span id=\"lan\"></span>"
      "<div style=\"font-size:0;height:9px;\"></div>Typed:&nbsp;&nbsp;<input disabled class=\"normal2bold2\" "
      "align=\"left\" size=3 value=%d id=\"char_in\" "
      "name=\"char_in\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Left:&nbsp;&nbsp;<input disabled "
      "class=\"normal2bold2\" align=\"right\" size=3 value=\"\" id=\"char_left\" "
      "name=\"char_left\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Spanned:&nbsp;&nbsp;<input disabled "
      "class=\"normal2bold2\" align=\"right\" size=3 value=%d id=\"sms_in\" name=\"sms_in\"><br></td></tr>\n",
      broadcast.html.c_str(), uid, broadcast.characters, message_part_count(encoding, broadcast.characters));
  encoding_selector(out, encoding, edit_mode);
  if (!trigger.has(TriggerField::authentic_users)) return;

  const std::vector<std::string> groups = trigger.has(TriggerField::target_groups)
                                              ? list_items(trigger[TriggerField::target_groups])
                                              : std::vector<std::string>{};
  out.raw(
      "<tr><td class=celltop valign=top><b>To</b></td><td class=celltop>"
      "<select size=3 name=togrps id=togrps class=selectinput>");
  for (const std::string& group : groups)
    out.format("<option value=\"%s\">%s</option>", html_attr(group).c_str(), html_text(group).c_str());
  out.raw(
      "</select>&nbsp;<a href=\"#\" onclick=\"openwin();\"><u><b>[Groups]</b></u></a>&nbsp;"
      "<a href=\"#\" onclick=deleteOption('togrps')><u><b>[Delete]</b></u></a></td></tr>"
      "\n");
  out.format("<input type=hidden name=nousrs id=nousrs value=\"%d\">", int(groups.size()));

  std::string links;
  if (authenticate_checked(trigger[TriggerField::authenticate])) {
    out.raw(
        " <tr><td class=celltop valign=top><b>Authenticate</b></td><td class=celltop><input type=checkbox "
        "id=authenticate name=authenticate onclick='authlistval();' checked >&nbsp;</td></tr>");
    const std::string id = js_string(uid_text);
    links = formatted(
        "<span id=addrbk><a href=\"#\" "
        "onclick='window.open(\"viewAuthlist.html?%s&1\",\"windw\",\"height=450,width=450,scrollbars=yes, "
        "history=no,resizable=1\");'><b><u>[Authentic List]</u></b></a>&nbsp;&nbsp;<a href=\"#\" "
        "onclick='window.open(\"viewPhone.html?%s&[null]&1\",\"windw\",\"height=450,width=450,scrollbars=yes, "
        "history=no,resizable=1\");'><b><u>[Address book]</u></b></a>&nbsp;&nbsp;"
        "<a href=\"#\" onclick=\"deleteOption('tonos');\"><u><b>[Delete]</b></u></a></span>",
        id.c_str(), id.c_str());
  } else {
    out.raw(
        " <tr><td class=celltop valign=top><b>Authenticate</b></td><td class=celltop>"
        "<input type=checkbox id=authenticate name=authenticate onclick='authlistval();' >&nbsp;</td></tr>");
    links = "<span id=addrbk></span>";
  }
  out.raw(
      "<tr><td class=celltop valign=top><b>Authentic Users</b></td><td class=celltop>"
      "<select id=tonos name=tonos size=3 class=selectinput>");
  for (const AuthenticPair& user : authentic_pairs(trigger[TriggerField::authentic_users])) {
    const std::string value = user.name + corvane::field_separator + user.number + corvane::field_separator;
    out.format("<option value=\"%s\">%s</option>", html_attr(value).c_str(), html_text(user.name).c_str());
  }
  out.format("</select>&nbsp;%s</td></tr>", links.c_str());
  priority_selector(out, priority);
}

}  // namespace

void gen_sms_trigger_list(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  // A request without the start index shows the first page.
  const int start = number_argument(argc, argv, 1);
  const int uid = user_id(state.steady_files());
  const std::optional<std::string> reply = sms_server_request(trigger_list_request);
  if (is_error_reply(reply)) return;
  FileSource file(*reply);
  if (!file.is_open()) return;

  RecordReader records(file);
  int triggers = 0;
  int shown = 0;
  while (const std::optional<std::string> body = records.next()) {
    if (triggers == 0)
      out.raw(
          "<tr bgcolor=#eff3f8><td class=\"tablehdng\" ><b>Trigger Message</b></td><td class=\"tablehdng\">"
          "<b>Broadcast Message</b></td><td class=\"tablehdng\" align=center><b>Encoding Type</b></td>"
          "<td class=\"tablehdng\"><b>Priority</b></td><td class=\"tablehdng\"><b>Authenticate</b></td>"
          "<td class=\"tablehdng\" align=center><b>View/Edit</b></td><td class=\"tablehdng\" align=center>"
          "<b>Delete</b></td></tr>");
    ++triggers;
    if (triggers < start || shown >= triggers_per_page) continue;
    ++shown;
    print_list_row(out, triggers, trigger_record(*body), uid);
  }
  print_list_add_row(out, triggers, uid);
  five_step_pagination(out, {.page_count = (triggers + triggers_per_page - 1) / triggers_per_page,
                             .search = no_search_argument,
                             .page_name = broadcast_trigger_list_page,
                             .start = start,
                             .total = triggers,
                             .user_id = uid});
}

void gen_edit_broadcast_trigger(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  // Only the leading digits of the word count: the page rule appends the
  // template path to the trigger number.
  const int wanted = number_argument(argc, argv, 0);
  const int uid = user_id(state.steady_files());
  const std::string uid_text(user_id_value(state.steady_files()).value_or(""));
  FileSource file(trigger_edit_file);
  if (!file.is_open()) return;

  RecordReader records(file);
  int number = 0;
  while (const std::optional<std::string> body = records.next())
    if (++number == wanted) print_edit_form(out, number, trigger_record(*body), uid, uid_text);
}

void gen_auth_list_broadcast(Output& out, const PageContext&, PageState&, int, char**) {
  if (is_error_reply(sms_server_request(authentic_list_request))) return;
  FileSource file(authentic_list_file);
  if (!file.is_open()) return;

  RecordReader records(file);
  AuthenticUser user;
  while (const std::optional<std::string> body = records.next()) {
    take_authentic_user(*body, user);
    out.format("<option value=\"%s%s%s\">%s</option>", html_attr(user.name).c_str(), corvane::field_separator,
               html_attr(user.number).c_str(), html_text(user.name).c_str());
  }
}

}  // namespace pagewright
