// The broadcast trigger pages through the real pagewright against the SMS
// server double: the list of five per page and the authentic list as options.
#include "tests/pages/sms/broadcast_triggers_case.h"

#include <initializer_list>
#include <string>
#include <vector>

using namespace pagecase;
using namespace broadcastcase;

namespace {

// --- The list ------------------------------------------------------------------

TEST_F(BroadcastTriggerPages, ListShowsFivePerPageWithTheAddControlAndTheBar) {
  // Here the reply names the file to read, unlike the authentic list, whose reply is just OK.
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}});
  struct Case {
    const char* what;
    int triggers;
    std::vector<std::string> words;
  } cases[] = {
      // clang-format off
      {"7 triggers from 6", 7, {"6"}},
      {"7 triggers from 1", 7, {"1"}},
      {"5 triggers: no bar", 5, {"1"}},
      {"99 triggers offer Add", 99, {"1"}},
      {"100 triggers refuse Add", 100, {"96"}},
      {"101 triggers refuse Add too", 101, {"1"}},
      {"start beyond the list", 7, {"11"}},
      {"start inside a page", 7, {"2"}},
      {"no start index shows the first page", 7, {}},
      {"no trigger", 0, {"1"}},
      // clang-format on
  };
  // Every case carries its own file content, because the number of triggers differs from case to
  // case.
  std::vector<GoldenCase> pages;
  for (const Case& c : cases)
    pages.push_back({c.what, {{"/var/run/trigger_list", trigger_file(numbered(c.triggers))}}, c.words});
  expect_golden_cases("trigSms.html", list_template, pages);
  const std::vector<std::string> requests = sms_requests();
  // Ten cases give ten equal requests: the start index is not sent, so the page itself picks its
  // five triggers out of the whole file.
  EXPECT_EQ(requests, std::vector<std::string>(std::size(cases), "get-sms trigger sms^|^"));
}

TEST_F(BroadcastTriggerPages, ListShowsEncodingsPrioritiesAndAuthentication) {
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}});
  std::vector<Trigger> t(7);
  // Unicode text is stored as four hex digits per character, so 00480069 stands for two
  // characters.
  t[0] = {.encoding = "2", .priority = "1", .message = "00480069", .broadcast = "0041", .authenticate = "YES"};
  // "YESS" begins with YES without being equal to it. The list shows such a trigger as Disabled,
  // while the edit form checks its box.
  t[1] = {.encoding = "3", .priority = "3", .message = "00480069", .broadcast = "", .authenticate = "YESS"};
  t[2] = {.encoding = "4", .priority = "0", .message = "00480069", .broadcast = "0627"};
  // The hostile trigger: markup and quotes in both messages.
  t[3] = {.encoding = "0",
          .priority = "9",
          .message = "</textarea><script>alert('x')</script>",
          .broadcast = "\"quoted\" & <b>bold</b>"};
  // An encoding without a name leaves its cell empty.
  t[4] = {.encoding = "7", .message = "plain", .broadcast = "text"};
  // Exactly five records fill one page, so all of them are shown together.
  write_file("/var/run/trigger_list", trigger_file({t[0], t[1], t[2], t[3], t[4]}));
  const std::string out = list_page({"1"});
  expect_golden("list", out);
  // The golden text pins the whole page; these searches state separately that no markup or quote
  // from a message gets through unescaped, even if the golden text is renewed.
  for (const char* raw : {"<script>", "<b>bold", "\" & "}) EXPECT_EQ(out.find(raw), std::string::npos) << raw;
}

TEST_F(BroadcastTriggerPages, ListRecordWithAMissingFieldKeepsItsPlace) {
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}});
  std::vector<Trigger> t = numbered(7);
  // Five fields end the record after the groups, so the authenticate and users fields are both
  // absent.
  t[1].fields = 5;  // no authenticate field
  t[2].fields = 0;  // an empty record
  // Seven records with the broken ones in second and third place leave good triggers 4 and 5 on
  // the first page, which shows whether reading goes on in step after them.
  write_file("/var/run/trigger_list", trigger_file(t));
  expect_golden("list", list_page({"1"}));
}

TEST_F(BroadcastTriggerPages, ListPrintsNothingWithoutAList) {
  struct Case {
    const char* what;
    std::string reply;
  } cases[] = {
      // clang-format off
      {"error reply", "ERROR: no triggers"},
      {"error inside the reply", "/var/run/trigger_list ERROR"},
      {"file missing", "/var/run/no_such_list"},
      {"empty reply", ""},
      {"no reply", "@silent"},
      // clang-format on
  };
  // The file holds three good triggers in every case, so an empty page comes from the reply: an
  // error word anywhere in it, a path to no file, or nothing at all.
  write_file("/var/run/trigger_list", trigger_file(numbered(3)));
  start_sms_server({});
  for (const Case& c : cases) {
    // The double reads its replies for every request.
    servicestest::write_replies({{"get-sms trigger sms", c.reply}});
    EXPECT_EQ(list_page({"1"}), "[]") << c.what;
  }
}

