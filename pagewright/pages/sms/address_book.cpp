#include "address_book.h"

#include "address_book_listing.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/pages/list_pages.h"
#include "pagewright/services/pending_jobs.h"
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

// The pick lists, as their pagination bars link back to them.
constexpr std::string_view pick_list_page = "viewPhoneBook.html";
constexpr std::string_view pick_list_add_page = "viewPhone.html";
constexpr std::string_view pick_list_authusr_page = "viewPhAuthusrs.html";

constexpr std::string_view pick_list_add_keyword = "phone_book_display_add";
constexpr std::string_view pick_list_authusr_keyword = "phone_book_display_authusr";

// The listing request: the short form without a search, else with the
// search text.
std::string listing_request(std::string_view search, std::string_view start) {
  // Each part after the fixed beginning ends with a separator. A search for "Ann" from 21 appends
  // Ann, a separator, 21 and a separator; without a search only 21 and its separator follow. The
  // search part is left out altogether rather than sent empty, so the number of fields tells the
  // two forms apart.
  std::string request(phone_book_request);
  if (search != no_search_word) {
    request += search;
    request += corvane::field_separator;
  }
  request += start;
  request += corvane::field_separator;
  return request;
}

// The two hidden fields that carry an entry's name and number to the page
// scripts.
void entry_hidden_fields(Output& out, int number, const BookEntry& entry) {
  out.format("<input type=hidden name=\"usrnm%d\" id=\"usrnm%d\" value=\"%s\">", number, number,
             html_attr(entry.name).c_str());
  out.format("<input type=hidden name=\"phno%d\" id=\"phno%d\" value=\"%s\">", number, number,
             html_attr(entry.number).c_str());
}

void phone_book_controls(Output& out, int total, int uid) {
  if (total < address_book_limit) {
    out.raw(
        "if((document.getElementById(\"no_elements\").value==0) || (document.getElementById(\"no_elements\").value==1))"
        "\n");
    out.format(
        " { \n document.write(\"<tr><td colspan=5 align=left class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input type=button value=Add onClick=javascript:window.location.href='smsAddno.html?%d' class=button>&nbsp;&nbsp;</td>&nbsp;&nbsp;<td align=right>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delelem();'>&nbsp;</td></tr></table></td></tr>\");\n } ",
        uid);
    out.format(
        "\n  else  {  document.write(\"<tr><td colspan=5 align=left class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input type=button value=Add onClick=javascript:window.location.href='smsAddno.html?%d' class=button>&nbsp;</td><td align=right>&nbsp;&nbsp;Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delelem();'>&nbsp;</td></tr></table></td></tr>\");",
        uid);
  } else {
    out.raw(
        "if((document.getElementById(\"no_elements\").value==2) || (document.getElementById(\"no_elements\").value==1))"
        "\n");
    out.format(
        " { \n document.write(\"<tr><td colspan=5 align=left class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input type=button value=Add onClick=\\\"javascript:alert('Maximum of 20,000 entries in Address Book has reached.');\\\" class=button>&nbsp;&nbsp;</td>&nbsp;&nbsp;<td align=right>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delelem();'>&nbsp;</td></tr></table></td></tr>\");\n } ");
    out.format(
        "\n  else  {  document.write(\"<tr><td colspan=5 align=left class=celldown><table cellspacing=0 cellpadding=0 border=0 width=100%% align=left class=bdtext><tr><td><input type=button value=Add onClick=\\\"javascript:alert('Maximum of 20,000 entries in Address Book has reached.');\\\" class=button>&nbsp;</td><td align=right>&nbsp;&nbsp;Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value=Delete class=button onclick='delelem();'>&nbsp;</td></tr></table></td></tr>\");");
  }
  out.raw("} </script> </table></form></td></tr>");
}

