#include "preconfigured_sms.h"

#include "preconfigured_sms_display.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/pages/list_pages.h"
#include "pagewright/services/result_file.h"
#include "pagewright/services/sms_contract.h"
#include "pagewright/services/sms_request.h"
#include "pagewright/services/user_context.h"

#include <optional>
#include <string>
#include <string_view>

namespace pagewright {
namespace {

// The list pages, as their pagination bars link back to them.
constexpr std::string_view preconf_list_page = "trigPreconfsms.html";
constexpr std::string_view preconf_pop_up_page = "viewPreconfsms.html";

// PageWindow and page_count both use this size; with different sizes the page bar would point at
// the wrong start indexes.
constexpr int messages_per_page = 5;
// The server keeps at most this many messages; the list refuses to add more.
constexpr int message_limit = 100;

// One record of the file, its fields as far as they are there.
struct PreconfRecord {
  // The fields are filled in order, so a record with groups also has its message and encoding.
  std::optional<int> encoding;
  std::optional<std::string> message;  // stored form of its encoding
  std::optional<std::string> groups;   // "]|["-ended group names
};

// Reads fields until one is missing and leaves the rest empty, so callers can see how far the
// record went. A body without any field gives a record with all three empty.
PreconfRecord preconf_record(std::string body) {
  PreconfRecord record;
  RecordFields fields(std::move(body));
  const std::optional<std::string> encoding = fields.next();
  if (!encoding) return record;
  record.encoding = encoding_number(*encoding);
  record.message = fields.next();
  // Asks for the groups only after a message was found, so the reader is not called again once it
  // has run out.
  if (record.message) record.groups = fields.next();
  return record;
}

// The five places of a list page: messages from the start index on, at
// most five of them.
class PageWindow {
 public:
  explicit PageWindow(int start) : start_(start) {}
  // True when message number takes a place (it then keeps it, whatever
  // its fields).
  bool takes(int number) {
    // With start 6, numbers 1 to 5 are refused, 6 to 10 take the places and 11 finds the window
    // full. It changes the count, so call it once per record and in order.
    if (number < start_ || shown_ >= messages_per_page) return false;
    ++shown_;
    return true;
  }

