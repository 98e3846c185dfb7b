#include "inbox_outbox.h"
#include "modem_tabs.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/pages/list_pages.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/inbox_outbox_data.h"
#include "pagewright/services/request_text.h"
#include "pagewright/services/run_files.h"
#include "pagewright/services/sms_statistics_data.h"
#include "pagewright/services/udp_exchange.h"
#include "pagewright/services/user_context.h"

#include "common-corvane/parsing/parsing.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace pagewright {
namespace {

// The user name line of the session user file as a key, for the key=value
// reader.
constexpr const char* user_name_key = "username";

// The inbox page, as its pagination bar links back to it.
constexpr std::string_view inbox_page = "smsInbox.html";

constexpr const char* date_format_file = "/var/config/date_format";
// Kept for whatever reads the year the inbox last showed.
constexpr const char* system_year_file = "/var/run/system_year";

constexpr int messages_per_page = 10;
constexpr const char* default_modem_argument = "1";
// The inbox reads the date-format line into 256 bytes, the outbox into 50.
constexpr std::size_t inbox_format_line_limit = 255;
constexpr std::size_t outbox_format_line_limit = 49;

// A missing word gives 1, the first page; a word without leading digits gives 0.
int start_argument(int argc, char** argv) { return argc > 2 ? leading_decimal(argv[2]) : 1; }

// n - 1, stopping at the smallest int instead of overflowing.
int one_before(int n) { return n == std::numeric_limits<int>::min() ? n : n - 1; }

int page_count(int count) { return count / messages_per_page + (count % messages_per_page != 0 ? 1 : 0); }

// The modem argument goes into the request and a script call of the page as
// it stands, so it must be a plain number (digits only).
bool is_modem_argument(std::string_view word) {
  // Without this check an empty word would pass the loop below and count as a number.
  if (word.empty()) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string first_line(const char* path, std::size_t limit) {
  // At most limit bytes are read, so a longer line is cut there. A text without a newline is
  // returned whole, because substr accepts npos as its length.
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
bool report_exchange(Output& out, SqlDisplayStatus status) {
  switch (status) {
    case SqlDisplayStatus::socket_error:
      out.format("Socket creation error\n");
      return false;
    case SqlDisplayStatus::bind_error:
      out.format("Socket bind error\n");
      return false;
    case SqlDisplayStatus::no_answer:
      return false;
    case SqlDisplayStatus::answered:
    case SqlDisplayStatus::refused_name:
      return true;
  }
  return false;
}

// A message text as the inbox shows it, escaped for its textarea. The
// Unicode forms are built in encoded (kept from row to row).
void print_inbox_text(Output& out, const InboxFields& m, std::string& encoded) {
  if (m.encoding != encoding_unicode_hex) {
    out.html_text(m.text);
    return;
  }
  character_reference_encode(m.text, encoded);
  out.raw(text_of(encoded));
}

void print_outbox_text(Output& out, const OutboxFields& m, std::string& encoded) {
  switch (m.encoding) {
    case encoding_unicode_hex:
      hex_list_encode(m.text, encoded);
      break;
    case encoding_unicode_decimal:
      decimal_list_encode(m.text, encoded);
      break;
    case encoding_unicode_arabic:
    case encoding_unicode_hindi:
    case encoding_unicode_any:
      character_reference_encode(m.text, encoded);
      break;
    default:
      out.html_text(m.text);
      return;
  }
  out.raw(text_of(encoded));
}

// A date's parts and separators escaped for a cell (nothing when none is
// shown): put together first where it fits, so that it is escaped at once.
void print_date(Output& out, const ShownDate& date) {
  if (!date.shown) return;
  const char separator[1] = {date.separator};
  char joined[64];
  const std::size_t length = shown_length(date);
  if (length > sizeof joined) {
    out.html_text(date.first);
    out.raw({separator, 1});
    out.html_text(date.second);
    out.raw({separator, 1});
    out.html_text(date.third);
    return;
  }
  write_shown_date(date, joined);
  out.html_text({joined, length});
}

// The message number as "%4d" prints it.
void print_id(Output& out, int id) {
  constexpr int id_width = 4;
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, id);
  const auto length = int(end - digits);
  if (length < id_width) out.raw(std::string_view("    ", std::size_t(id_width - length)));
  out.raw({digits, std::size_t(length)});
  (void)error;
}

void print_inbox_empty(Output& out) { out.format("<td><p class=bdtext align=center><b>Inbox is Empty.</b></p></td>"); }

}  // namespace

void gen_get_sms_inbox(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const int uid = user_id(state.steady_files());
  const int start = start_argument(argc, argv);
  const std::string_view modem_word = argc > 3 ? argv[3] : default_modem_argument;
  const int modem = leading_decimal(modem_word);
  const DateFormat format = inbox_date_format_of(first_line(date_format_file, inbox_format_line_limit));
  const std::string year = current_year();
  keep_system_year(year);

  out.format("<tr><td><table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder>");
  out.format("<tr><td bgcolor=#4f7db0 class=pghdng>&nbsp;&nbsp;SMS Services >> Inbox</td></tr>");
  modem_tabs(out, state, TabsCell::one_column, modem);
  out.format("</table></td></tr>");
  out.format("<tr><td>&nbsp;</td></tr>");

  if (!is_modem_argument(modem_word)) {
    print_inbox_empty(out);
    return;
  }
  const SqlDisplayResult sql = process_sql(inbox_sql_addresses, modem_word, start);
  if (!report_exchange(out, sql.status)) {
    out.format(
        "<td><p class=bdtext align=center><b>System is busy processing Inbox. Please retry after few "
        "secs...</b></p></td>");
    return;
  }
  ReplyFile reply;
  if (sql.answer.count == 0 || !open_reply_file(sql.answer.reply_path, reply)) {
    print_inbox_empty(out);
    return;
  }
  const std::string modem_text(modem_word);
  ReplyRecordReader records(reply);
  int printed = 0;
  std::string_view record;
  std::string encoded;
  // Every row has the colour of the row before the start.
  const std::string_view row_start = row_colour_text(one_before(start));
  while (records.next_whole(record)) {
    if (printed++ == 0) {
      out.format(
          "<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder><tr><td "
          "align=left class=bdtext>Clear Inbox</td><td align=right><input type=button value=\"Clear\" "
          "onClick=\"cleanInbox(%s)\" class=button></td></tr></table><br><br><table cellspacing=\"0\" "
          "cellpadding=\"0\" border=\"0\" width=\"100%%\" align=\"center\" id=\"tab1\"><tr><td>",
          modem_text.c_str());
      out.format(
          "<table cellspacing=0 cellpadding=3 border=1 width=98%% align=left class=table><tr "
          "bgcolor=#eff3f8><td class=tablehdng>From</td><td class=tablehdng>SMS</td><td "
          "class=tablehdng>Date</td><td class=tablehdng>Time</td></tr>");
    }
    const InboxFields m = inbox_fields_of(record);
    out.raw(row_start);
    out.raw("<td class=celltop valign=\"top\"><textarea readonly cols=\"40\" rows=\"2\" class=inputbox>");
    out.html_text(m.sender);
    out.raw(
        "</textarea></td><td valign=\"top\" class=celltop><textarea readonly cols=\"50\" rows=\"2\" "
        "class=inputbox_lan>");
    print_inbox_text(out, m, encoded);
    out.raw("</textarea></td><td class=celltop>");
    print_date(out, inbox_shown_date(m.date, format, year));
    out.raw("</td><td class=celltop>");
    out.html_text(m.time);
    out.raw("</td></tr>");
  }
  reply.close();
  remove_reply_file(sql.answer.reply_path);
  if (printed == 0) {
    out.format("<tr><td><p class=bdtext align=center><b>Inbox is Empty.</b></p></tr></td>");
    return;
  }
  out.format("<tr><td colspan=4 class=celldown>&nbsp;</td></tr></table>");
  page_of_pages_pagination_modem(out,
                                 {.page_count = page_count(sql.answer.count),
                                  .search = no_search_argument,
                                  .page_name = inbox_page,
                                  .start = start,
                                  .total = sql.answer.count,
                                  .user_id = uid},
                                 modem);
}

void gen_get_sms_outbox(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const int uid = user_id(state.steady_files());
  std::string user;
  if (const auto session = session_user_file_text(state.steady_files()))
    user = config_value_of(*session, user_name_key).value_or("");
  const bool administrator = role_of_user_name(user) == Role::administrator;
  const int start = start_argument(argc, argv);

  // The service counts from 0; a start of 0 stays 0.
  const SqlDisplayResult sql = process_sql(outbox_sql_addresses, user, start == 0 ? 0 : one_before(start));
  if (!report_exchange(out, sql.status)) return;
  const DateFormat format = outbox_date_format_of(first_line(date_format_file, outbox_format_line_limit));

  ReplyFile reply;
  if (sql.answer.count == 0 || !open_reply_file(sql.answer.reply_path, reply)) {
    out.format("<p class=bdtext align=center><b>Outbox is Empty.</b></p>");
    return;
  }
  ReplyRecordReader records(reply);
  bool first = true;
  std::string_view record;
  std::string encoded;
  const std::string_view row_start = row_colour_text(-1);
  while (records.next_whole(record)) {
    if (first) {
      first = false;
      out.format(
          "<table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder><tr><td "
          "align=left class=bdtext>Clear Outbox</td><td align=right><input type=button value=Clear "
          "onClick=\"cleanOutbox('%s')\" class=button></td></tr></table><br><br><table cellspacing=\"0\" "
          "cellpadding=\"0\" border=\"0\" width=\"100%%\" align=\"left\" id=\"tab1\"><tr><td>",
          js_string(user).c_str());
      if (administrator)
        out.format(
            "<table cellspacing=0 cellpadding=3 border=1 width=98%% align=left class=table><tr "
            "bgcolor=#eff3f8><td class=tablehdng>Msg ID</td><td class=tablehdng>Handled By</td><td "
            "class=tablehdng>User</td><td class=tablehdng>To</td><td class=tablehdng>SMS</td><td "
            "class=tablehdng>Date</td><td class=tablehdng>Time</td>");
      else
        out.format(
            "<table cellspacing=0 cellpadding=3 border=1 width=98%% align=left class=table><tr "
            "bgcolor=#eff3f8><td class=tablehdng>Msg ID</td><td class=tablehdng>Handled By</td><td "
            "class=tablehdng>To</td><td class=tablehdng>SMS</td><td class=tablehdng>Date</td><td "
            "class=tablehdng>Time</td>");
    }
    const OutboxFields m = outbox_fields_of(record);
    out.raw(row_start);
    out.raw("<td class=celltop>");
    print_id(out, m.id);
    out.raw("</td><td class=celltop>");
    out.html_text(m.handled_by);
    if (administrator) {
      out.raw("</td><td class=celltop>");
      out.html_text(m.user);
    }
    out.raw("</td><td class=celltop valign=\"top\"><textarea readonly cols=\"40\" rows=\"2\" class=inputbox>");
    out.html_text(m.to);
    out.raw(
        "</textarea></td><td valign=\"top\" class=celltop><textarea readonly cols=\"50\" rows=\"2\" "
        "class=inputbox_lan>");
    print_outbox_text(out, m, encoded);
    out.raw("</textarea></td><td class=celltop>");
    print_date(out, outbox_shown_date(m.date, format));
    out.raw("</td><td class=celltop>");
    out.html_text(m.time);
    out.raw("</td></tr>");
  }
  reply.close();
  remove_reply_file(sql.answer.reply_path);
  if (administrator)
    out.format("<tr><td colspan=7 class=celldown>&nbsp;</td></tr></table>");
  else
    out.format("<tr><td colspan=6 class=celldown>&nbsp;</td></tr></table>");
  page_of_pages_pagination(out, {.page_count = page_count(sql.answer.count),
                                 .search = no_search_argument,
                                 .page_name = outbox_page,
                                 .start = start,
                                 .total = sql.answer.count,
                                 .user_id = uid});
}

}  // namespace pagewright
