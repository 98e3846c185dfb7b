#include "sms_users.h"

#include "preconfigured_sms_display.h"
#include "sms_users_files.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/pages/list_pages.h"
#include "pagewright/services/result_file.h"
#include "pagewright/services/user_context.h"

#include <climits>
#include <cstdio>
#include <string>
#include <string_view>

namespace pagewright {
namespace {

// Appended to before the "sms_users" generator runs.
constexpr const char* sms_users_trace_file = "/var/run/mypagewright";

// The list page, as its pagination bar links back to it.
constexpr std::string_view sms_users_page = "smsUsers.html";

// The configured SMS users and the list the page keeps of them.
constexpr const char* configured_sms_users_file = "/var/config/sms-users";
constexpr const char* listed_sms_users_file = "/var/config/user-sms";

constexpr int users_per_page = 10;

// Appends the word list to the trace file; skipped when it cannot be opened.
void trace_words(int argc, char** argv) {
  std::FILE* f = std::fopen(sms_users_trace_file, "a");
  if (f == nullptr) return;
  std::fprintf(f, "sms_users\n");
  for (int i = 0; i < argc; ++i) std::fprintf(f, "argv[%d] -  %s\n", i, argv[i]);
  std::fclose(f);
}

int configured_users() {
  FileSource file(configured_sms_users_file);
  return count_configured_users(file);
}

// The Add control of the "Users" bar (no user listed) or of the list's last
// row: refused once the limit is reached.
void print_users_bar(Output& out, bool full, int uid) {
  if (full)
    out.format(
        "<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder><tr><td align=left "
        "class=bdtext>Users</td><td align=right><input type=button value=Add class=button "
        "onclick=\"javascript:alert('Maximum Configurable SMS Users(%d) is reached');\"></td></tr></table>",
        max_sms_users);
  else
    out.format(
        "<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder><tr><td align=left "
        "class=bdtext>Users</td><td align=right><input type=button value=Add "
        "onClick=javascript:window.location.href='smsAdduser.html?%d' class=button></td></tr></table>",
        uid);
}

void print_add_row(Output& out, bool full, int uid) {
  if (full)
    out.format(
        "<tr><td colspan=4 align=left class=celldown><input type=button value=Add class=button "
        "onclick=\"javascript:alert('Maximum Configurable SMS Users(%d) is reached');\"></td></tr></table>",
        max_sms_users);
  else
    out.format(
        "<tr><td colspan=4 align=left class=celldown><input type=button value=Add "
        "onClick=javascript:window.location.href='smsAdduser.html?%d' class=button></td></tr></table>",
        uid);
}

}  // namespace

void gen_sms_users(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  trace_words(argc, argv);

  // A request without the start index shows the first page.
  const int start = number_argument(argc, argv, 1);
  const int uid = user_id(state.steady_files());
  const bool full = configured_users() >= max_sms_users;

  FileSource file(listed_sms_users_file);
  if (!file.is_open()) return;
  int listed = 0;
  int shown = 0;
  std::string name;
  for (std::optional<std::string> line = next_settings_line(file, user_line_max); line && !line->empty();
       line = next_settings_line(file, user_line_max)) {
    if (listed == 0)
      out.raw(
          "<table cellspacing=0 cellpadding=3 border=0 width=98% align=left class=table><tr bgcolor=#eff3f8>"
          "<td class=tablehdng>User Name</td><td class=tablehdng>Delete</td></tr>");
    ++listed;
    name = user_name_of(*line, name);
    if (listed < start || shown >= users_per_page) continue;
    // All rows of a page have the colour of the row before its first.
    row_colour(out, start == INT_MIN ? start : start - 1);
    ++shown;
    out.format(
        "<td class=celltop valign=\"top\">%s</td><td class=celltop><input type=checkbox name=list id=list%d "
        "onclick=\"delelem('%s','%d');\"></td></tr>",
        html_text(name).c_str(), shown, js_string(name).c_str(), shown);
  }

  if (listed == 0) {
    print_users_bar(out, full, uid);
    return;
  }
  print_add_row(out, full, uid);
  ten_step_pagination(out, {.page_count = (listed + users_per_page - 1) / users_per_page,
                            .search = no_search_argument,
                            .page_name = sms_users_page,
                            .start = start,
                            .total = listed,
                            .user_id = uid});
}

}  // namespace pagewright
