// Whole pages through the real pagewright: start-up, page rules, template
// copying, model blocks, "get" queries, dispatch and the identity
// generators.
#include "page_case.h"

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>

using namespace pagecase;
using testsupport::file_exists;

namespace {

// The request datagram of a "get" directive: the text, zero-filled to 1024.
std::string datagram(const std::string& text) { return text + std::string(1024 - text.size(), '\0'); }

using StartUp = PageCase;

TEST_F(StartUp, TooFewWordsPrintsUsageAndLeavesAnEmptyTrace) {
  write_file("/var/run/page_wright_test", "old trace\n");
  const auto r = page({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Error: Too few argument(s)\nUsage: pagewright <source.html> [...]\n");
  EXPECT_TRUE(file_exists("/var/run/page_wright_test"));
  EXPECT_EQ(read_file("/var/run/page_wright_test"), "");
}

TEST_F(StartUp, TracesTheCallAndTheAddressBookArguments) {
  const std::string pw = testsupport::binary("pagewright/pagewright");
  const std::string plain = tmpl("home.html", "home\n");
  auto r = page({plain, "a", "b"});
  EXPECT_EQ(r.out, "home\n");
  EXPECT_EQ(read_file("/var/run/page_wright_test"), "argc - 4\n" + pw + " " + plain + " a b \n");

  // The address book views append their argument string as one more line,
  // also when it is empty.
  const std::string view = tmpl("viewPhone.html", "v\n");
  r = page({view, "7", "11"});
  EXPECT_EQ(r.out, "v\n");
  EXPECT_EQ(read_file("/var/run/page_wright_test"), "argc - 4\n" + pw + " " + view + " 7 11 \n 7 11 \n");
  r = page({view, "7"});
  EXPECT_EQ(read_file("/var/run/page_wright_test"), "argc - 3\n" + pw + " " + view + " 7 \n\n");
}

TEST_F(StartUp, UnreadableTraceFileIsSkipped) {
  ASSERT_EQ(::mkdir("/var/run/page_wright_test", 0755), 0);  // cannot be opened for writing
  const auto r = page({tmpl("home.html", "still rendered\n")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "still rendered\n");
}

using Template = PageCase;

TEST_F(Template, WithoutDirectivesIsCopiedByteForByte) {
  std::string content = "<html>\r\n\tline with blanks   \n\n";
  content += std::string(700, 'L') + "\n";  // longer than one piece
  content += std::string("nul\0byte\n", 9);
  content += "\xc3\xa9\xff no newline at the end";
  const auto r = page({tmpl("plain.html", content)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, content);
}

// A template several read blocks long, with directives on both sides of
// every block boundary: text and generated output keep their order.
TEST_F(Template, LongTemplateKeepsTextAndDirectivesInOrder) {
  write_file("/var/run/model-no", "GW4-MDM\n");
  std::string content, expected;
  for (int i = 0; i < 4000; ++i) {
    const std::string filler(std::size_t(i % 120), char('a' + i % 26));
    content += filler + "~webscript modelno~" + std::to_string(i) + "\n";
    expected += filler + "1" + std::to_string(i) + "\n";
  }
  ASSERT_GT(content.size(), 3u * 64 * 1024);
  const auto r = page({tmpl("long.html", content)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size(), expected.size());
  EXPECT_EQ(r.out, expected);
}

TEST_F(Template, MissingTemplate) {
  auto r = page({"/var/www/missing.html", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Unable to open : /var/www/missing.html");
  // The path comes from the request: it is printed HTML-escaped.
  r = page({"/var/www/<b>x&y.html"});
  EXPECT_EQ(r.out, "Unable to open : /var/www/&lt;b&gt;x&amp;y.html");
}

// Only a regular file on a disk is a template: nothing else is printed or
// run, and nothing hangs or runs without end.
TEST_F(Template, OnlyRegularFilesAreTemplates) {
  write_file("/var/www/inner.html", "inner ~webscript modelno~\n");
  ASSERT_EQ(::mkfifo("/var/www/fifo.html", 0644), 0);
  ASSERT_EQ(::mkdir("/var/www/dir.html", 0755), 0);
  ASSERT_EQ(::symlink("/var/www/inner.html", "/var/www/link.html"), 0);
  struct Case {
    std::string path, want;
  };
  const Case cases[] = {
      // clang-format off
      {"/var/www/../www/inner.html", "Unable to open : /var/www/../www/inner.html"},
      {"/../../etc/passwd", "Unable to open : /../../etc/passwd"},
      {"..", "Unable to open : .."},
      {"/var/www/fifo.html", "Unable to open : /var/www/fifo.html"},
      {"/var/www/dir.html", "Unable to open : /var/www/dir.html"},
      {"/dev/zero", "Unable to open : /dev/zero"},
      {"/proc/self/environ", "Unable to open : /proc/self/environ"},
      {"/proc/self/status", "Unable to open : /proc/self/status"},
      // Names that only hold dots are ordinary names; a link to a template
      // is the template.
      {"/var/www/..inner.html", "Unable to open : /var/www/..inner.html"},
      {"/var/www/link.html", "inner 1\n"},
      // clang-format on
  };
  for (const Case& c : cases) {
    const auto r = page({c.path});
    EXPECT_EQ(r.status, 0) << c.path;
    EXPECT_FALSE(r.timed_out) << c.path;
    EXPECT_EQ(r.out, c.want) << c.path;
  }
}

TEST_F(Template, DirectivesThatAreNotExecuted) {
  start_values("x=X\n");
  const std::string piece_end(250, '.');
  const auto r = page({tmpl("t.html",
                            "one ~ single\n"       // unclosed: printed with its ~
                            "x~~y\n"               // empty directive vanishes
                            "p~unknown thing~q\n"  // unknown directive vanishes
                            "r~GET x~s\n"          // lower case only
                            "split ~get x\n"       // across two lines: not recognised
                            "x~ rest\n" +
                                piece_end + "~get x~\n")});  // across the 254 boundary
  // The last line is cut after 254 characters: "....~get" then "x~\n".
  EXPECT_EQ(r.out, "one ~ single\nxy\npq\nrs\nsplit ~get x\nx~ rest\n" + piece_end + "~get x~\n");
  EXPECT_TRUE(received().empty());
}

using GetQuery = PageCase;

TEST_F(GetQuery, SendsTheDirectiveAndPrintsTheReply) {
  start_values("x=<reply>\nport=8080\n");
  const auto r = page({tmpl("t.html", "a~get x~b\n~get port~|~get unknown~|\n")});
  EXPECT_EQ(r.out, "a<reply>b\n8080||\n");
  EXPECT_EQ(received(), (std::vector<std::string>{datagram("get x"), datagram("get port"), datagram("get unknown")}));
}

TEST_F(GetQuery, ArgumentStringIsAppended) {
  start_values("x=X\n");
  auto r = page({tmpl("smsGroups.html", "~get x~\n"), "4", "1"});
  EXPECT_EQ(r.out, "X\n");
  // One argument does not match the rule: empty argument string.
  r = page({tmpl("smsGroups.html", "~get x~\n"), "4"});
  // The joined word of the trigger editor: argument and path in one word.
  const std::string edit = tmpl("trigSmsedit.html", "~get x~\n");
  r = page({edit, "12"});
  // viewGrp takes the first two of three.
  r = page({tmpl("viewGrp.html", "~get x y~\n"), "1", "2", "3"});
  EXPECT_EQ(received(), (std::vector<std::string>{datagram("get x 4 1 "), datagram("get x"),
                                                  datagram("get x 12" + edit + " "), datagram("get x y 1 2 ")}));
}

TEST_F(GetQuery, ReplyEndsAtItsFirstZeroByteAndMayFillTheDatagram) {
  const std::string full(1024, 'F');
  start_values("cut=before\\0after\nfull=" + full + "\n");
  const auto r = page({tmpl("t.html", "[~get cut~][~get full~]")});
  EXPECT_EQ(r.out, "[before][" + full + "]");
}

TEST_F(GetQuery, SilentValueServiceDoesNotHangThePage) {
  start_values("x=X\n", {"--silent"});
  const auto started = std::chrono::steady_clock::now();
  const auto r = page({tmpl("t.html", "a~get x~b\nc~get y~d\n")}, {"PAGEWRIGHT_GET_TIMEOUT_MS=200"});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "ab\ncd\n");
  EXPECT_EQ(received().size(), 2u);
  EXPECT_LT(took, std::chrono::seconds(5));
}

// A reply that comes after its directive gave up is never taken for the
// answer to the next "get".
TEST_F(GetQuery, LateReplyIsNotTakenForTheNextOne) {
  start_values("slow=@delay 400 late\nx=X\n");
  const auto r = page({tmpl("t.html", "[~get slow~][~get x~][~get x~]")}, {"PAGEWRIGHT_GET_TIMEOUT_MS=250"});
  EXPECT_EQ(r.out, "[][X][X]");
}

TEST_F(GetQuery, ASecondAnswerIsNotTakenForTheNextOne) {
  start_values("twice=@twice T\nx=X\n");
  const auto r = page({tmpl("t.html", "[~get twice~][~get x~][~get x~]")});
  EXPECT_EQ(r.out, "[T][X][X]");
}

TEST_F(GetQuery, NoValueServicePrintsNothing) {
  const auto r = page({tmpl("t.html", "a~get x~b\n")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ab\n");
}

using Dispatch = PageCase;

TEST_F(Dispatch, KeywordsAndTheirOutputInPlace) {
  write_file("/var/run/model-no", "GW8-MDM\n");
  const auto r = page({tmpl("t.html",
                            "a~webscript modelno~b\n"
                            "c~webscript Modelno~d\n"
                            "e~webscript  modelno   extra words~f\n"
                            "g~webscript~h\n"
                            "i~webscript not_a_keyword~j\n"
                            "k~webscript lb_ldjob_statsXYZ~l\n")});
  // A keyword in lower case, extra words ignored; nothing for the others.
  EXPECT_TRUE(r.out.starts_with("a1b\ncd\ne1f\ngh\nij\nk")) << r.out;
  // lb_ldjob_stats without the load-balancing file prints its one message.
  expect_golden("keywords in place", r.out);
}

TEST_F(Dispatch, SmsUsersWordListIsTraced) {
  write_file("/var/run/mypagewright", "earlier\n");
  auto r = page({tmpl("smsUsers.html", "<p>~webscript sms_users~</p>\n"), "3"});
  EXPECT_EQ(r.out, "<p></p>\n");
  EXPECT_EQ(read_file("/var/run/mypagewright"),
            "earlier\nsms_users\nargv[0] -  webscript\nargv[1] -  sms_users\nargv[2] -  3\n");

  // The address book's three arguments, after a word of the directive
  // itself; words beyond the tenth are dropped.
  ::unlink("/var/run/mypagewright");
  r = page({tmpl("smsPhone.html", "~webscript sms_users w3 w4 w5 w6 w7~\n"), "[null]", "1", "5"});
  EXPECT_EQ(read_file("/var/run/mypagewright"),
            "sms_users\nargv[0] -  webscript\nargv[1] -  sms_users\nargv[2] -  w3\n"
            "argv[3] -  w4\nargv[4] -  w5\nargv[5] -  w6\nargv[6] -  w7\nargv[7] -  [null]\n"
            "argv[8] -  1\nargv[9] -  5\n");
}

using ModelBlock = PageCase;

TEST_F(ModelBlock, PrintedOnlyOnItsModel) {
  const std::string t = tmpl("t.html",
                             "top\n"
                             "<!--STARTTAG eightmodems-->\n"
                             "eight ~webscript modelno~\n"
                             "<!--ENDTAG-->\n"
                             "<!--STARTTAG fourmodems-->\n"
                             "four\n"
                             "<!--ENDTAG-->\n"
                             "bottom\n");
  struct Case {
    const char* model;  // nullptr: no model file
    const char* page;
  } cases[] = {
      // clang-format off
      {"GW4-MDM\n", "top\n<!--ENDTAG-->\n<!--STARTTAG fourmodems-->\nfour\n<!--ENDTAG-->\nbottom\n"},
      {"GW8-MDM\n",
       "top\n<!--STARTTAG eightmodems-->\neight 1\n<!--ENDTAG-->\n<!--ENDTAG-->\nbottom\n"},
      {nullptr, "top\n<!--ENDTAG-->\n<!--ENDTAG-->\nbottom\n"},
      // clang-format on
  };
  for (const Case& c : cases) {
    ::unlink("/var/run/model-no");
    if (c.model != nullptr) write_file("/var/run/model-no", c.model);
    EXPECT_EQ(page({t}).out, c.page) << (c.model ? c.model : "no model file");
  }
}

using Identity = PageCase;

TEST_F(Identity, GeneratorsByModelAndWifiSettings) {
  const std::string t = tmpl("t.html",
                             "~webscript modelno~|~webscript model_info wireless~|"
                             "~webscript model_info wifi-independant~|~webscript model_info~|"
                             "~webscript model_info other~|~webscript get_prod_variant~|"
                             "~webscript get_spec_prod_variant~");
  const std::string one = "value=\"GW1MD\">";
  struct Case {
    const char* model;
    const char* wifi_config;  // nullptr: no file
    std::string page;
  } cases[] = {
      // clang-format off
      {"AUTO\n", nullptr, "0|0|0|||"},
      {"AUTO", nullptr, "0|0|0|||"},  // no final newline: still AUTO
      {"GW8-MDM\n", nullptr, "1|0|0|||"},
      {"540-P1-K2-ZZ\n", nullptr, "4|0|0|||"},
      {"GW4-MDM-P2-Q1\n", "wifi-ind-subnet=enable\n", "2|1|1|||"},
      {"GW4-MDM-P2-Q1\n", "wifi-ind-subnet=disable\n", "2|1|0|||"},
      {"GW4-MDM-P2-Q1\n", "other=1\nwifi-ind-subnet=e\n", "2|1|1|||"},
      {"GW4-MDM-P2-Q1\n", nullptr, "2|1|0|||"},
      {"X-Q2\n", "wifi-ind-subnet=enable\n", "1|0|0|||"},
      // clang-format on
  };
  for (const Case& c : cases) {
    write_file("/var/run/model-no", c.model);
    ::unlink("/var/config/wifi_ap_config");
    if (c.wifi_config != nullptr) write_file("/var/config/wifi_ap_config", c.wifi_config);
    const std::string out = page({t}).out;
    EXPECT_EQ(out.substr(0, out.find("<input")), c.page) << c.model << " " << (c.wifi_config ? c.wifi_config : "");
  }
}

// Eight and four modems have their own variants, every other box the
// single modem's.
TEST_F(Identity, ProductVariantsByModemCount) {
  const std::string t = tmpl("t.html", "~webscript get_prod_variant~\n~webscript get_spec_prod_variant~");
  for (const char* model : {"GW8-MDM\n", "GW4-MDM-X\n", "gw4-mdm\n", static_cast<const char*>(nullptr)}) {
    ::unlink("/var/run/model-no");
    if (model != nullptr) write_file("/var/run/model-no", model);
    expect_golden(model ? model : "no model file", page({t}).out);
  }
}

using SendMsg = PageCase;

TEST_F(SendMsg, RendersNothingAndReadsNoTemplate) {
  start_values("x=X\n");
  // No login session: nothing is sent anywhere, nothing printed.
  const auto r = page({"/sendmsg", "0712345678*^*hello"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(received().empty());
  const std::string pw = testsupport::binary("pagewright/pagewright");
  EXPECT_EQ(read_file("/var/run/page_wright_test"), "argc - 3\n" + pw + " /sendmsg 0712345678*^*hello \n");
}

}  // namespace
