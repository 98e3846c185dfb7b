// Page rules: the argument string each template path passes on.
#include "pagewright/engine/page_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pagewright;

namespace {

PageRule rule(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  return choose_page_rule(path, views);
}

TEST(PageRules, ArgumentStringByPathAndCount) {
  struct Case {
    std::string path;
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      // clang-format off
      // exactly 2
      {"/www/dhcpRange.html", {"a", "b"}, " a b "},
      {"/www/dhcpRange.html", {"a"}, ""},
      {"/www/dhcpRange.html", {"a", "b", "c"}, ""},
      {"/smsGroups.html", {"4"}, ""},
      {"/smsGroups.html", {"4", "1"}, " 4 1 "},
      {"/smsEditgrp.html", {"g", "11"}, " g 11 "},
      // exactly 1
      {"/vpnIkeEdit.html", {"x"}, " x "},
      {"/vpnManualEdit.html", {}, ""},
      {"/proxyURLEdit.html", {"x", "y"}, ""},
      {"/smsEditno.html", {"7"}, " 7 "},
      {"/smsUsers.html", {"3"}, " 3 "},
      {"/trigTriggersedit.html", {"2"}, " 2 "},
      {"/trigTriggers.html", {"2"}, " 2 "},
      {"/viewAuthlist.html", {"1"}, " 1 "},
      // exactly 3
      {"/smsPhone.html", {"[null]", "1", "5"}, " [null] 1 5 "},
      {"/smsPhone.html", {"[null]", "1"}, ""},
      {"/statsAndLogsdhcpIPs.html", {"a", "b", "c"}, " a b c "},
      // first 1 / first 2: taken whatever the count; missing ones are not invented
      {"/statsLivelog.html", {"1", "2", "3"}, " 1 "},
      {"/statsLivelog.html", {}, ""},
      {"/statsCorvane.html", {"9"}, " 9 "},
      {"/lbdetails.html", {"1", "2"}, " 1 "},
      {"/smsInbox.html", {"1", "11", "x"}, " 1 11 "},
      {"/smsInbox.html", {"1"}, " 1 "},
      // viewGrp: one, or the first two of more
      {"/viewGrp.html", {"1"}, " 1 "},
      {"/viewGrp.html", {"1", "2", "3"}, " 1 2 "},
      {"/viewGrp.html", {}, ""},
      // the argument joined with the path into one word
      {"/www/trigSmsedit.html", {"5"}, " 5/www/trigSmsedit.html "},
      {"/www/trigSmsedit.html", {"5", "6"}, ""},
      {"/viewPhoneBook.html", {"a", "b"}, " a b "},
      // no rule
      {"/home.html", {"a", "b"}, ""},
      {"/SMSGROUPS.HTML", {"4", "1"}, ""},
      // clang-format on
  };
  for (const Case& c : cases) {
    const PageRule r = rule(c.path, c.args);
    EXPECT_EQ(r.argument_string, c.expected) << c.path << " with " << c.args.size();
    EXPECT_EQ(r.kind, PageKind::render) << c.path;
  }
}

TEST(PageRules, FirstMatchInTableOrder) {
  // Both names occur: the earlier rule (exactly 2) wins over the later one
  // (exactly 1).
  EXPECT_EQ(rule("/smsGroups.html/smsUsers.html", {"1", "2"}).argument_string, " 1 2 ");
  EXPECT_EQ(rule("/smsGroups.html/smsUsers.html", {"1"}).argument_string, "");
  // "/sendmsg" is the last rule: a path holding an earlier name renders.
  EXPECT_EQ(rule("/smsPhone.html/sendmsg", {"a"}).kind, PageKind::render);
  EXPECT_EQ(rule("/sendmsg", {"a"}).kind, PageKind::sendmsg);
  EXPECT_EQ(rule("/cgi/sendmsg", {}).kind, PageKind::sendmsg);
}

TEST(PageRules, OnlyTheAddressBookViewsTraceTheirArguments) {
  for (const char* path : {"/viewPhoneBook.html", "/viewPhone.html", "/viewPhAuthusrs.html"}) {
    EXPECT_TRUE(rule(path, {"a", "b"}).trace_arguments) << path;
    EXPECT_TRUE(rule(path, {"a"}).trace_arguments) << path;  // traced even when empty
  }
  EXPECT_FALSE(rule("/smsGroups.html", {"a", "b"}).trace_arguments);
  EXPECT_FALSE(rule("/home.html", {}).trace_arguments);
}

TEST(PageRules, ArgumentStringNeverExceedsItsLimit) {
  // Blank, 127, blank, 128, final blank: 258 characters fit exactly; one
  // more and the second argument is dropped, the first kept whole.
  const std::string a(127, 'a'), b(128, 'b'), b2(129, 'b'), huge(300, 'h');
  EXPECT_EQ(rule("/dhcpRange.html", {a, b}).argument_string.size(), argument_string_max);
  EXPECT_EQ(rule("/dhcpRange.html", {a, b}).argument_string, " " + a + " " + b + " ");
  EXPECT_EQ(rule("/dhcpRange.html", {a, b2}).argument_string, " " + a + " ");
  const std::string exact(argument_string_max - 2, 'x');
  EXPECT_EQ(rule("/smsUsers.html", {exact}).argument_string, " " + exact + " ");
  EXPECT_EQ(rule("/smsUsers.html", {exact + "x"}).argument_string, "");
  EXPECT_EQ(rule("/smsPhone.html", {huge, "1", "5"}).argument_string, "");
  EXPECT_EQ(rule("/trigSmsedit.html", {huge}).argument_string, "");
  for (const auto& args : {std::vector<std::string>{a, b2, b2}, {huge, huge, huge}})
    EXPECT_LE(rule("/smsPhone.html", args).argument_string.size(), argument_string_max);
}

TEST(SendmsgRequest, FormatsAndCutsTheRequest) {
  EXPECT_EQ(sendmsg_request("9876*^*hello"), "send-sms 9876*^*hello");
  EXPECT_EQ(sendmsg_request(""), "send-sms ");
  const std::string request = sendmsg_request(std::string(400, 'm'));
  EXPECT_EQ(request.size(), sendmsg_request_size - 1);
  EXPECT_EQ(request, "send-sms " + std::string(sendmsg_request_size - 1 - 9, 'm'));
}

}  // namespace