 private:
  int start_;
  int shown_ = 0;
};

// Rounds up without adding to the total first: 11 messages give 2 + 1 = 3 pages, 10 give 2 and 0
// give 0.
int page_count(int messages) { return messages / messages_per_page + (messages % messages_per_page != 0 ? 1 : 0); }

// Asks the SMS server to write the file, then gives each record's number
// (from 1) and body to visit. Returns the number of records, or nullopt
// when the file cannot be opened.
template <class Visit>
std::optional<int> read_messages(Visit visit) {
  (void)sms_server_request(preconf_request);
  // The path is fixed and the reply is not consulted, so opening the file alone decides between a
  // result and nullopt.
  FileSource file(preconf_file);
  if (!file.is_open()) return std::nullopt;
  RecordReader records(file);
  int number = 0;
  while (std::optional<std::string> body = records.next()) visit(++number, std::move(*body));
  // A 0 means an open file without records, which callers treat differently from nullopt: they
  // still print something for an empty list.
  return number;
}

void print_encoding_cell(Output& out, int encoding) {
  const std::string_view name = encoding_name(encoding);
  out.format("<td class=celltop valign=middle align=center>%.*s</td><td valign=top class=celltop>", int(name.size()),
             name.data());
}

void print_list_row(Output& out, int number, int user, const PreconfRecord& record) {
  if (!record.encoding || !record.message || !record.groups) return;
  const DisplayMessage shown = display_message(*record.encoding, *record.message);
  row_colour(out, number - 1);
  out.format("<td class=celltop valign=top><textarea readonly class=inputbox_lan cols=40 rows=2>%s</textarea></td>",
             shown.html.c_str());
  print_encoding_cell(out, *record.encoding);
  const std::vector<std::string> groups = list_items(*record.groups);
  if (groups.empty()) return;
  if (groups.front() == no_items) {
    out.format("<select disabled><option>&nbsp;&nbsp;</option>");
  } else {
    out.format("<select class=selectinput>");
    for (const std::string& group : groups) out.format("<option>%s</option>", html_text(group).c_str());
  }
  out.format(
      "</select><td class=celltop valign=middle align=center><input type=radio id=rd%d "
      "onclick=\"javascript:window.location.href='trigPreconfedit.html?%d&%d'\"></td>"
      "<td class=celltop valign=middle align=center><input type=checkbox name=list  id=list%d "
      "onclick=delelem('%d')>&nbsp;</td></tr>",
      number, user, number, number, number);
}

void print_add_row(Output& out, int messages, int user) {
  if (messages == 0) {
    out.format(
        "<tr><td colspan=5 class=celldown align=left><table width=100%% cellspacing=0 cellpadding=3 border=0>"
        "<tr><td align=left width=60%% class=bdtext nowrap>Pre-Configured SMS</td><td width=30%% align=right> "
        "<input type=button value=Add class=button "
        "onclick=\"javascript:window.location.href='trigPreconfadd.html?%d'\"></td></tr></table></td></tr></table>",
        user);
  } else if (messages >= message_limit) {
    out.format(
        "<tr><td class=celldown colspan=5 align=left><input type=button value=Add class=button "
        "onclick=\"javascript:alert('Maximum configurable Pre-Configured-SMS is reached');\"></td></tr></table>");
  } else {
    out.format(
        "<tr><td class=celldown colspan=5 align=left><input type=button value=Add class=button "
        "onclick=\"javascript:window.location.href='trigPreconfadd.html?%d'\"></td></tr></table>",
        user);
  }
}

void print_edit_form(Output& out, int number, int user, const PreconfRecord& record) {
  if (!record.encoding || !record.message || !record.groups) return;
  const DisplayMessage shown = display_message(*record.encoding, *record.message);
  const int parts = message_part_count(*record.encoding, shown.characters);
  out.format("<input type=hidden name=indexno id=indexno value=\"%d\">\n", number);
  out.format(
      "<tr><td class=celltop valign=top width=40%% nowrap><b>Pre-Configured SMS</b></td>"
      "<td class=celltop valign=top><textarea cols=55 rows=4 class=inputbox_lan id=sms name=sms "
      "onmousemove=\"textCounter(this.form,maxlmt,4);\" onmouseout=\"textCounter(this.form,maxlmt,4);\" "
      "onKeyPress='textCounter(this.form,maxlmt,4);'onKeyDown='textCounter(this.form,maxlmt,4);' "
      "onKeyUp='textCounter(this.form,maxlmt,4);'>%s</textarea> <font color=\"red\" size=\"2\">*</font>"
      "<span id=\"lan\"></span>&nbsp;&nbsp;<div style=\"font-size:0;height:9px;\"></div>Typed:&nbsp;&nbsp;"
      "<input disabled class=\"normal2bold2\" align=\"left\" size=3 value=%d id=\"char_in\" name=\"char_in\">"
      "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Left:&nbsp;&nbsp;<input disabled class=\"normal2bold2\" "
      "align=\"right\" size=3 value=\"\" id=\"char_left\" name=\"char_left\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
      "&nbsp;Spanned:&nbsp;&nbsp;<input disabled class=\"normal2bold2\" align=\"right\" size=3 value=%d "
      "id=\"sms_in\" name=\"sms_in\"></td></tr><br></td></tr>",
      shown.html.c_str(), shown.characters, parts);
  encoding_selector(out, *record.encoding, 2);
  out.format("<tr><td class=celltop width=40%% valign=top nowrap><b>Pre-Configured Group</b></td><td class=celltop>");
  const std::vector<std::string> groups = list_items(*record.groups);
  if (groups.empty()) return;
  if (groups.front() == no_items) {
    out.format("<select id=togrps size=10 class=selectinput></select>");
  } else {
    out.format("<select id=togrps size=10 class=selectinput>");
    for (const std::string& group : groups)
      out.format("<option value=\"%s\">%s</option>", html_attr(group).c_str(), html_text(group).c_str());
    out.format("</select>");
  }
  out.format(
      "&nbsp;<a href=\"#\" onclick='window.open(\"viewGrp.html?%d&0&1\",\"windw\",\"height=450,width=300,"
      "scrollbars=yes, history=no,resizable=1\");'><b><u>[Groups]</u></b></a>&nbsp;&nbsp;<a href=\"#\" "
      "onclick=deleteOption('togrps')><u><b>[Delete]</b></u></a></td></tr>",
      user);
}

void print_pop_up_row(Output& out, int number, const PreconfRecord& record) {
  row_colour(out, number - 1);
  if (!record.encoding) return;
  out.format("<input type=hidden name=\"enctype\" id=\"enctype%d\" value=\"%d\">", number, *record.encoding);
  if (!record.message || !record.groups) return;
  const DisplayMessage shown = display_message(*record.encoding, *record.message);
  out.format("<td class=celltop valign=top><textarea readonly id=preconf%d cols=15 rows=2>%s</textarea></td>", number,
             shown.html.c_str());
  print_encoding_cell(out, *record.encoding);
  const std::vector<std::string> groups = list_items(*record.groups);
  if (groups.empty()) return;
  if (groups.front() == no_items)
    out.format("<select id=togroups%d size=3 class=selectinput disabled>", number);
  else
    out.format("<select id=togroups%d size=3 class=selectinput>", number);
  for (const std::string& group : groups)
    out.format("<option value=\"%s\">%s</option>", html_attr(group).c_str(), html_text(group).c_str());
  out.format("</select><td class=celltop><input type=radio id=rd%d onclick=\"post_values('%d')\"></td></tr>", number,
             number);
}

}  // namespace

void gen_pre_conf_sms(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const int start = number_argument(argc, argv, 1);
  const int user = user_id(state.steady_files());
  PageWindow window(start);
  const std::optional<int> messages = read_messages([&](int number, std::string body) {
    if (number == 1)
      out.format(
          "<tr bgcolor=#eff3f8><td class=tablehdng>Pre-Configured SMS</td><td class=tablehdng align=center>"
          "Encoding Type</td><td class=tablehdng>Pre-Configured Group</td><td class=tablehdng align=center>Edit"
          "</td><td class=tablehdng align=center>Delete</td></tr>");
    if (window.takes(number)) print_list_row(out, number, user, preconf_record(std::move(body)));
  });
  if (!messages) return;
  print_add_row(out, *messages, user);
  five_step_pagination(out, {page_count(*messages), no_search_argument, preconf_list_page, start, *messages, user});
}

void gen_edit_pre_conf_sms(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const int wanted = number_argument(argc, argv, 0);
  const int user = user_id(state.steady_files());
  (void)read_messages([&](int number, std::string body) {
    if (number == wanted) print_edit_form(out, number, user, preconf_record(std::move(body)));
  });
}

void gen_pop_up_pre_conf_sms(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const int start = number_argument(argc, argv, 1);
  const int user = user_id(state.steady_files());
  PageWindow window(start);
  const std::optional<int> messages = read_messages([&](int number, std::string body) {
    if (number == 1)
      out.format(
          "<tr><td class=tablehdng>Preconfigured SMS</td><td class=tablehdng align=center>Encoding Type</td>"
          "<td class=tablehdng>Pre-Configured Group</td><td class=tablehdng>Select</td></tr>");
    if (window.takes(number)) print_pop_up_row(out, number, preconf_record(std::move(body)));
  });
  if (!messages) return;
  if (*messages == 0) {
    out.format(
        "<br><p align=center valign=middle class=bdtext ><b>No Pre-Configured SMS.</b><br><input type=button "
        "class=button value=Close onclick='self.close();'></p></td></tr></table>");
    return;
  }
  out.format(
      "</td></tr></table><br><p align=right><input type=button class=button value=Close "
      "onclick='self.close();'></p>");
  five_step_pagination(out, {page_count(*messages), no_search_argument, preconf_pop_up_page, start, *messages, user});
}

}  // namespace pagewright
