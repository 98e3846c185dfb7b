#include "action_triggers.h"

#include "preconfigured_sms_display.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/api_settings.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/result_file.h"
#include "pagewright/services/settings_files.h"
#include "pagewright/services/sms_contract.h"
#include "pagewright/services/sms_request.h"
#include "pagewright/services/user_context.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pagewright {
namespace {

// The fixed actions, by their position in the file (action number 1 to 5).
constexpr std::array<std::string_view, 5> action_names = {
    "Add Number to Address Book", "Create new Group or Add Number to Group", "Add New Preconfigured SMS",
    "Delete Number from Address Book", "Delete a Group"};

// The last row of the table of the five actions has the bottom cells.
constexpr int last_action_row = 5;

// The message length the page scripts' counters allow.
constexpr int extended_ascii_length_limit = 140;
// An SMS carries 140 octets: 140 characters of eight bits, or 140 * 8 / 7 = 160 characters of
// seven bits.
constexpr int ascii_length_limit = 160;

// One record of the file, its fields as far as they are there.
struct ActionRecord {
  std::optional<int> encoding;
  std::optional<std::string> message;  // stored form of its encoding
  std::optional<std::string> action;
  std::optional<std::string> authenticate;
};

// Reads the fields in their file order: encoding, message, action, authenticate. The first missing
// one ends the reading and leaves itself and those after it empty, so callers have to test a field
// before they use it.
ActionRecord action_record(std::string body) {
  ActionRecord record;
  RecordFields fields(std::move(body));
  const std::optional<std::string> encoding = fields.next();
  if (!encoding) return record;
  record.encoding = encoding_number(*encoding);
  // Stores the field and tests in the same step whether it was there.
  if (!(record.message = fields.next())) return record;
  if (!(record.action = fields.next())) return record;
  record.authenticate = fields.next();
  return record;
}

// The fixed name of action number; empty when there is none.
std::string_view fixed_action_name(int number) {
  // The range is checked before the cast, so 0 or a negative number can't turn into a huge index.
  // Number 1 gives index 0, and 6 gives the empty name.
  if (number < 1 || std::size_t(number) > action_names.size()) return {};
  return action_names[std::size_t(number - 1)];
}

// Needs both a successful read and the enabled value for the limit of 140; a missing setting or
// any other value gives 160.
int message_length_limit() {
  std::string value;
  return read_config(api_settings_file, extended_ascii_status_key, value) == 1 && value == setting_enable
             ? extended_ascii_length_limit
             : ascii_length_limit;
}

void print_list_row(Output& out, int row, int user, int limit, std::string_view action, const std::string& message_html,
                    bool authenticated) {
  const char* authenticate = authenticated ? "Enabled" : "Disabled";
  const std::string action_attr = html_attr(action);
  const std::string action_text = html_text(action);
  row_colour(out, row - 1);
  out.format("<input type=hidden name=\"actn%d\" id=\"actn%d\" value=\"%s\">", row, row, action_attr.c_str());
  if (row == last_action_row) {
    out.format(
        "<td class=celldown valign=top>%s</td><td class=celldown><textarea rows=3 cols=35 id=txt%d "
        "class=inputbox_lan readonly onKeyDown='textCounter(this.form.txt%d,%d);' "
        "onKeyUp='textCounter(this.form.txt%d,%d);'>%s</textarea>&nbsp;&nbsp;<span id=acc%d></span></td>"
        "<td class=celldown valign=middle align=center id=auth%d>%s</td><td class=celldown id=td%d valign=middle "
        "align=center><a href=\"#\" onclick=\"javascript:window.location.href='trigTriggersedit.html?%d&%d'\">"
        "<b><u>Edit</b></u></a></td>",
        action_text.c_str(), row, row, limit, row, limit, message_html.c_str(), row, row, authenticate, row, user, row);
  } else {
    out.format(
        "<td class=celltop valign=top>%s</td><td class=celltop id=asc%d><textarea rows=3 cols=35 id=txt%d "
        "readonly class=inputbox_lan onKeyDown='textCounter(this.form.txt%d,%d);' "
        "onKeyUp='textCounter(this.form.txt%d,%d);'>%s</textarea>&nbsp;&nbsp;<span id=acc%d></span></td>"
        "<td class=celltop valign=middle align=center id=auth%d>%s</td><td class=celltop id=td%d valign=middle "
        "align=center><a href=\"#\" onclick=\"javascript:window.location.href='trigTriggersedit.html?%d&%d'\">"
        "<b><u>Edit</b></u></a></td>",
        action_text.c_str(), row, row, row, limit, row, limit, message_html.c_str(), row, row, authenticate, row, user,
        row);
  }
  out.format("</tr>");
}

void print_edit_form(Output& out, int number, const ActionRecord& record) {
  out.format("<input type=hidden name=indexno id=indexno value=\"%d\">\n", number);
  if (!record.encoding || !record.message) return;
  const DisplayMessage shown = display_message(*record.encoding, *record.message);
  const std::string action = html_text(fixed_action_name(number));
  out.format(
      "<tr><td class=\"celltop\" nowrap valign=\"top\"><b>Trigger Action</b></td><td class=\"celltop\" "
      "valign=\"top\">%s</td></tr>",
      action.c_str());
  out.format(
      "<tr><td class=\"celltop\" valign=\"top\"><b>Trigger Message</b></td><td class=\"celltop\"><textarea "
      "cols=\"25\" rows=\"4\" id=\"sms\" class=\"inputbox_lan\" onKeyDown=\"textCounter(this.form,maxlmt,3);\" "
      "onKeyUp=\"textCounter(this.form,maxlmt,3);\">%s</textarea>&nbsp;&nbsp;<span id=\"lan\"></span></td></tr>",
      shown.html.c_str());
  encoding_selector(out, *record.encoding, 1);
  if (!record.authenticate) return;
  if (record.authenticate->starts_with(authenticate_on))
    out.format(
        "<tr><td class=\"celltop\" nowrap valign=\"top\"><b>Authenticate</b></td><td class=\"celltop\"><input "
        "type=\"checkbox\" id=\"authenticate\" name=\"authenticate\" checked>&nbsp;</td></tr>");
  else
    out.format(
        "<tr><td class=\"celltop\" nowrap valign=\"top\"><b>Authenticate</b></td><td class=\"celltop\"><input "
        "type=\"checkbox\" id=\"authenticate\" name=\"authenticate\">&nbsp;</td></tr>");
}

}  // namespace