// The page-script function changesort() behind the sort selector.
void sort_script(Output& out, int total, bool sorting_allowed) {
  if (total < address_book_limit) {
    if (sorting_allowed)
      out.format(
          "<script language=Javascript> function changesort(){ var temid = document.getElementById(\"user_id\").value;var frm = document.frm2;if(%d < 1000) { document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value;submitTheForm(frm);}else if(%d < 10000) { if(confirm(\"Sorting will take few seconds\")){ document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value;submitTheForm(frm);}else{document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&5\"; submitTheForm(frm);}} else { if(confirm(\"Sorting will take few minutes\")){document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value; submitTheForm(frm);}else{document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&5\"; submitTheForm(frm);}}}</script>",
          total, total);
    else
      out.raw(
          "<script language=Javascript> function changesort(){ var temid = document.getElementById(\"user_id\").value; var frm = document.frm2;document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&5\";alert(\"Sorting can't be done now as there are send SMS pending jobs. Sorting can be performed after jobs are done\"); submitTheForm(frm);}</script>");
  } else {
    if (sorting_allowed)
      out.format(
          "<script language=Javascript> function changesort(){ var temid = document.getElementById(\"user_id\").value; var frm = document.frm2;if(%d < 1000){ document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value;submitTheForm(frm);}else if(%d < 10000){ if(confirm(\"Sorting will take few seconds\")){ document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value;submitTheForm(frm);}else{document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&5\"; submitTheForm(frm);}} else { if(confirm(\"Sorting will take few minutes\")){document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&\"+document.getElementById(\"sortopt\").value; submitTheForm(frm);}else{document.getElementById(\"fileName\").value=\"smsPhone.html?\"+\"[null]\"+\"&1\"+\"&5\"; submitTheForm(frm);}} }</script>",
          total, total);
    else
      out.raw(
          "<script language=Javascript> function changesort(){ var temid = document.getElementById(\"user_id\").value; var frm = document.frm2;alert(\"Sorting can't be done now as there are send SMS pending jobs. Sorting can be performed after jobs are done\"); submitTheForm(frm);}</script>");
  }
}

void search_and_sort_row(Output& out, SortOrder order) {
  if (order == SortOrder::by_number) {
    out.format(
        "\n<tr><td><table cellspacing=3 cellpadding=0 border=0 width=70%% align=left class=bdtext><tr><td align=left>Starting with Number:&nbsp;&nbsp;<input type=text size=10 name=searchtxt id=searchtxt> &nbsp;<input type=button value=Search class=button onclick='searchval();'><td>&nbsp;</td><td align=left>Sort by:&nbsp;&nbsp;<select name=sortopt id=sortopt class=selectinput onchange=changesort()>");
    out.raw("<option value=0>Name</option><option value=1 selected>Number</option>");
  } else {
    out.format(
        "\n<tr><td><table cellspacing=3 cellpadding=0 border=0 width=70%% align=left class=bdtext><tr><td align=left>Starting with Name:&nbsp;&nbsp;<input type=text size=10 name=searchtxt id=searchtxt> &nbsp;<input type=button value=Search class=button onclick='searchval();'><td>&nbsp;</td><td align=left>Sort by:&nbsp;&nbsp;<select name=sortopt id=sortopt class=selectinput onchange=changesort()>");
    out.raw("<option value=0 selected>Name</option><option value=1>Number</option>");
  }
  out.raw("</select></td></tr></table></td></tr>");
}

void pick_list_search_row(Output& out, SortOrder order) {
  if (order == SortOrder::by_number)
    out.format(
        "\n<tr><td><table cellspacing=3 cellpadding=0 border=0 width=90%% align=left class=bdtext><tr><td align=left>Starting with Number:&nbsp;&nbsp;<input type=text size=10 name=searchtxt id=searchtxt>&nbsp;<input type=button value=Search class=button onclick='searchval();'></td><td>&nbsp;</td><td align=right><input type=button class=button value=Close onclick='self.close();'></td></tr></table></td></tr>");
  else
    out.format(
        "\n<tr><td><table cellspacing=3 cellpadding=0 border=0 width=90%% align=left class=bdtext><tr><td align=left>Starting with Name:&nbsp;&nbsp;<input type=text size=10 name=searchtxt id=searchtxt>&nbsp;<input type=button value=Search class=button onclick='searchval();'></td><td>&nbsp;</td><td align=right><input type=button class=button value=Close onclick='self.close();'></td></tr></table></td></tr>");
}

