#include "inbox_outbox.h"
#include "modem_tabs.h"

#include "pagewright/constants.h"
#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/inbox_outbox.h"
#include "pagewright/services/request_text.h"
#include "pagewright/services/sms_statistics.h"
#include "pagewright/services/user_context.h"

#include "common-corvane/parsing/parsing.h"

#include <cstdio>
#include <limits>
#include <string>

namespace pagewright {
namespace {

constexpr int messages_per_page = 10;
constexpr const char* default_modem_argument = "1";
// The inbox reads the date-format line into 256 bytes, the outbox into 50.
constexpr std::size_t inbox_format_line_limit = 255;
constexpr std::size_t outbox_format_line_limit = 49;

int start_argument(int argc, char** argv) { return argc > 2 ? leading_decimal(argv[2]) : 1; }

// n - 1, stopping at the smallest int instead of overflowing.
int one_before(int n) { return n == std::numeric_limits<int>::min() ? n : n - 1; }

int page_count(int count) {
  return count / messages_per_page + (count % messages_per_page != 0 ? 1 : 0);
}

// The modem argument goes into the request and a script call of the page as
// it stands, so it must be a plain number (digits only).
bool is_modem_argument(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string first_line(const char* path, std::size_t limit) {
  const auto bytes = read_file_bytes(path, limit);
  if (!bytes) return {};
  const std::string_view text(*bytes);
  return std::string(text.substr(0, text.find('\n')));
}

void keep_system_year(const std::string& year) {
  std::FILE* f = std::fopen(system_year_file, "w");
  if (f == nullptr) return;
  std::fprintf(f, "%s\n", year.c_str());
  std::fclose(f);
}

// Prints the socket messages of the exchange; true when it was answered.
bool report_exchange(SqlDisplayStatus status) {
  switch (status) {
    case SqlDisplayStatus::socket_error: out("Socket creation error\n"); return false;
    case SqlDisplayStatus::bind_error: out("Socket bind error\n"); return false;
    case SqlDisplayStatus::no_answer: return false;
    case SqlDisplayStatus::answered:
    case SqlDisplayStatus::refused_name: return true;
  }
  return false;
}

// A message text as the inbox shows it, escaped for its textarea.
void inbox_text(const InboxMessage& m, std::string& shown) {
  if (m.encoding != encoding_unicode_hex) html_text_into(shown, m.text);
  else character_reference_encode(m.text, shown);
}

void outbox_text(const OutboxMessage& m, std::string& shown) {
  switch (m.encoding) {
    case encoding_unicode_hex: hex_list_encode(m.text, shown); return;
    case encoding_unicode_decimal: decimal_list_encode(m.text, shown); return;
    case encoding_unicode_arabic:
    case encoding_unicode_hindi:
    case encoding_unicode_any: character_reference_encode(m.text, shown); return;
    default: html_text_into(shown, m.text);
  }
}

// The shown fields of one row. Kept from row to row, so that a page of
// any length builds no new strings once the longest row has been seen.
struct ShownRow {
  std::string record, sender, text, date, time, to, user, handled_by;
};

void print_inbox_empty() { out("<td><p class=bdtext align=center><b>Inbox is Empty.</b></p></td>"); }

}  // namespace

void gen_get_sms_inbox(int argc, char** argv) {
  const int uid = user_id();
  const int start = start_argument(argc, argv);
  const std::string_view modem_word = argc > 3 ? argv[3] : default_modem_argument;
  const int modem = leading_decimal(modem_word);
  const DateFormat format = inbox_date_format_of(first_line(date_format_file, inbox_format_line_limit));
  const std::string year = current_year();
  keep_system_year(year);

  out("<tr><td><table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder>");
  out("<tr><td bgcolor=#4f7db0 class=pghdng>&nbsp;&nbsp;SMS Services >> Inbox</td></tr>");
  modem_tabs(TabsCell::one_column, modem);
  out("</table></td></tr>");
  out("<tr><td>&nbsp;</td></tr>");

  if (!is_modem_argument(modem_word)) {
    print_inbox_empty();
    return;
  }
  const SqlDisplayResult sql = process_sql(inbox_sql_addresses, modem_word, start);
  if (!report_exchange(sql.status)) {
    out("<td><p class=bdtext align=center><b>System is busy processing Inbox. Please retry after few "
        "secs...</b></p></td>");
    return;
  }
  ReplyFile reply;
  if (sql.answer.count == 0 || !open_reply_file(sql.answer.reply_path, reply)) {
    print_inbox_empty();
    return;
  }
  const std::string modem_text(modem_word);
  ReplyRecordReader records(reply);
  int printed = 0;
  ShownRow row;
  InboxMessage m;
  while (records.next(row.record)) {
    if (printed++ == 0) {
      out("<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder><tr><td "
          "align=left class=bdtext>Clear Inbox</td><td align=right><input type=button value=\"Clear\" "
          "onClick=\"cleanInbox(%s)\" class=button></td></tr></table><br><br><table cellspacing=\"0\" "
          "cellpadding=\"0\" border=\"0\" width=\"100%%\" align=\"center\" id=\"tab1\"><tr><td>",
          modem_text.c_str());
      out("<table cellspacing=0 cellpadding=3 border=1 width=98%% align=left class=table><tr "
          "bgcolor=#eff3f8><td class=tablehdng>From</td><td class=tablehdng>SMS</td><td "
          "class=tablehdng>Date</td><td class=tablehdng>Time</td></tr>");
    }
    read_inbox_message(row.record, m);
    html_text_into(row.sender, m.sender);
    inbox_text(m, row.text);
    html_text_into(row.date, inbox_date(m.date, format, year));
    html_text_into(row.time, m.time);
    row_colour(one_before(start));
    out("<td class=celltop valign=\"top\"><textarea readonly cols=\"40\" rows=\"2\" "
        "class=inputbox>%s</textarea></td><td valign=\"top\" class=celltop><textarea readonly cols=\"50\" "
        "rows=\"2\" class=inputbox_lan>%s</textarea></td><td class=celltop>%s</td><td "
        "class=celltop>%s</td></tr>",
        row.sender.c_str(), row.text.c_str(), row.date.c_str(), row.time.c_str());
  }
  reply.close();
  remove_reply_file(sql.answer.reply_path);
  if (printed == 0) {
    out("<tr><td><p class=bdtext align=center><b>Inbox is Empty.</b></p></tr></td>");
    return;
  }
  out("<tr><td colspan=4 class=celldown>&nbsp;</td></tr></table>");
  page_of_pages_pagination_modem({.page_count = page_count(sql.answer.count),
                                  .search = no_search_argument,
                                  .page_name = inbox_page,
                                  .start = start,
                                  .total = sql.answer.count,
                                  .user_id = uid},
                                 modem);
}

void gen_get_sms_outbox(int argc, char** argv) {
  const int uid = user_id();
  std::string user;
  read_config(session_user_file, user_name_key, user);
  const bool administrator = role_of_user_name(user) == Role::administrator;
  const int start = start_argument(argc, argv);

  // The service counts from 0; a start of 0 stays 0.
  const SqlDisplayResult sql = process_sql(outbox_sql_addresses, user, start == 0 ? 0 : one_before(start));
  if (!report_exchange(sql.status)) return;
  const DateFormat format = outbox_date_format_of(first_line(date_format_file, outbox_format_line_limit));

  ReplyFile reply;
  if (sql.answer.count == 0 || !open_reply_file(sql.answer.reply_path, reply)) {
    out("<p class=bdtext align=center><b>Outbox is Empty.</b></p>");
    return;
  }
  ReplyRecordReader records(reply);
  bool first = true;
  ShownRow row;
  OutboxMessage m;
  while (records.next(row.record)) {
    if (first) {
      first = false;
      out("<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder><tr><td "
          "align=left class=bdtext>Clear Outbox</td><td align=right><input type=button value=Clear "
          "onClick=\"cleanOutbox('%s')\" class=button></td></tr></table><br><br><table cellspacing=\"0\" "
          "cellpadding=\"0\" border=\"0\" width=\"100%%\" align=\"left\" id=\"tab1\"><tr><td>",
          js_string(user).c_str());
      if (administrator)
        out("<table cellspacing=0 cellpadding=3 border=1 width=98%% align=left class=table><tr "
            "bgcolor=#eff3f8><td class=tablehdng>Msg ID</td><td class=tablehdng>Handled By</td><td "
            "class=tablehdng>User</td><td class=tablehdng>To</td><td class=tablehdng>SMS</td><td "
            "class=tablehdng>Date</td><td class=tablehdng>Time</td>");
      else
        out("<table cellspacing=0 cellpadding=3 border=1 width=98%% align=left class=table><tr "
            "bgcolor=#eff3f8><td class=tablehdng>Msg ID</td><td class=tablehdng>Handled By</td><td "
            "class=tablehdng>To</td><td class=tablehdng>SMS</td><td class=tablehdng>Date</td><td "
            "class=tablehdng>Time</td>");
    }
    read_outbox_message(row.record, m);
    row_colour(-1);
    html_text_into(row.handled_by, m.handled_by);
    html_text_into(row.user, m.user);
    html_text_into(row.to, m.to);
    outbox_text(m, row.text);
    html_text_into(row.date, outbox_date(m.date, format));
    html_text_into(row.time, m.time);
    if (administrator)
      out("<td class=celltop>%4d</td><td class=celltop>%s</td><td class=celltop>%s</td><td class=celltop "
          "valign=\"top\"><textarea readonly cols=\"40\" rows=\"2\" class=inputbox>%s</textarea></td><td "
          "valign=\"top\" class=celltop><textarea readonly cols=\"50\" rows=\"2\" "
          "class=inputbox_lan>%s</textarea></td><td class=celltop>%s</td><td class=celltop>%s</td></tr>",
          m.id, row.handled_by.c_str(), row.user.c_str(), row.to.c_str(), row.text.c_str(), row.date.c_str(),
          row.time.c_str());
    else
      out("<td class=celltop>%4d</td><td class=celltop>%s</td><td class=celltop valign=\"top\"><textarea "
          "readonly cols=\"40\" rows=\"2\" class=inputbox>%s</textarea></td><td valign=\"top\" "
          "class=celltop><textarea readonly cols=\"50\" rows=\"2\" class=inputbox_lan>%s</textarea></td><td "
          "class=celltop>%s</td><td class=celltop>%s</td></tr>",
          m.id, row.handled_by.c_str(), row.to.c_str(), row.text.c_str(), row.date.c_str(), row.time.c_str());
  }
  reply.close();
  remove_reply_file(sql.answer.reply_path);
  if (administrator)
    out("<tr><td colspan=7 class=celldown>&nbsp;</td></tr></table>");
  else
    out("<tr><td colspan=6 class=celldown>&nbsp;</td></tr></table>");
  page_of_pages_pagination({.page_count = page_count(sql.answer.count),
                            .search = no_search_argument,
                            .page_name = outbox_page,
                            .start = start,
                            .total = sql.answer.count,
                            .user_id = uid});
}

}  // namespace pagewright