void gen_action_triggers_list(Output& out, const PageContext&, PageState& state, int, char**) {
  const int user = user_id(state.steady_files());
  if (is_error_reply(sms_server_request(ctrl_data_request))) return;
  FileSource file(ctrl_data_file);
  if (!file.is_open()) return;
  const int limit = message_length_limit();
  RecordReader records(file);
  int action_number = 0;
  int row = 0;
  while (std::optional<std::string> body = records.next()) {
    const ActionRecord record = action_record(std::move(*body));
    if (!record.encoding || !record.message || !record.action) continue;
    ++action_number;
    if (!record.authenticate) continue;
    const std::string_view fixed = fixed_action_name(action_number);
    const std::string_view action = fixed.empty() ? std::string_view(*record.action) : fixed;
    const DisplayMessage shown = display_message(*record.encoding, *record.message);
    print_list_row(out, ++row, user, limit, action, shown.html, *record.authenticate == authenticate_on);
  }
}

void gen_edit_action_trigger(Output& out, const PageContext&, PageState&, int argc, char** argv) {
  const int wanted = number_argument(argc, argv, 0);
  FileSource file(ctrl_data_file);
  if (!file.is_open()) return;
  RecordReader records(file);
  int number = 0;
  while (std::optional<std::string> body = records.next())
    if (++number == wanted) print_edit_form(out, number, action_record(std::move(*body)));
}

}  // namespace pagewright
