// The address-book listing readers without files: entries, the page of ten,
// totals, positions of single entries and the unquoted attribute value.
#include "pagewright/pages/sms/address_book_listing.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace pagewright;

namespace {

std::string rec(const std::string& body) { return std::to_string(body.size() + 3) + "   " + body; }
std::string total(int count) { return rec("MAX_ELEMENTS=" + std::to_string(count)); }

std::vector<std::string> names(const EntryPage& page) {
  std::vector<std::string> out;
  for (const BookEntry& e : page.shown) out.push_back(e.name + "|" + e.number + "|" + e.description);
  return out;
}

// A field that is missing keeps the value of the entry before it; the
// first entry starts from empty fields. Fields are cut to their widths.
TEST(EntryFields, MissingFieldsKeepThePreviousValue) {
  const std::string long_name(60, 'n'), long_note(250, 'd');
  const std::string file = rec("Ann^|^111^|^first^|^") + rec("Bob^|^222^|^") + rec("Cy^|^") + rec("no separator") +
                           rec(long_name + "^|^" + long_name + "^|^" + long_note + "^|^") + rec("") + total(6);
  TextSource source(file);
  const EntryPage page = read_entry_page(source, BeyondPage::ends_reading, AtTotal::ends_reading);
  const std::string name51 = long_name.substr(0, 51);
  EXPECT_EQ(names(page), (std::vector<std::string>{"Ann|111|first", "Bob|222|first", "Cy|222|first", "Cy|222|first",
                                                   name51 + "|" + name51 + "|" + long_note.substr(0, 203),
                                                   name51 + "|" + name51 + "|" + long_note.substr(0, 203)}));
  EXPECT_EQ(page.total, 6);
  EXPECT_EQ(page.beyond, 0);

  EXPECT_FALSE(split_complete_entry("Bob^|^222^|^"));
  EXPECT_FALSE(split_complete_entry("MAX_ELEMENTS=3"));
  const auto complete = split_complete_entry("Bob^|^222^|^^|^");
  ASSERT_TRUE(complete);
  EXPECT_EQ(complete->description, "");
}

// The three ways the listings read past a full page and a total record.
TEST(EntryPage, BeyondThePageAndAtTheTotal) {
  std::string file;
  for (int i = 1; i <= 12; ++i) file += rec("N" + std::to_string(i) + "^|^" + std::to_string(i) + "^|^^|^");
  file += total(25) + rec("After^|^1^|^^|^");
  struct Case {
    BeyondPage beyond;
    AtTotal at_total;
    int read, total;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {BeyondPage::ends_reading, AtTotal::ends_reading, 11, 0},
      {BeyondPage::keeps_reading, AtTotal::ends_reading, 12, 25},
      {BeyondPage::keeps_reading, AtTotal::is_skipped, 13, 25},
      // clang-format on
  };
  for (const Case& c : cases) {
    TextSource source(file);
    const EntryPage page = read_entry_page(source, c.beyond, c.at_total);
    EXPECT_EQ(page.shown.size(), 10u);
    EXPECT_EQ(page.shown.back().name, "N10");
    EXPECT_EQ(page.read(), c.read);
    EXPECT_EQ(page.total, c.total);
  }
  // A skipped total with entries after it, within one page.
  const std::string short_file = rec("A^|^1^|^^|^") + total(1) + rec("B^|^2^|^^|^") + "0";
  TextSource source(short_file);
  const EntryPage page = read_entry_page(source, BeyondPage::ends_reading, AtTotal::is_skipped);
  EXPECT_EQ(names(page), (std::vector<std::string>{"A|1|", "B|2|"}));
}

TEST(EntryPage, PageCountAndStartNumber) {
  const std::vector<std::pair<int, int>> counts = {{0, 0},  {-5, 0}, {1, 1},  {10, 1},
                                                   {11, 2}, {25, 3}, {30, 3}, {INT_MAX, INT_MAX / 10 + 1}};
  for (const auto& [total_count, pages] : counts) EXPECT_EQ(page_count(total_count), pages) << total_count;
  EXPECT_EQ(start_number("11"), 11);
  EXPECT_EQ(start_number("abc"), 0);
  // Any start an int holds counts as it is while ten entries still fit
  // above it.
  EXPECT_EQ(start_number("1500000000"), 1'500'000'000);
  EXPECT_EQ(start_number("99999999999"), INT_MAX - 10);
  EXPECT_EQ(start_number("-99999999999"), -(INT_MAX - 10));
}

// The record a single-entry page shows for its word.
TEST(SingleEntry, PositionAndRecord) {
  const std::vector<std::pair<std::string, int>> positions = {
      {"1", 1}, {"7", 7}, {"13", 3}, {"20", 10}, {"20*^*Bob", 10}, {"0", 10}, {"", 10}, {"x", 10}, {"-3", -3}};
  for (const auto& [word, position] : positions) EXPECT_EQ(response_position(word), position) << word;

  const std::string file = rec("A^|^1^|^a^|^") + rec("B^|^2^|^") + total(2);
  TextSource first(file);
  const auto a = entry_at(first, 1);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name + a->number + a->description, "A1a");
  for (int position : {2, 3, 4, 0, -3}) {
    TextSource source(file);
    EXPECT_FALSE(entry_at(source, position)) << position;
  }

  // The total record is a record like the others: it takes its place in
  // the count, and the records after it are still found.
  const std::string after_total = file + rec("D^|^4^|^d^|^") + "0\n" + rec("E^|^5^|^e^|^");
  TextSource fourth(after_total);
  const auto d = entry_at(fourth, 4);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name + d->number + d->description, "D4d");
  for (int position : {3, 5}) {
    TextSource source(after_total);
    EXPECT_FALSE(entry_at(source, position)) << position;
  }
}

TEST(SortState, FirstCharacterOne) {
  EXPECT_EQ(sort_order_of("1"), SortOrder::by_number);
  EXPECT_EQ(sort_order_of("1x"), SortOrder::by_number);
  EXPECT_EQ(sort_order_of("0"), SortOrder::by_name);
  EXPECT_EQ(sort_order_of(""), SortOrder::by_name);
  EXPECT_EQ(sort_order_of(" 1"), SortOrder::by_name);
  EXPECT_EQ(sort_order_of(std::nullopt), SortOrder::by_name);
}

// Plain names stay as they are; anything that could end the unquoted value
// or start another attribute is quoted and escaped.
TEST(UnquotedAttribute, QuotedOnlyWhenNeeded) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // clang-format off
      {"Alice", "Alice"},
      {"+49-171.555/0101", "+49-171.555/0101"},
      {"", "\"\""},
      {"Ann Lee", "\"Ann Lee\""},
      {"x onclick=alert(1)", "\"x onclick=alert(1)\""},
      {"a>b", "\"a&gt;b\""},
      {"it's", "\"it&#39;s\""},
      {"`x`", "\"`x`\""},
      {"tab\there", "\"tab\there\""},
      {"a&b", "\"a&amp;b\""},
      // clang-format on
  };
  for (const auto& [name, printed] : cases) EXPECT_EQ(unquoted_attr_value(name), printed) << name;
}

}  // namespace
