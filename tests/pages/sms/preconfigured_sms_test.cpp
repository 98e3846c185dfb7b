// Page cases of the pre-configured SMS pages: the list, the edit form and
// the pop-up pick list, against the SMS server double and the message file
// the server leaves in /var/config.
#include "tests/pages/engine/page_case.h"

#include <optional>
#include <string>
#include <vector>

using namespace pagecase;

namespace {

// Renders three page directives over prepared message files and compares all they print with HTML
// built here. Small builders make the expected rows, forms and page bars, and the tests join them
// in print order. The fixture's table runner puts a case's message file in place, renders a
// one-line template with the request words, then checks exit status and output. Two further tests
// run the pages against a server double to show that the file is read whatever the server does.
// Builders and pages share the user id and one-based message numbers, which recur in links and
// element ids.
constexpr const char* preconf_file = "/var/config/preconf_sms_tmp";
// The whole request, closing separator included. The server test compares recorded requests with
// it, while its reply rule is keyed on the leading part alone.
constexpr const char* preconf_request = "get-sms trigger preconf_sms^|^";
constexpr int user = 7;

// A message record: encoding, stored message, groups.
std::string message(int encoding, const std::string& text, const std::string& groups = "g1]|[") {
  // Each field is closed, not just separated, by ^|^, and each group inside the last field is
  // closed by ]|[ in the same way. message(0, "m1") therefore holds enc=0^|^m1^|^g1]|[^|^. Text
  // goes in unconverted, so for encodings 2 to 6 the caller passes four hex digits per character.
  return result_record("enc=" + std::to_string(encoding) + "^|^" + text + "^|^" + groups + "^|^");
}

// The numbered texts tell records apart, so a page that starts at the wrong record or drops one
// fails the comparison.
std::string messages(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i) file += message(0, "m" + std::to_string(i));
  return file;
}

// Text of count code values 0041, the letter A.
std::string unicode_a(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "0041";
  return s;
}

// A case with the message file content (nullopt: no file) and the words.
GoldenCase preconf(const std::string& name, const std::optional<std::string>& file,
                   const std::vector<std::string>& words) {
  return {name, {{preconf_file, file}}, words};
}

class PreconfPage : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    sign_in(user);
  }
  // The page of the directive in template templ for each case.
  void expect_cases(const std::string& templ, const std::string& directive, const std::vector<GoldenCase>& cases) {
    expect_golden_cases(templ, "[~webscript " + directive + "~]\n", cases);
  }
};

TEST_F(PreconfPage, ListShowsFiveFromTheStartIndexThenAddAndPages) {
  const std::string mixed = message(0, "Hi") + message(1, "Hi") + message(2, "00480069") + message(3, "00480069") +
                            message(4, "00480069") + message(5, "0041") + message(6, "0041") + message(7, "Hi");
  // Records with fields missing keep their number and place.
  const std::string gaps = message(0, "m1") + result_record("enc=0^|^") + result_record("enc=0^|^m3^|^") +
                           result_record("enc=0^|^m4^|^^|^") + message(0, "m5") + message(0, "m6");
  expect_cases(
      "trigPreconfsms.html", "pre_conf_sms",
      {
          preconf("twelve messages, the last page", messages(12), {"11"}),
          preconf("a start index inside a page", messages(12), {"3"}),
          preconf("a start index beyond the list", messages(3), {"6"}),
          preconf("only the leading digits of the word", messages(3), {"2nd"}),
          preconf("no argument: the first page", messages(2), {}),
          preconf("99 messages: next block", messages(99), {"1"}),
          preconf("100 messages: Add refused", messages(100), {"96"}),
          preconf("over the limit: Add refused too", messages(101), {"101"}),
          preconf("a body beyond 511 bytes loses its groups, the next record is still found",
                  message(0, std::string(600, 'x')) + message(0, "next\x01\x7f"), {"1"}),
          preconf("an empty file", "", {"1"}),
          preconf("only a total record", result_record("MAX_ELEMENTS=0"), {"1"}),
          preconf("no file", std::nullopt, {"1"}),
          preconf("missing fields", gaps, {"1"}),
          preconf("no groups, several groups", message(0, "a", "[null]]|[") + message(0, "b", "g1]|[g2]|[h]|["), {"1"}),
          preconf("each encoding, first page", mixed, {"1"}),
          preconf("each encoding, second page", mixed, {"6"}),
      });
}

TEST_F(PreconfPage, ListPrintsHostileTextsAsText) {
  write_file(preconf_file, message(0, "</textarea><script>alert('x')</script> & \"q\"", "<b>g'\"</b>]|[") +
                               message(1, "&#x41; <!-- -->", "</select>]|["));
  const std::string out = render("trigPreconfsms.html", "[~webscript pre_conf_sms~]\n", {"1"}).out;
  expect_golden("hostile text and groups", out);
  for (const char* raw : {"<script>alert", "<b>g", "&#x41;", "<!--", "<option></select>"})
    EXPECT_EQ(out.find(raw), std::string::npos) << raw;
}