// --- The authentic list as options ---------------------------------------------

TEST_F(BroadcastTriggerPages, AuthenticListAsOptions) {
  // The records below cover a user with both fields, one without a number, an empty record and one
  // with quotes and markup.
  start_sms_server({{"get-sms trigger auth-list", "OK"}});
  // A missing field keeps the record before.
  write_file("/var/config/authenticate_list_tmp",
             record("Ann^|^123^|^") + record("Bob^|^") + record("") + record("\"O'Neil\" <b>^|^+49 30^|^"));
  // The tag takes no start index: the template is the only word of the request.
  const std::string t = tmpl("trigSmsadd.html", "[~webscript auth_list_broadcast~]");
  const std::string options = page({t}).out;
  expect_golden("options", options);
  // The second text would appear if the quote in the name closed the value attribute early.
  for (const char* raw : {"<b>", "value=\"\"O'Neil"}) EXPECT_EQ(options.find(raw), std::string::npos) << raw;
  EXPECT_EQ(sms_requests(), std::vector<std::string>{"get-sms trigger auth-list^|^"});

  ::unlink("/var/config/authenticate_list_tmp");
  // The server still answers OK, so this covers the missing file alone.
  EXPECT_EQ(page({t}).out, "[]");
}

TEST_F(BroadcastTriggerPages, AuthenticListAfterAnErrorPrintsNothing) {
  // A good user is on disk, so printing it would mean that the page ignored the failed request.
  write_file("/var/config/authenticate_list_tmp", record("Ann^|^123^|^"));
  const std::string t = tmpl("trigSmsadd.html", "[~webscript auth_list_broadcast~]");
  start_sms_server({});
  for (const char* reply : {"ERROR", "@silent"}) {
    servicestest::write_replies({{"get-sms trigger auth-list", reply}});
    EXPECT_EQ(page({t}).out, "[]") << reply;
  }
}

}  // namespace

namespace {

// Files no server writes: every trigger page still ends normally.
TEST_F(BroadcastTriggerPages, MalformedFilesEndThePageNormally) {
  std::string noise;
  // A fixed seed keeps the noise identical from run to run.
  unsigned seed = 12345;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise += char(seed >> 16);
  }
  // These cover a length far beyond the file, zero bytes, a 600-character field, empty and
  // out-of-range fields, a negative length and plain noise. The explicit 15 keeps the zero bytes,
  // since a string built from the bare literal would stop after "12".
  const std::string files[] = {
      "999999999---enc=0^|^",
      std::string("12\0\0\0\0\0\0\0\0\0\0\0\0\0", 15),
      record("encoding=4^|^2^|^" + std::string(600, '0') + "^|^b^|^g^|^YES^|^u^|^"),
      record("=^|^^|^^|^^|^^|^^|^^|^") +
          record("encoding=99999999999^|^-99999999999^|^\xff\xfe^|^\x01^|^]|[]|[^|^YES^|^]|[]|[]|[^|^"),
      "-5---" + noise,
      "3   " + noise,
      noise,
  };
  // Both requests succeed, so the pages go on to read the malformed files instead of stopping at
  // the reply.
  start_sms_server({{"get-sms trigger sms", "/var/run/trigger_list"}, {"get-sms trigger auth-list", "OK"}});
  const std::string list = tmpl("trigSms.html", "~webscript sms_trigger_list~");
  const std::string edit = tmpl("trigSmsedit.html", "~webscript edit_broadcast_trigger~");
  const std::string options = tmpl("trigSmsadd.html", "~webscript auth_list_broadcast~");
  // The same bytes go into all three files, so the list, the edit form and the options each meet
  // every malformed input.
  for (const std::string& f : files) {
    write_file("/var/run/trigger_list", f);
    write_file("/var/config/trigger_broadcast_tmp", f);
    write_file("/var/config/authenticate_list_tmp", f);
    // The first word is the template and the second the start index or trigger number. -2147483648
    // is the smallest 32-bit int and 99999999999 does not fit in one.
    for (const auto& words : std::vector<std::vector<std::string>>{
             {list, "1"}, {list, "-2147483648"}, {list, "99999999999"}, {edit, "1"}, {edit, "2"}, {options}}) {
      const auto r = page(words);
      // The output is not compared, only the exit status; the first 20 bytes tell which file
      // failed.
      EXPECT_EQ(r.status, 0) << words[0] << " " << f.substr(0, 20);
    }
  }
}

}  // namespace