// Looks for the longer keywords inside the word, so text around them does no harm. Neither
// contains the other, so the order of the two tests doesn't matter. The plain "phone_book_display"
// contains neither and gets the default page.
std::string_view pick_list_page_name(std::string_view keyword) {
  if (keyword.find(pick_list_add_keyword) != std::string_view::npos) return pick_list_add_page;
  if (keyword.find(pick_list_authusr_keyword) != std::string_view::npos) return pick_list_authusr_page;
  return pick_list_page;
}

// The entry a single-entry page is asked for, from the last listing.
std::optional<BookEntry> asked_entry(int argc, char** argv) {
  // Gives no entry when the argument is missing or the file can't be opened, and the callers then
  // print nothing. The position counts within the file as it is now, so it belongs to the listing
  // that was made last.
  if (argc < 3 || argv[2] == nullptr) return std::nullopt;
  FileSource file(response_file);
  if (!file.is_open()) return std::nullopt;
  return entry_at(file, response_position(argv[2]));
}

}  // namespace

void gen_phone_book(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const std::string_view search = page_word(argc, argv, 2, no_search_word);
  const std::string_view start_word = page_word(argc, argv, 3, first_start_word);
  const std::string_view sort_choice = page_word(argc, argv, 4, keep_order_word);
  const bool sorting_allowed = pending_jobs_check() == 1;
  const int uid = user_id(state.steady_files());

  const int choice = leading_decimal(sort_choice);
  if (choice == int(SortChoice::by_name) || choice == int(SortChoice::by_number)) {
    // Its answer does not change the page.
    sms_server_request(std::string(sort_request) + std::string(sort_choice) + corvane::field_separator);
  }
  const std::optional<std::string> reply = sms_server_request(listing_request(search, start_word));
  if (is_error_reply(reply)) {
    out.format(
        "<p class=bdtext align=center><b>Search is Unsuccessful.</b><br><input type=button class=button value=Back onclick=\"javascript:window.location.href='%s?%d&[null]&1&5'\"></p>",
        std::string(phone_book_page).c_str(), uid);
    return;
  }
  FileSource file(*reply);
  if (!file.is_open()) return;
  const EntryPage listing = read_entry_page(file, BeyondPage::ends_reading, AtTotal::ends_reading);

  const int start = start_number(start_word);
  int number = start;
  for (const BookEntry& entry : listing.shown) {
    if (&entry == &listing.shown.front())
      out.format(
          "<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=table><tr bgcolor=\"#eff3f8\"><td class=tablehdng>Name</td><td class=tablehdng>Phone Number</td><td class=tablehdng>Description</td><td class=tablehdng>Edit</td><td wrap class=tablehdng >Delete</td></tr>");
    row_colour(out, number - 1);
    out.format(
        "<td class=celltop> %s </td><td class=celltop> %s </td><td class=celltop><a href=\"#\" onclick=\"viewdesc('%d');\"><u>View</u></a></td><td class=celltop><input type=radio id=rd%d onclick=\"replace_space('smsEditno.html?%d','&%d');\"></td></td><td class=celltop><input type=checkbox name=list value=\"%s\" id=list%d></td>",
        html_text(entry.name).c_str(), html_text(entry.number).c_str(), number, number, uid, number,
        html_attr(entry.name).c_str(), number);
    entry_hidden_fields(out, number, entry);
    out.raw("</tr>\n");
    ++number;
  }
  if (listing.beyond > 0) row_colour(out, number - 1);
  if (listing.read() == 0) {
    out.format(
        "<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left id=tab1 class=tableborder><tr><td align=left class=bdtext>Address Book</td><td align=right><input type=button value=Add onClick=javascript:window.location.href='smsAddno.html?%d' class=button>&nbsp;</td></tr></table>",
        uid);
    return;
  }

  out.format("<input type=\"hidden\" name=\"no_elements\" id=\"no_elements\" value=\"%d\">", number);
  out.format("<input type=\"hidden\" name=\"start_cnt\" id=\"start_cnt\" value=\"%s\">", html_attr(start_word).c_str());
  out.raw(
      "</td></tr> <script language=\"JavaScript\">"
      "\n");
  phone_book_controls(out, listing.total, uid);
  sort_script(out, listing.total, sorting_allowed);
  search_and_sort_row(out, read_sort_order());
  page_of_pages_pagination(out,
                           ListPosition{page_count(listing.total), search, phone_book_page, start, listing.total, uid});
}

