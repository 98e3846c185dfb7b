// The address book's page cases share these: the result file the SMS
// server double names, its records, the rows' colours and hidden fields,
// and the fixture with the user in place.
#pragma once

#include "tests/pages/engine/page_case.h"
#include "tests/pages/engine/page_text.h"

#include <string>

namespace addressbookcase {

using namespace pagecase;

// One record of a result file: its length, three skipped bytes, the body.
inline std::string rec(const std::string& body) { return result_record(body, "\x01\x02\x03"); }
inline std::string entry(const std::string& name, const std::string& number, const std::string& description) {
  return rec(name + "^|^" + number + "^|^" + description + "^|^");
}
inline std::string total(int count) { return rec("MAX_ELEMENTS=" + std::to_string(count)); }

// Entries named Name1, Name2, ... with the numbers 1001, 1002, ...
inline std::string entries(int first, int count) {
  std::string out;
  for (int i = first; i < first + count; ++i) out += entry("Name" + n(i), n(1000 + i), "Note " + n(i));
  return out;
}

inline const std::string grey = "<tr bgcolor=\"#EEEEEE\">\n";
inline const std::string white = "<tr bgcolor=\"#FFFFFF\">\n";
inline std::string colour(int row) { return row % 2 == 1 ? grey : white; }

inline constexpr int uid = 7;
inline constexpr const char* book = "/var/run/sms_book_result";

// The hidden fields of a row.
inline const std::string name_field = "<input type=hidden name=\"usrnm%d\" id=\"usrnm%d\" value=\"%s\">";
inline const std::string number_field = "<input type=hidden name=\"phno%d\" id=\"phno%d\" value=\"%s\">";

// The entry count of a list.
inline const std::string no_elements = "<input type=\"hidden\" name=\"no_elements\" id=\"no_elements\" value=\"%d\">";

// The pick lists' search row of a book sorted by number.
inline const std::string pick_search_by_number = "\n<tr><td><table cellspacing=3 cellpadding=0 border=0 width=90%% align=left class=bdtext><tr><td align=left>Starting with Number:&nbsp;&nbsp;<input type=text size=10 name=searchtxt id=searchtxt>&nbsp;<input type=button value=Search class=button onclick='searchval();'></td><td>&nbsp;</td><td align=right><input type=button class=button value=Close onclick='self.close();'></td></tr></table></td></tr>";
// The pick lists' search row of a book sorted by name: the same with the
// other label.
inline std::string pick_search_by_name() {
  std::string row = fill(pick_search_by_number);
  const std::string label = "Starting with Number:";
  return row.replace(row.find(label), label.size(), "Starting with Name:");
}

class AddressBook : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    if (IsSkipped()) return;
    write_file("/var/run/user_id", "id=7\n");
  }
  // The main list page requested with its three words.
  testsupport::RunResult phone_book(const std::string& search, const std::string& start,
                                    const std::string& sort) {
    return page({tmpl("smsPhone.html", "<form>~webscript phone_book~</form>\n"), search, start, sort});
  }
  // The part of a main list page from the entry count to the search row.
  static std::string controls_part(const std::string& out) {
    const std::size_t from = out.find("<input type=\"hidden\" name=\"no_elements\"");
    const std::size_t to = out.find("\n<tr><td><table cellspacing=3");
    if (from == std::string::npos || to == std::string::npos) return "";
    return out.substr(from, to - from);
  }
};

}  // namespace addressbookcase
