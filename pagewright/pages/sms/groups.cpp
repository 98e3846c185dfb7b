#include "groups.h"

#include "address_book_listing.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/pages/list_pages.h"
#include "pagewright/services/request_text.h"
#include "pagewright/services/result_file.h"
#include "pagewright/services/sms_request.h"
#include "pagewright/services/user_context.h"

#include "common-corvane/parsing/appliance_paths.h"

#include <optional>
#include <string>
#include <string_view>

namespace pagewright {
namespace {

// The list pages, as their pagination bars link back to them.
constexpr std::string_view group_list_page = "smsGroups.html";
constexpr std::string_view group_display_page = "viewGrp.html";

// The pages' own links to the group list pass "0" through to its bar.
constexpr std::string_view group_list_first_word = "0";

// The SMS server keeps at most this many groups; from this total on the
// Create button only warns.
constexpr int group_limit = 50;

// The start goes to the server as the text it came in, closed by a separator even though it is the
// last item.
std::string groups_request(std::string_view start) {
  return std::string(groups_list_request) + std::string(start) + corvane::field_separator;
}

// The name comes before the start, and each of the two is closed by its own separator.
std::string group_request(std::string_view name, std::string_view start) {
  return std::string(group_members_request) + std::string(name) + corvane::field_separator + std::string(start) +
         corvane::field_separator;
}

// The result file a listing reply names; nullopt (nothing to print) for an
// error reply or no reply.
std::optional<std::string> result_path(const std::string& request) {
  std::optional<std::string> reply = sms_server_request(request);
  if (is_error_reply(reply)) return std::nullopt;
  return reply;
}

// What the two group lists take from their call.
struct GroupListCall {
  // A view and not a copy, so it is valid only as long as the text it refers to, which covers the
  // run of the body.
  std::string_view first_word;
  int uid;
  int start;
};

// The opening both group lists share: the words of the call, the user, the
// listing request and its result file, handed to body; nothing is printed
// for an error reply or a file that cannot be opened.
template <typename Body>
void with_group_listing(PageState& state, int argc, char** argv, Body body) {
  const std::string_view first_word = page_word(argc, argv, 2, group_list_first_word);
  const std::string_view start_word = page_word(argc, argv, 3, first_start_word);
  const int uid = user_id(state.steady_files());
  const std::optional<std::string> path = result_path(groups_request(start_word));
  if (!path) return;
  FileSource file(*path);
  if (!file.is_open()) return;
  body(GroupListCall{first_word, uid, start_number(start_word)}, file);
}

// Rows are numbered from the start index's place within its page of ten,
// so that every page numbers them from the same base.
int place_in_page(int start) { return start % list_page_size; }

void group_list_controls(Output& out, int total, int uid) {
  if (total < group_limit) {
    out.format(
        " { \n document.write(\"<tr><td colspan=3 align=right class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td align=left><input type=button value=Create class=button onclick=\\\"javascript:window.location.href='smsAddgrp.html?%d'\\\"></td><td align=right><input type=button value=Delete class=button onclick='delfrm();'>&nbsp;</td></tr></table></td></tr>\");\n } ",
        uid);
    out.format(
        "\n  else  {  document.write(\"<tr><td colspan=3 align=right class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td align=left><input type=button value=Create class=button onclick=\\\"javascript:window.location.href='smsAddgrp.html?%d'\\\"></td><td align=right>Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delfrm();'>&nbsp;</td></tr></table></td></tr>\");",
        uid);
  } else {
    out.format(
        " { \n document.write(\"<tr><td colspan=3 align=right class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td align=left><input type=button value=Create class=button onclick=\\\"javascript:alert('Maximum Configurable Groups is reached.')\\\"></td><td align=right><input type=button value=Delete class=button onclick='delfrm();'>&nbsp;</td></tr></table></td></tr>\");\n } ");
    out.format(
        "\n  else  {  document.write(\"<tr><td colspan=3 align=right class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td align=left><input type=button value=Create class=button onclick=\\\"javascript:alert('Maximum Configurable Groups is reached.')\\\"></td><td align=right>Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delfrm();'>&nbsp;</td></tr></table></td></tr>\");");
  }
  out.raw("} </script></table>");
}

}  // namespace

void gen_group_list(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  with_group_listing(state, argc, argv, [&out](const GroupListCall& call, FileSource& file) {
    const auto [first_word, uid, start] = call;
    int counter = place_in_page(start) - 1;
    int groups = 0;
    LineReader lines(file);
    while (const std::optional<std::string> name = lines.next()) {
      if (groups == 0)
        out.format(
            " <table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=table><tr bgcolor=#eff3f8><td class=tablehdng>Name</td><td class=tablehdng>Edit/View</td><td class=tablehdng>Delete</td></tr>");
      ++groups;
      row_colour(out, counter - 1);
      ++counter;
      out.format(
          "<td class=celltop> %s </td><td class=celltop><input type=radio id=rd%d onclick=\"editgrp('%s');\"></td><td class=celltop><input type=checkbox name=list  id=list%d value=\"%s\">",
          html_text(*name).c_str(), counter, js_string(*name).c_str(), counter, html_attr(*name).c_str());
      out.raw("</tr>\n");
    }
    const int total = lines.total().value_or(0);
    if (groups == 0) {
      out.format(
          "<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=tableborder><tr><td align=left class=bdtext>Groups</td><td align=right><input type=button value=Create class=button onclick=\"javascript:window.location.href='smsAddgrp.html?%d'\">&nbsp;</td></tr></table>",
          uid);
      return;
    }

    out.format("<input type=\"hidden\" name=\"no_elements\" id=\"no_elements\" value=\"%d\">", counter);
    out.raw("<script language=\"JavaScript\">\n");
    out.raw(
        "if((document.getElementById(\"no_elements\").value==2) || (document.getElementById(\"no_elements\").value==1))"
        "\n");
    group_list_controls(out, total, uid);
    page_of_pages_pagination(out, ListPosition{page_count(total), first_word, group_list_page, start, total, uid});
  });
}

void gen_group_display(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  with_group_listing(state, argc, argv, [&out](const GroupListCall& call, FileSource& file) {
    const auto [first_word, uid, start] = call;
    int counter = place_in_page(start);
    int groups = 0;
    LineReader lines(file);
    while (const std::optional<std::string> name = lines.next()) {
      if (groups == 0) out.raw("<tr bgcolor=#eff3f8><td class=tablehdng>No.</td><td class=tablehdng>Name</td></tr>");
      ++groups;
      row_colour(out, counter - 1);
      out.format(
          "<td class=celltop> %s</td><td class=celltop><input type=checkbox name=list value=\"%s\" id=list%d></td>",
          html_text(*name).c_str(), html_attr(*name).c_str(), counter);
      out.raw("</tr>\n");
      ++counter;
    }
    const int total = lines.total().value_or(0);
    if (groups == 0) {
      out.raw(
          "<tr><td><p align=center class=bdtext><b>No groups present.</b><br><input type=button class=button value=Close onclick='self.close();'></p></td></tr>");
      return;
    }

    out.format("<input type=\"hidden\" name=\"no_elements\" id=\"no_elements\" value=\"%d\">", counter);
    out.format("<input type=\"hidden\" name=\"no_pgelements\" id=\"no_pgelements\" value=\"%d\">", counter);
    out.raw("<script language=\"JavaScript\">\n");
    out.raw(
        "if((document.getElementById(\"no_pgelements\").value==2) || (document.getElementById(\"no_pgelements\").value==1))"
        "\n");
    out.raw(
        " { \n document.write(\"<tr><td colspan=2 align=right class=celldown>&nbsp;&nbsp;<input type=button value=Add class=button onclick='post_value();'>&nbsp;</td></tr>\");}");
    out.raw(
        "\n  else  {  document.write(\"<tr><td colspan=2 align=right class=celldown>Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Add class=button onclick='post_value()'>&nbsp;</td></tr>\");");
    out.raw("} </script></table>");
    page_of_pages_pagination(out, ListPosition{page_count(total), first_word, group_display_page, start, total, uid});
    out.raw("<tr><td align=right><input type=button class=button value=Close onclick='self.close();'></td></tr>");
  });
}

void gen_group(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  if (argc < 3 || argv[2] == nullptr) return;
  std::string name = argv[2];
  restore_blanks(name);
  const std::string_view start_word = page_word(argc, argv, 3, first_start_word);
  const int uid = user_id(state.steady_files());
  const std::optional<std::string> path = result_path(group_request(name, start_word));
  if (!path) return;
  FileSource file(*path);
  if (!file.is_open()) return;

  const int start = start_number(start_word);
  int counter = place_in_page(start) - 1;
  const std::string name_attr = html_attr(name);
  out.format("<input type=\"hidden\" name=\"groupname\" id=\"groupname\" value=\"%s\">\n", name_attr.c_str());
  out.format(
      "<tr><td>&nbsp;</td><td>&nbsp;<form name=\"frm1\" method=\"post\">&nbsp;&nbsp;Group Name&nbsp;<input type=\"text\" id=\"grpnm\" class=inputbox> <input type=\"hidden\" name=\"userid\" id=\"user_id\" value=%d> <input type=\"hidden\" name=\"fileName\" id=\"fileName\" value=\"smsGroups.html?%d&0&1\"> <input type=\"hidden\" name=\"commandVal1\" id=\"commandVal1\" value=\"\">&nbsp;<input type=\"button\" value=\"Save\" class=\"button\" onclick=\"editgrpname();\">&nbsp;&nbsp;<input type=\"button\" value=\"Cancel\" onclick=\"javascript:window.location.href='smsGroups.html?%d&0&1'\" class=\"button\"></form></td>",
      uid, uid, uid);
  out.raw(
      "<td align=\"right\">&nbsp;</td><td><input type=\"button\" value=\"Add Members\" class=\"button\" onclick='add_members();'>&nbsp;</td></tr></table>");

  // Members beyond the page of ten only open a row; reading goes on to the
  // total.
  const EntryPage members = read_entry_page(file, BeyondPage::keeps_reading, AtTotal::ends_reading);
  for (const BookEntry& member : members.shown) {
    if (&member == &members.shown.front()) {
      out.format(
          "<p class=bdtext align=center><b>The Members of the Group are:</b></p><form name=frm2 method=post><input type=hidden name=commandVal id=commandVal value=\"\">\n<input type=hidden name=userid id=user_id value=%d>\n<input type=hidden name=fileName id=fileName value=\"smsGroups.html?%d&0&1\">\n",
          uid, uid);
      out.format(
          " <table cellspacing=0 cellpadding=0 border=0 width=100%% align=center id=tab1><tr><td><table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=table><tr bgcolor=#eff3f8><td class=tablehdng>Name</td><td class=tablehdng>Phone Number</td><td class=tablehdng>Delete</td></tr>");
    }
    row_colour(out, counter);
    out.format(
        "<td class=celltop> %s </td><td class=celltop> %s </td><td class=celltop><input type=checkbox name=list value=\"%s\" id=list%d></td>",
        html_text(member.name).c_str(), html_text(member.number).c_str(), html_attr(member.name).c_str(), counter);
    out.format("<input type=hidden name=\"usrnm%d\" id=\"usrnm%d\" value=\"%s\">", counter, counter,
               html_attr(member.name).c_str());
    out.format("<input type=hidden name=\"phno%d\" id=\"phno%d\" value=\"%s\">", counter, counter,
               html_attr(member.number).c_str());
    out.raw("</tr>\n");
    ++counter;
  }
  for (int beyond = 0; beyond < members.beyond; ++beyond) row_colour(out, counter);

  out.format("<input type=\"hidden\" name=\"groupname\" id=\"groupname\" value=\"%s\">\n", name_attr.c_str());
  if (members.read() == 0) {
    out.raw("<form name=frm2 method=post><p align=center class=bdtext><b>No Members in the group.</b></p>");
    return;
  }
  out.format("<input type=\"hidden\" name=\"no_elements\" id=\"no_elements\" value=\"%d\">", counter);
  out.raw("<script language=\"JavaScript\">\n");
  out.raw(
      "if((document.getElementById(\"no_elements\").value==0) || (document.getElementById(\"no_elements\").value==1)){"
      "\n");
  out.raw(
      "document.write(\"<tr><td colspan=10 align=right class=celldown>&nbsp;&nbsp;<input type=button value=Delete class=button onclick=delelem();>&nbsp;</td></tr>\");}"
      "\n");
  out.raw(
      "\nelse { document.write(\"<tr><td colspan=4 align=right class=celldown>Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delelem();'>&nbsp;</td></tr>\");}"
      "\n");
  out.raw("</script></table></form>");
  page_of_pages_pagination(
      out, ListPosition{page_count(members.total), name, group_members_page, start, members.total, uid});
}

}  // namespace pagewright