void gen_phone_book_display(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const std::string_view keyword = page_word(argc, argv, 1);
  const std::string_view search = page_word(argc, argv, 2, no_search_word);
  const std::string_view start_word = page_word(argc, argv, 3, first_start_word);
  // The pages' own requests carry no group name: an empty value then.
  const std::string_view group_name = page_word(argc, argv, 4);
  const int uid = user_id(state.steady_files());
  const std::string_view page_name = pick_list_page_name(keyword);

  const std::optional<std::string> reply = sms_server_request(listing_request(search, start_word));
  if (is_error_reply(reply)) {
    out.format(
        "<p class=bdtext align=center><b>Search is Unsuccessful.</b><br><input type=button class=button value=Back onclick=\"javascript:window.location.href='%s?%d&[null]&1'\"></p>",
        std::string(page_name).c_str(), uid);
    return;
  }
  FileSource file(*reply);
  if (!file.is_open()) return;
  out.format("<input type=\"hidden\" name=\"strtcount\" id=\"strtcount\" value=\"%s\">\n",
             html_attr(start_word).c_str());
  out.format("<input type=\"hidden\" name=\"groupname\" id=\"groupname\" value=\"%s\">\n",
             html_attr(group_name).c_str());
  const EntryPage listing = read_entry_page(file, BeyondPage::ends_reading, AtTotal::ends_reading);

  const int start = start_number(start_word);
  int number = start;
  for (const BookEntry& entry : listing.shown) {
    if (&entry == &listing.shown.front())
      out.format(
          " <table cellspacing=0 cellpadding=3 border=0 width=100%% align=center id=tab1 class=table><tr><td class=tablehdng>Name</td><td class=tablehdng>Phone Number</td><td class=tablehdng>Select</td></tr>");
    row_colour(out, number - 1);
    out.format(
        "<td class=celltop> %s </td><td class=celltop> %s </td><td class=celltop><input type=checkbox name=list value=\"%s\" id=list%d></td>",
        html_text(entry.name).c_str(), html_text(entry.number).c_str(), html_attr(entry.name).c_str(), number);
    entry_hidden_fields(out, number, entry);
    out.raw("</tr>\n");
    ++number;
  }
  if (listing.beyond > 0) row_colour(out, number - 1);
  if (listing.read() == 0) {
    out.raw(
        "<p class=bdtext align=center><b>Address Book is Empty.</b><br><input type=button class=button value=Close onclick='self.close();'></p>");
    return;
  }

  out.format("<input type=\"hidden\" name=\"no_elements\" id=\"no_elements\" value=\"%d\">", number);
  out.raw("<script language=\"JavaScript\">\n");
  out.raw(
      "\t if((document.getElementById(\"no_elements\").value==2) || (document.getElementById(\"no_elements\").value==1))"
      "\n");
  out.raw(
      "{\t document.write(\"<tr><td colspan=4 align=right class=celldown>&nbsp;&nbsp;<input type=button value=Add class=button onclick='post_value();'>&nbsp;</td></tr>\");"
      "\n");
  out.raw("}\n\t else \n\t{");
  out.raw(
      "\n document.write(\"<tr><td colspan=4 align=right class=celldown>Select All <input type=checkbox id=selall onClick='this.value=check(this.form.list)'>&nbsp;&nbsp;<input type=button value='Add' class=button onclick='post_value();'>&nbsp;</td></tr>\");"
      "\n");
  out.raw("\n} </script> </table></form><br>");
  pick_list_search_row(out, read_sort_order());
  page_of_pages_pagination(out, ListPosition{page_count(listing.total), search, page_name, start, listing.total, uid});
}

