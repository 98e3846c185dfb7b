#include "authentic_list.h"

#include "authentic_list_records.h"
#include "preconfigured_sms_display.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/pages/list_pages.h"
#include "pagewright/services/result_file.h"
#include "pagewright/services/sms_request.h"
#include "pagewright/services/user_context.h"

#include <optional>
#include <string>
#include <string_view>

namespace pagewright {
namespace {

// The list pages, as their pagination bars link back to them.
constexpr std::string_view authentic_list_page = "trigAuthlist.html";
constexpr std::string_view authentic_pick_list_page = "viewAuthlist.html";

constexpr int users_per_page = 10;

// The list page with its delete check boxes, or the pick list of the
// trigger form's pop-up.
enum class ListForm { delete_list, pick_list };

// What the list read: every record is a user.
struct ListedUsers {
  // Position in the file, counted from 1, of the first user to print; start_index keeps it at 1 or
  // above.
  int start = 1;
  int in_file = 0;  // users in the file
  int shown = 0;    // users on this page
};

// 0, a word without digits or no word at all start at the first user.
int start_index(int argc, char** argv) {
  const int start = number_argument(argc, argv, 0);
  return start < 1 ? 1 : start;
}

// Works on the raw field, before escaping: cutting escaped text could leave half an entity such as
// "&am". A field of 51 characters stays whole, one of 52 loses its last.
std::string cut(std::string field) {
  if (field.size() > authentic_field_max) field.resize(authentic_field_max);
  return field;
}

void print_header(Output& out, ListForm form) {
  if (form == ListForm::delete_list)
    out.format(
        " <table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=table>"
        "<tr bgcolor=#eff3f8><td valign=\"top\" class=\"tablehdng\">Users</td>"
        "<td valign=\"top\" class=\"tablehdng\">Number</td><td class=\"tablehdng\">Delete</td></tr>");
  else
    out.format(
        " <table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=table>"
        "<tr bgcolor=#eff3f8><td valign=\"top\" class=\"tablehdng\">Users</td>"
        "<td valign=\"top\" class=\"tablehdng\">Number</td><td class=\"tablehdng\">Select</td></tr>");
}

void print_user(Output& out, int number, const AuthenticUser& user) {
  const std::string name = cut(user.name);
  const std::string phone = cut(user.number);
  out.format("<input type=hidden name=\"usrnm%d\" id=\"usrnm%d\" value=\"%s\">", number, number,
             html_attr(name).c_str());
  out.format("<input type=hidden name=\"phno%d\" id=\"phno%d\" value=\"%s\">", number, number,
             html_attr(phone).c_str());
  row_colour(out, number);
  out.format(
      "<td class=celltop>%s</td><td class=celltop>%s</td><td class=celltop>"
      "<input type=checkbox name=list id=list%d></td>",
      html_text(name).c_str(), html_text(phone).c_str(), number);
  out.raw("</tr>");
}

// Reads the list after asking the SMS server for it and prints the users of
// the page; nullopt when there is no list to show.
std::optional<ListedUsers> print_users(Output& out, int argc, char** argv, ListForm form) {
  ListedUsers users;
  users.start = start_index(argc, argv);
  if (is_error_reply(sms_server_request(authentic_list_request))) return std::nullopt;
  FileSource file(authentic_list_file);
  if (!file.is_open()) return std::nullopt;

  RecordReader records(file);
  AuthenticUser user;
  while (const std::optional<std::string> body = records.next()) {
    if (users.in_file == 0) print_header(out, form);
    ++users.in_file;
    take_authentic_user(*body, user);
    if (users.in_file < users.start || users.shown >= users_per_page) continue;
    ++users.shown;
    print_user(out, users.in_file, user);
  }
  return users;
}

void print_counts(Output& out, const ListedUsers& users) {
  out.format("<input type=hidden name=no_elements id=no_elements value=\"%d\">", users.start + users.shown);
  out.format("<input type=hidden name=\"noofusers\" id=\"noofusers\" value=\"%d\">", users.shown);
  out.format("<input type=\"hidden\" name=\"strtcount\" id=\"strtcount\" value=\"%d\">\n", users.start);
  out.raw(
      "</td></tr> <script language=\"JavaScript\">"
      "\n");
  out.raw(
      "if((document.getElementById(\"noofusers\").value==0) || (document.getElementById(\"noofusers\").value==1))"
      "\n");
}

void print_empty_counts(Output& out) {
  out.format("<input type=hidden name=\"noofusers\" id=\"noofusers\" value=\"%d\">", 0);
  out.format("<input type=hidden name=no_usrs id=no_usrs value=\"%d\">", 0);
}

void print_pagination(Output& out, const ListedUsers& users, std::string_view page_name, int uid) {
  ten_step_pagination(out, {.page_count = (users.in_file + users_per_page - 1) / users_per_page,
                            .search = no_search_argument,
                            .page_name = page_name,
                            .start = users.start,
                            .total = users.in_file,
                            .user_id = uid});
}

}  // namespace

void gen_auth_users_list(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const int uid = user_id(state.steady_files());
  const std::optional<ListedUsers> users = print_users(out, argc, argv, ListForm::delete_list);
  if (!users) return;
  if (users->in_file == 0) {
    print_empty_counts(out);
    out.format(
        "<tr><td colspan=4 align=left><table width=98%% cellspacing=0 cellpadding=3 class=tableborder border=0>"
        "<tr><td align=left width=58%% class=bdtext nowrap>Authentic List</td><td align=right width=40%%> <input "
        "type=button value=Add class=button "
        "onclick=\"window.open('viewPhAuthusrs.html?%d&[null]&1','windw','height=450,width=450,scrollbars=yes,history=no,resizable=1');\">"
        "</td></tr></table></td></tr></table>",
        uid);
    return;
  }
  print_counts(out, *users);
  out.format(
      "{ document.write(\"<tr><td class=celldown colspan=3 align=left>"
      "<table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input "
      "type=button class=button value=Add "
      "onclick=\\\"window.open('viewPhAuthusrs.html?%d&[null]&1','windw','height=450,width=450,scrollbars=yes, "
      "history=no,resizable=1');\\\">&nbsp;&nbsp;</td><td align=right>&nbsp;&nbsp;"
      "<input type=button value='Delete'  class=button onclick='delelem();'>&nbsp;</td></tr>\");",
      uid);
  out.format(
      "\n}  else  {  document.write(\"<tr><td class=celldown colspan=3 align=left>"
      "<table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input "
      "type=button class=button value=Add "
      "onclick=\\\"window.open('viewPhAuthusrs.html?%d&[null]&1','windw','height=450,width=450,scrollbars=yes,history=no,resizable=1');\\\">&nbsp;&nbsp;"
      "</td><td align=right>&nbsp;&nbsp;Select All "
      "<input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;"
      "<input type=button value='Delete'  class=button onclick='delelem();'>&nbsp;</td></tr>\");",
      uid);
  out.raw("\n} </script></table></td></tr></table>");
  out.format("<input type=hidden name=no_usrs id=no_usrs value=\"%d\">", users->in_file);
  print_pagination(out, *users, authentic_list_page, uid);
}

void gen_pop_auth_list(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const int uid = user_id(state.steady_files());
  const std::optional<ListedUsers> users = print_users(out, argc, argv, ListForm::pick_list);
  if (!users) return;
  if (users->in_file == 0) {
    print_empty_counts(out);
    out.raw(
        "<tr><td colspan=4 align=left><p class=bdtext align=center><b>Authentic List is Empty.</b><br>"
        "<input type=button class=button value=Close onclick='self.close();'></p></td></tr></table>");
    return;
  }
  print_counts(out, *users);
  out.raw(
      "{\t document.write(\"<tr><td colspan=4 align=right class=celldown>&nbsp;&nbsp;"
      "<input type=button value=Add class=button onclick='post_value();'>&nbsp;</td></tr>\");"
      "\n");
  out.raw("}\n\t else \n\t{");
  out.raw(
      "\n document.write(\"<tr><td colspan=4 align=right class=celldown>Select All"
      "<input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;"
      "<input type=button value='Add' class=button onclick='post_value();'>&nbsp;</td></tr>\");"
      "\n");
  out.raw("\n} </script></table></td></tr></table>");
  out.format("<input type=hidden name=no_usrs id=no_usrs value=\"%d\">", users->in_file);
  print_pagination(out, *users, authentic_pick_list_page, uid);
  out.raw("<br><p align=right><input type=button class=button value=Close onclick='self.close();'></p>");
}

}  // namespace pagewright
