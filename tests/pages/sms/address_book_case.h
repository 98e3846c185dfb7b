// The address book's page cases share these: the result file the SMS
// server double names, its records, and the fixture with the user in place.
#pragma once

#include "tests/pages/engine/page_case.h"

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

inline constexpr int uid = 7;
inline constexpr const char* book = "/var/run/sms_book_result";

class AddressBook : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    if (IsSkipped()) return;
    sign_in(uid);
  }
  // The main list page requested with its three words.
  testsupport::RunResult phone_book(const std::string& search, const std::string& start, const std::string& sort) {
    return render("smsPhone.html", "<form>~webscript phone_book~</form>\n", {search, start, sort});
  }
};

}  // namespace addressbookcase
