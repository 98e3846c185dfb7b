#include "fragments.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/list_pages.h"

#include <array>

namespace pagewright {
namespace {

// Positions are computed wide: start indexes and totals come from request
// words and files, and must not overflow on the way to a link.
using Wide = long long;

// A block has as many pages as a page has entries, so it spans 25 entries for the five-step bar
// and 100 for the ten-step bar.
constexpr int stepped_pages_per_block(int page_size) { return page_size; }

constexpr int page_of_pages_size = 10;
// Ten pages of ten entries; the page loop below counts to page_of_pages_size for both meanings of
// ten, so the two constants must change together.
constexpr int page_of_pages_block = 100;

// Selects the query layout of the links: address_book adds the search word and a closing 5, sent
// leaves the search word out, edit_group sends its page numbers through a script call, and other
// adds just the search word.
enum class PageNameForm { address_book, sent, edit_group, other };

PageNameForm form_of(std::string_view page_name) {
  if (page_name == phone_book_page) return PageNameForm::address_book;
  if (page_name == outbox_page) return PageNameForm::sent;
  if (page_name == group_members_page) return PageNameForm::edit_group;
  return PageNameForm::other;
}

struct Block {
  Wide number;  // b
  Wide first;   // F: start of the block's first page
  Wide last;    // E: the block's last entry
};

// Expects the start of a page. With 25 entries per block, start 31 gives number 1, first 26 and
// last 50. Page starts are one above a multiple of the page size, so dividing without subtracting
// 1 still lands in the right block.
Block block_of(Wide start, Wide entries_per_block) {
  const Wide b = start / entries_per_block;
  return {b, entries_per_block * b + 1, entries_per_block * b + entries_per_block};
}

void bold_page(Output& out, Wide n) { out.format("<b><font color=\"#003466\">%lld</font></b>&nbsp;&nbsp;", n); }

// The step bars share their frame; only the page link differs.
enum class StepForm { five, ten };

void step_pagination(Output& out, const ListPosition& at, StepForm form) {
  if (at.page_count <= 1) return;
  const int size = form == StepForm::five ? 5 : 10;
  const int pages = stepped_pages_per_block(size);
  const Wide entries_per_block = Wide(size) * pages;
  const std::string name = html_attr(at.page_name);
  const char* n = name.c_str();
  const int u = at.user_id;
  out.format(
      "\n<tr><td align=center><table cellspacing=3 cellpadding=0 border=0 width=50%% align=center "
      "class=bdtext><tr><td align=right><b>Pages:</b>&nbsp;</td><td align=left>&nbsp;");
  const Block block = block_of(at.start, entries_per_block);
  if (block.number > 0)
    out.format("&nbsp;&nbsp;<a href=\"%s?%d&%lld\"><<</a>&nbsp;&nbsp;", n, u,
               entries_per_block * block.number - entries_per_block + 1);
  int printed = 0;
  for (int k = 0; k < pages; ++k, ++printed) {
    const Wide t = block.first + Wide(size) * k;
    const Wide number = (t - 1) / size + 1;
    if (number > at.page_count) break;
    if (t == at.start) {
      bold_page(out, number);
    } else if (form == StepForm::five) {
      out.format("<a href=\"%s?%d&%lld\"><b><u><font color=\"#336799\">%lld</font></u></b></a>&nbsp;&nbsp;", n, u, t,
                 number);
    } else {
      out.format("<a href=\"%s?%d&%lld\"><font color=\"#336799\"><b><u>%lld</u></b></font></a>&nbsp;&nbsp;", n, u, t,
                 number);
    }
  }
  if (printed == pages && at.total > block.last)
    out.format("&nbsp;&nbsp;<a href=\"%s?%d&%lld\">>></a>&nbsp;&nbsp;", n, u, block.last + 1);
  out.raw("</td></tr></table></td></tr>");
}

// The page-of-pages bar in its search-word form or its modem form.
struct PageOfPagesForm {
  // modem_number is used only when modem is true; the default value selects the search-word form.
  bool modem = false;
  int modem_number = 0;
};

// Where the bar's links lead: the page's own address, the user, then the
// start of the page shown, in the page's own order of words.
enum class LinkWords {
  start_then_modem,   // N?U&<start>&M
  search_start_five,  // N?U&S&<start>&5 (the address book)
  start,              // N?U&<start> (the sent messages)
  search_start,       // N?U&S&<start>
  edit_group_script,  // javascript:editgrp('N?U','S','<start>'); (page numbers of the group edit page)
};

struct PageLinks {
  LinkWords words;
  const char* name;       // N, escaped for the attribute
  const char* search;     // S, escaped for the attribute
  const char* js_name;    // N, escaped for a script string
  const char* js_search;  // S, escaped for a script string
  int user;               // U
  int modem;              // M
};

// The link words of the arrows: the group edit page's arrows are plain
// links, only its page numbers go through its script.
PageLinks arrow_links(PageLinks links) {
  if (links.words == LinkWords::edit_group_script) links.words = LinkWords::search_start;
  return links;
}

// Opens the link to the page that starts at start: <a href="...">.
void open_page_link(Output& out, const PageLinks& l, Wide start) {
  switch (l.words) {
    case LinkWords::start_then_modem:
      out.format("<a href=\"%s?%d&%lld&%d\">", l.name, l.user, start, l.modem);
      break;
    case LinkWords::search_start_five:
      out.format("<a href=\"%s?%d&%s&%lld&5\">", l.name, l.user, l.search, start);
      break;
    case LinkWords::start:
      out.format("<a href=\"%s?%d&%lld\">", l.name, l.user, start);
      break;
    case LinkWords::search_start:
      out.format("<a href=\"%s?%d&%s&%lld\">", l.name, l.user, l.search, start);
      break;
    case LinkWords::edit_group_script:
      out.format("<a href=\"javascript:editgrp('%s?%d','%s','%lld');\">", l.js_name, l.user, l.js_search, start);
      break;
  }
}

void page_of_pages_arrows_back(Output& out, const PageLinks& links, Wide previous) {
  out.raw("&nbsp;");
  open_page_link(out, links, 1);
  out.raw("<u><b><< First</b></u></a>&nbsp;&nbsp;");
  open_page_link(out, links, previous);
  out.raw("<b><</b></a>&nbsp;&nbsp;");
}

void page_of_pages_arrows_on(Output& out, const PageLinks& links, Wide next, Wide last_page_start) {
  out.raw("&nbsp;&nbsp;");
  open_page_link(out, links, next);
  out.raw("<b>></b></a>&nbsp;&nbsp;");
  open_page_link(out, links, last_page_start);
  out.raw("<b><u>Last >></u></b></a>");
}

// The page numbers of the block that holds the page shown, the shown one
// in bold; returns how many were printed.
int page_of_pages_numbers(Output& out, const PageLinks& links, const Block& block, const ListPosition& at) {
  int printed = 0;
  for (int k = 0; k < page_of_pages_size; ++k, ++printed) {
    const Wide t = block.first + Wide(page_of_pages_size) * k;
    const Wide number = (t - 1) / page_of_pages_size + 1;
    if (number > at.page_count) break;
    if (t == at.start) {
      bold_page(out, number);
      continue;
    }
    open_page_link(out, links, t);
    out.format("<font color=\"#336799\"><b><u>%lld</u></b></font></a>&nbsp;&nbsp;", number);
  }
  return printed;
}

LinkWords link_words_of(const ListPosition& at, PageOfPagesForm form) {
  if (form.modem) return LinkWords::start_then_modem;
  switch (form_of(at.page_name)) {
    case PageNameForm::address_book:
      return LinkWords::search_start_five;
    case PageNameForm::sent:
      return LinkWords::start;
    case PageNameForm::edit_group:
      return LinkWords::edit_group_script;
    case PageNameForm::other:
      break;
  }
  return LinkWords::search_start;
}

void page_of_pages(Output& out, const ListPosition& at, PageOfPagesForm form) {
  const int p = at.page_count;
  if (p <= 1) return;
  const std::string name = html_attr(at.page_name);
  const std::string search = html_attr(at.search);
  const std::string js_name = js_string(at.page_name);
  const std::string js_search = js_string(at.search);
  const PageLinks links{link_words_of(at, form), name.c_str(), search.c_str(),   js_name.c_str(),
                        js_search.c_str(),       at.user_id,   form.modem_number};

  out.format(
      "\n<tr><td align=center><table cellspacing=3 cellpadding=0 border=0 width=86%% align=center "
      "class=bdtext><tr><td colspan=3>&nbsp;</td></tr><tr><td align=right nowrap><b>Page %lld of %d</b>"
      "&nbsp;&nbsp;</td><td align=left nowrap>&nbsp;",
      (Wide(at.start) + 10) / 10, p);
  const Block block = block_of(at.start, page_of_pages_block);
  if (block.number > 0) page_of_pages_arrows_back(out, arrow_links(links), page_of_pages_block * block.number - 99);
  const int printed = page_of_pages_numbers(out, links, block, at);
  if (printed == page_of_pages_size && at.total > block.last)
    page_of_pages_arrows_on(out, arrow_links(links), block.last + 1, Wide(page_of_pages_size) * p - 9);

  // The Go button's second word: the modem number, or the search word.
  const std::string go_word = form.modem ? std::to_string(form.modem_number) : js_search;
  out.raw("&nbsp;&nbsp;&nbsp;&nbsp;<input type=\"text\" size=\"5\" name=\"pg_no\" id=\"pg_no\">");
  out.format(
      "&nbsp;&nbsp;<input type=\"button\" class=button value=\"Go\" onclick=\"submitpg('%s?%d','%s',this);\">"
      "</td>",
      js_name.c_str(), at.user_id, go_word.c_str());
  out.raw("</tr></table></td></tr>");
  out.format("<input type=\"hidden\" name=\"max_pg_no\" id=\"max_pg_no\" value=\"%d\">", p);
}

// --- UCS-2 groups ---------------------------------------------------------------

constexpr std::size_t ucs2_group_size = 4;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Call it only after is_hex_digit has accepted c; the last return takes any other character for an
// upper-case digit.
unsigned hex_value(char c) {
  if (c >= '0' && c <= '9') return unsigned(c - '0');
  if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
  return unsigned(c - 'A' + 10);
}

// The groups of a stored text: four characters each from its start until a
// group begins at the text's end (or at a zero byte); the last may be
// shorter.
template <typename Visit>
int for_each_group(std::string_view stored, Visit visit) {
  // Without a zero byte find gives npos, and substr then keeps the whole text.
  stored = stored.substr(0, stored.find('\0'));
  int count = 0;
  // substr shortens the last group by itself: "00480" is visited as "0048" and "0", and the count
  // is 2.
  for (std::size_t at = 0; at < stored.size(); at += ucs2_group_size, ++count)
    visit(stored.substr(at, ucs2_group_size));
  return count;
}

// A group's value: its leading hexadecimal digits.
unsigned group_value(std::string_view group) {
  // "00e9" gives 233, "4g12" stops at the g and gives 4, and a group without a leading digit gives
  // 0. Four digits at most keep the value within 65535.
  unsigned value = 0;
  for (char c : group) {
    if (!is_hex_digit(c)) break;
    value = value * 16 + hex_value(c);
  }
  return value;
}

enum class ListBase { hexadecimal, decimal };

// "00480069" becomes "48;69" in hexadecimal and "72;105" in decimal, without leading zeros.
// destination is cleared before stored is read, so stored must not be a view into it.
int list_encode(std::string_view stored, std::string& destination, ListBase base) {
  destination.clear();
  auto append = [&](unsigned value) {
    std::array<char, 16> digits{};
    std::snprintf(digits.data(), digits.size(), base == ListBase::hexadecimal ? "%x" : "%u", value);
    destination += digits.data();
  };
  const int count = for_each_group(stored, [&](std::string_view group) {
    // An empty destination marks the first group, which works because every append adds at least
    // one digit.
    if (!destination.empty()) destination += ';';
    append(group_value(group));
  });
  // An empty text leaves here with destination "0" and a count of 1.
  if (count > 0) return count;
  // The first group is converted even for an empty text.
  append(0);
  return 1;
}

}  // namespace

std::string_view row_colour_text(int row) {
  return row % 2 == 1 ? "<tr bgcolor=\"#EEEEEE\">\n" : "<tr bgcolor=\"#FFFFFF\">\n";
}

void row_colour(Output& out, int row) { out.raw(row_colour_text(row)); }

void five_step_pagination(Output& out, const ListPosition& at) { step_pagination(out, at, StepForm::five); }
void ten_step_pagination(Output& out, const ListPosition& at) { step_pagination(out, at, StepForm::ten); }
void page_of_pages_pagination(Output& out, const ListPosition& at) { page_of_pages(out, at, {}); }
void page_of_pages_pagination_modem(Output& out, const ListPosition& at, int modem) {
  page_of_pages(out, at, {.modem = true, .modem_number = modem});
}

int hex_list_encode(std::string_view stored, std::string& destination) {
  return list_encode(stored, destination, ListBase::hexadecimal);
}

int decimal_list_encode(std::string_view stored, std::string& destination) {
  return list_encode(stored, destination, ListBase::decimal);
}

// Keeps leading zeros, so "00480069" becomes "&#x0048;&#x0069;". Unlike the list encoders, an
// empty text gives an empty destination and 0. Here too stored must not view destination.
int character_reference_encode(std::string_view stored, std::string& destination) {
  destination.clear();
  return for_each_group(stored, [&](std::string_view group) {
    destination += "&#x";
    // Only hexadecimal digits may stand in a reference.
    for (char c : group)
      if (is_hex_digit(c)) destination += c;
    destination += ';';
  });
}

}  // namespace pagewright