TEST_F(PreconfPage, EveryPageAsksTheServerThenReadsTheFileWhateverTheAnswer) {
  start_sms_server({{"get-sms trigger preconf_sms", "ERROR no list"}});
  write_file(preconf_file, message(0, "kept"));
  expect_golden("list", render("trigPreconfsms.html", "[~webscript pre_conf_sms~]\n", {"1"}).out);
  EXPECT_NE(render("trigPreconfedit.html", "[~webscript edit_pre_conf_sms~]\n", {"1"}).out, "[]\n");
  EXPECT_NE(render("viewPreconfsms.html", "[~webscript pop_up_pre_conf_sms~]\n", {"1"}).out, "[]\n");
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{preconf_request, preconf_request, preconf_request}));
}

TEST_F(PreconfPage, SilentServerOnlyDelaysThePage) {
  start_sms_server({{"get-sms", "@silent"}});
  write_file(preconf_file, message(0, "kept"));
  const auto r =
      render("trigPreconfsms.html", "[~webscript pre_conf_sms~]\n", {"1"}, {"PAGEWRIGHT_SMS_TIMEOUT_MS=100"});
  expect_golden("list", r.out);
}

TEST_F(PreconfPage, EditFormOfOneMessage) {
  const std::string three = message(0, "a") + message(1, std::string(141, 'x'), "g1]|[g2]|[") + message(0, "c");
  const std::string unicode =
      message(2, "0041") + message(3, "0041") + message(4, "0041") + message(5, "0041") + message(6, "0041");
  expect_cases("trigPreconfedit.html", "edit_pre_conf_sms",
               {
                   preconf("Extended ASCII of 141 characters takes two parts", three, {"2"}),
                   preconf("ASCII of 161 characters", message(0, std::string(161, 'y')), {"1"}),
                   preconf("Unicode Hexadecimal", unicode, {"1"}),
                   preconf("Unicode Decimal", unicode, {"2"}),
                   preconf("Unicode Arabic", unicode, {"3"}),
                   preconf("Unicode Hindi", unicode, {"4"}),
                   preconf("Unicode Any", unicode, {"5"}),
                   preconf("Unicode of 71 characters", message(2, unicode_a(71)), {"1"}),
                   preconf("no groups", message(0, "a", "[null]]|["), {"1"}),
                   preconf("a groups field without items", message(0, "a", ""), {"1"}),
                   preconf("no groups field", result_record("enc=0^|^a^|^"), {"1"}),
                   preconf("no message field", result_record("enc=0^|^"), {"1"}),
                   preconf("trailing letters after the number", three, {"3rd"}),
                   preconf("a number beyond the file", three, {"4"}),
                   preconf("no argument", three, {}),
                   preconf("no file", std::nullopt, {"1"}),
               });
}

TEST_F(PreconfPage, EditFormPrintsHostileTextsAsText) {
  write_file(preconf_file, message(0, "</textarea><script>x</script>", "\"><script>'g'</script>]|[&amp;]|["));
  const std::string out = render("trigPreconfedit.html", "[~webscript edit_pre_conf_sms~]\n", {"1"}).out;
  expect_golden("hostile text and groups", out);
  for (const char* raw : {"</textarea><script>", "<script>'g'", "value=\"&amp;\""})
    EXPECT_EQ(out.find(raw), std::string::npos) << raw;
}

TEST_F(PreconfPage, PopUpPickList) {
  const std::string gaps = result_record("garbage") + result_record("enc=3^|^") + result_record("enc=3^|^0041^|^") +
                           result_record("enc=3^|^0041^|^^|^") + message(3, "0041");
  expect_cases(
      "viewPreconfsms.html", "pop_up_pre_conf_sms",
      {
          preconf("seven messages, the second page", messages(7), {"6"}),
          preconf("the broadcast form's link (user id and 1) gives the first page", messages(7), {"7", "1"}),
          preconf("a start index beyond the list", messages(2), {"6"}),
          preconf("an empty file", "", {"1"}),
          preconf("no file", std::nullopt, {"1"}),
          preconf("no groups, several groups", message(2, "0048", "[null]]|[") + message(4, "0048", "a]|[b]|["), {"1"}),
          preconf("missing fields", gaps, {"1"}),
      });
}

TEST_F(PreconfPage, PopUpPickListPrintsHostileTextsAsText) {
  write_file(preconf_file, message(1, "</textarea>'\"", "'><b>]|["));
  const std::string out = render("viewPreconfsms.html", "[~webscript pop_up_pre_conf_sms~]\n", {"1"}).out;
  expect_golden("hostile text and groups", out);
  for (const char* raw : {"</textarea>'", "'><b>"}) EXPECT_EQ(out.find(raw), std::string::npos) << raw;
}

}  // namespace
