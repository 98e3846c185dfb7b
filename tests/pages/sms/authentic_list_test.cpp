// The authentic list pages through the real pagewright against the SMS
// server double: the list with delete check boxes and the pick list of the
// trigger form, ten users per page.
#include "tests/pages/engine/page_case.h"

#include <string>
#include <vector>

using namespace pagecase;

namespace {

// One record of a result file, its skipped bytes "   ".
std::string record(const std::string& body) { return result_record(body, "   "); }

// Both fields derive from the same counter, so user 12 always has the number +49 30 1012 and a row
// with mismatched fields shows up in the golden text.
std::string users_file(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += record("user" + n(i) + "^|^+49 30 " + n(1000 + i) + "^|^");
  return s;
}

// Both helpers put brackets around the tag in the template, so a result of "[]" means that the tag
// printed nothing.
class AuthenticListPages : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    sign_in(7);
    // The reply is a bare OK without a path; the users come from the fixed file that each test
    // writes before it renders.
    start_sms_server({{"get-sms trigger auth-list", "OK"}});
  }
  std::string list(const std::vector<std::string>& words) {
    return render("trigAuthlist.html", "[~webscript auth_users_list~]", words).out;
  }
  std::string pick(const std::vector<std::string>& words) {
    return render("viewAuthlist.html", "[~webscript pop_auth_list~]", words).out;
  }
};

TEST_F(AuthenticListPages, ShowTenUsersPerPage) {
  struct Case {
    const char* what;
    int in_file;
    std::vector<std::string> words;
  } cases[] = {
      // clang-format off
      {"23 users from 11", 23, {"11"}},
      {"23 users from 21", 23, {"21"}},
      {"23 users from 1", 23, {"1"}},
      {"start 0 is 1", 23, {"0"}},
      {"a start without digits is 1", 23, {"x"}},
      {"no start is 1", 23, {}},
      {"a single user", 1, {"1"}},
      {"start beyond the list", 3, {"11"}},
      {"start inside a page", 23, {"5"}},
      // clang-format on
  };
  for (const Case& c : cases) {
    write_file("/var/config/authenticate_list_tmp", users_file(c.in_file));
    expect_golden(std::string("list ") + c.what, list(c.words));
    expect_golden(std::string("pick ") + c.what, pick(c.words));
  }
  // Each of the nine cases renders two pages and each page asks once, which makes 18 equal
  // requests; the start index is not part of them.
  EXPECT_EQ(sms_requests(), std::vector<std::string>(2 * std::size(cases), "get-sms trigger auth-list^|^"));
}

TEST_F(AuthenticListPages, EmptyListShowsItsBar) {
  write_file("/var/config/authenticate_list_tmp", "");
  expect_golden("list", list({"1"}));
  expect_golden("pick", pick({"1"}));
}

TEST_F(AuthenticListPages, NothingWithoutTheList) {
  // Three good users stay on disk through the loop, so only the reply can be what empties the
  // pages.
  write_file("/var/config/authenticate_list_tmp", users_file(3));
  for (const char* reply : {"ERROR", "auth-list ERROR 5", "@silent"}) {
    servicestest::write_replies({{"get-sms trigger auth-list", reply}});
    EXPECT_EQ(list({"1"}), "[]") << reply;
    EXPECT_EQ(pick({"1"}), "[]") << reply;
  }
  // With the good reply back, the missing file is the only reason left for an empty page.
  servicestest::write_replies({{"get-sms trigger auth-list", "OK"}});
  ::unlink("/var/config/authenticate_list_tmp");
  EXPECT_EQ(list({"1"}), "[]");
  EXPECT_EQ(pick({"1"}), "[]");
}

// A missing field keeps the record before; names and numbers are handled
// up to 51 characters.
TEST_F(AuthenticListPages, UsersArePrintedHarmlessly) {
  const std::string long_name(60, 'L');
  write_file("/var/config/authenticate_list_tmp",
             record("\"><script>alert('x')</script>^|^+1 (555) 010-99^|^") + record("O'Neil & Sons^|^") +
                 record(long_name + "^|^" + std::string(70, '9') + "^|^") + record("no fields"));
  const std::string out = list({"1"});
  expect_golden("list", out);
  // The run of 52 letters is one more than the 51 characters handled, so it fails if the 60-letter
  // name is printed uncut.
  const std::string raw_texts[] = {"<script>alert", "O'Neil & Sons", std::string(52, 'L')};
  for (const std::string& raw : raw_texts) EXPECT_EQ(out.find(raw), std::string::npos) << raw;
}

}  // namespace

namespace {

TEST_F(AuthenticListPages, MalformedFilesAndStartsEndThePageNormally) {
  std::string noise;
  // The fixed seed gives the same 4000 bytes on every run, so a failure can be repeated.
  unsigned seed = 4242;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise += char(seed >> 16);
  }
  // The inputs are plain noise, noise behind a length of 7, and a 700-character record followed by
  // a length of 88888888 with no body behind it.
  for (const std::string& f : {noise, "7   " + noise, record(std::string(700, 'x') + "^|^") + "88888888---"}) {
    write_file("/var/config/authenticate_list_tmp", f);
    // The extremes of a 32-bit int would expose page arithmetic that overflows. Only the exit
    // status is checked.
    for (const char* start : {"1", "-2147483648", "2147483647"}) {
      EXPECT_EQ(page({tmpl("trigAuthlist.html", "~webscript auth_users_list~"), start}).status, 0) << start;
      EXPECT_EQ(page({tmpl("viewAuthlist.html", "~webscript pop_auth_list~"), start}).status, 0) << start;
    }
  }
}

}  // namespace