void gen_phone_book_name(Output& out, const PageContext&, PageState&, int argc, char** argv) {
  const std::optional<BookEntry> entry = asked_entry(argc, argv);
  if (!entry) return;
  out.format("<tr><td class=celltop><b>Name</b></td><td class=celltop>%s</td></tr>", html_text(entry->name).c_str());
  out.format("<tr><td class=celltop><b>Phone Number</b></td><td class=celltop>%s</td></tr>",
             html_text(entry->number).c_str());
  out.format(
      "<tr><td class=celldown valign=top><b>Description</b></td><td class=celldown><textarea id=newdescrp cols=40 rows=3 readonly>%s</textarea></td></tr>",
      html_text(entry->description).c_str());
}

void gen_phone_book_edit(Output& out, const PageContext&, PageState&, int argc, char** argv) {
  const std::optional<BookEntry> entry = asked_entry(argc, argv);
  if (!entry) return;
  out.format(
      "<tr><td class=celltop><b>Name</b></td><td class=celltop><input type=text name=newname id=newname class=inputbox maxLength=50 value=\"%s\"> <font color=red size=2>*</font></td></tr>",
      html_attr(entry->name).c_str());
  out.format(
      "<tr><td class=celltop><b>Phone Number</b></td><td class=celltop><input type=text name=newphno id=newphno class=inputbox maxLength=50 value=\"%s\"> <font color=red size=2>*</font></td></tr>",
      html_attr(entry->number).c_str());
  out.format(
      "<tr><td class=celltop valign=top><b>Description</b></td><td class=celltop><textarea id=newdescrp cols=40 rows=3 class=inputbox onKeyDown='textCounter(this.form.newdescrp,maxdesc);' onKeyUp='textCounter(this.form.newdescrp,maxdesc);'>%s</textarea></td></tr>",
      html_text(entry->description).c_str());
}

void gen_phone_book_list(Output& out, const PageContext&, PageState&, int argc, char** argv) {
  const std::string_view start_word = page_word(argc, argv, 3, first_start_word);
  const std::optional<std::string> reply = sms_server_request(listing_request(no_search_word, start_word));
  if (is_error_reply(reply)) return;
  FileSource file(*reply);
  if (!file.is_open()) return;

  const int start = start_number(start_word);
  const int end = start + list_page_size;
  out.format("Index %d, no_of_line %d\n", start, end);
  const EntryPage listing = read_entry_page(file, BeyondPage::ends_reading, AtTotal::is_skipped);
  int number = start;
  for (const BookEntry& entry : listing.shown) {
    row_colour(out, number - 1);
    out.format("no of lines %d\n", end);
    out.format(
        "<td class=celltop> %d </td><td class=celltop> %s </td><td class=celltop> %s </td><td><input type=checkbox name=list value=%s id=list%d></td>",
        number, html_text(entry.name).c_str(), html_text(entry.number).c_str(), unquoted_attr_value(entry.name).c_str(),
        number);
    out.raw("</tr>\n");
    ++number;
  }
  if (listing.beyond > 0) {
    row_colour(out, number - 1);
    out.format("no of lines %d\n", end);
  }
}

}  // namespace pagewright
