// Group pages through the real pagewright against the SMS server double:
// the group list, the group pick list and the member page.
#include "tests/pages/engine/page_case.h"

#include <optional>
#include <string>
#include <vector>

using namespace pagecase;

namespace {

// The member result file: length-prefixed records.
std::string rec(const std::string& body) { return result_record(body, "\x01\x02\x03"); }
// The third field is a fixed "note". It does not appear in the rows the tests expect.
std::string member(const std::string& name, const std::string& number) {
  return rec(name + "^|^" + number + "^|^" + "note^|^");
}
// In the member file the total is a record like the members, while the group listing has it as a
// plain line.
std::string member_total(int count) { return rec("MAX_ELEMENTS=" + std::to_string(count)); }
// The number goes with the name: Member11 has 2011. A later page can thus be built by starting at
// 11.
std::string members(int first, int count) {
  std::string out;
  for (int i = first; i < first + count; ++i) out += member("Member" + n(i), n(2000 + i));
  return out;
}

// The group listing: one name per line, then the total line.
std::string group_lines(int first, int count) {
  std::string out;
  for (int i = first; i < first + count; ++i) out += "Group" + n(i) + "\n";
  return out;
}
std::string group_total(int count) { return "MAX_ELEMENTS=" + std::to_string(count) + "\n"; }

// The two paths differ by a single letter. The pages learn them from the server's reply, so a test
// must write the same file that it names in serve.
constexpr const char* groups_file = "/var/run/sms_groups_result";
constexpr const char* members_file = "/var/run/sms_group_result";

class Groups : public PageCase {
 protected:
  void SetUp() override {
    PageCase::SetUp();
    if (IsSkipped()) return;
    sign_in(7);
  }
  testsupport::RunResult group_list(const std::string& first, const std::string& start) {
    return render("smsGroups.html", "<t>~webscript group_list~</t>\n", {first, start});
  }
  testsupport::RunResult group_pick(const std::vector<std::string>& words) {
    return render("viewGrp.html", "<t>~webscript group_display~</t>\n", words);
  }
  testsupport::RunResult group_members(const std::string& name, const std::string& start) {
    return render("smsEditgrp.html", "<t>~webscript group~</t>\n", {name, start});
  }
};

// Three groups in full: ids from 1, the first two rows white, the working
// Create button, no pagination bar for one page.
TEST_F(Groups, GroupListInFull) {
  serve({{"get-sms groups", groups_file}});
  write_file(groups_file, "Family\nWork Team\nClub\n" + group_total(3));
  const auto r = group_list("0", "1");
  EXPECT_EQ(r.status, 0);
  expect_golden("three groups", r.out);
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms groups 1^|^"}));
}

// Up to 49 groups Create leads to the add page; from 50 on it only warns.
// Without a total line the total counts as 0; more than one page has a bar.
TEST_F(Groups, GroupLimit) {
  for (const std::string& total_line :
       {std::string(), group_total(1), group_total(49), group_total(50), group_total(120)}) {
    SCOPED_TRACE(total_line);
    serve({{"get-sms groups", groups_file}});
    write_file(groups_file, group_lines(1, 10) + total_line);
    expect_golden("total line " + total_line, group_list("0", "1").out);
  }
}

// Start index 11: the request carries the word 11, the rows are numbered
// from 1 again, and the bar links the other pages with the first argument.
TEST_F(Groups, SecondPageOfGroups) {
  serve({{"get-sms groups", groups_file}});
  write_file(groups_file, group_lines(11, 10) + group_total(25));
  expect_golden("second page", group_list("0", "11").out);
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms groups 11^|^"}));
}

TEST_F(Groups, GroupListWithoutGroups) {
  struct Case {
    std::string name, reply;
    std::optional<std::string> file;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"error answer", "ERROR no groups", std::nullopt},
      {"silent server", "@silent", std::nullopt},
      {"missing result file", "/var/run/none", std::nullopt},
      {"empty result file", groups_file, ""},
      {"only the total", groups_file, group_total(0)},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve({{"get-sms groups", c.reply}});
    put_file(groups_file, c.file);
    expect_golden("list " + c.name, group_list("0", "1").out);
    expect_golden("pick " + c.name, group_pick({"0", "1"}).out);
  }
}

// A group line is read 51 characters at a time: a 60-character line is two
// groups. Group names are escaped for text, script string and attribute.
TEST_F(Groups, LongLinesAndHostileNames) {
  serve({{"get-sms groups", groups_file}});
  const std::string long_name(60, 'g');
  write_file(groups_file, long_name + "\nTom's <b>\"x\"</b>&\n" + group_total(3));
  const std::string out = group_list("0", "1").out;
  expect_golden("long and hostile names", out);
  EXPECT_NE(out.find("editgrp('Tom\\x27s \\x3cb\\x3e\\x22x\\x22\\x3c/b\\x3e\\x26');"), std::string::npos);
  EXPECT_NE(out.find("value=\"Tom&#39;s &lt;b&gt;&quot;x&quot;&lt;/b&gt;&amp;\""), std::string::npos);
  EXPECT_EQ(out.find("<b>\"x"), std::string::npos);
  // The pagination word comes from the request.
  write_file(groups_file, group_lines(1, 10) + group_total(30));
  const std::string bar = group_list("\"><i>", "1").out;
  expect_golden("hostile pagination word", bar);
  EXPECT_NE(bar.find("<a href=\"smsGroups.html?7&&quot;&gt;&lt;i&gt;&11\">"), std::string::npos);
  EXPECT_EQ(bar.find("<i>"), std::string::npos);
}

// Cut files, binary bytes and markup in the result files: every page ends
// normally and no markup from them reaches the page as it stands.
TEST_F(Groups, CutAndBinaryResultFiles) {
  struct Case {
    std::string name, groups, members;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"binary bytes", std::string("\xff<i>\x01\0</i>\n\x80\xfe<b>x\n", 15) + group_total(2),
       std::string("\0\xff\xfe<b>x", 7)},
      {"cut short", "<i>Fam", "90   <b>x^|^"},
      {"length beyond the file", group_total(25).substr(0, 14), "999999999   <b>x^|^1^|^^|^"},
      {"markup after a zero byte", "Team\n" + group_total(1),
       rec(std::string("<b>x\0^|^", 8) + "1^|^^|^") + member("<b>x", "<i>") + member_total(2)},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve({{"get-sms groups", groups_file}, {"get-sms group ", members_file}});
    write_file(groups_file, c.groups);
    write_file(members_file, c.members);
    const std::vector<testsupport::RunResult> runs = {group_list("0", "1"), group_pick({"0", "1"}),
                                                      group_members("Team", "1")};
    for (const auto& r : runs) {
      EXPECT_EQ(r.status, 0);
      EXPECT_FALSE(r.timed_out);
      EXPECT_TRUE(r.out.starts_with("<t>") && r.out.ends_with("</t>\n")) << r.out;
      for (const char* raw : {"<i>", "</i>", "<b>x"}) EXPECT_EQ(r.out.find(raw), std::string::npos) << raw;
    }
  }
}

// --- Group pick list ---------------------------------------------------------------

TEST_F(Groups, GroupPickListInFull) {
  serve({{"get-sms groups", groups_file}});
  write_file(groups_file, "Family\nWork \"Team\"\n" + group_total(2));
  const std::string out = group_pick({"0", "1"}).out;
  expect_golden("two groups", out);
  EXPECT_NE(out.find("value=\"Work &quot;Team&quot;\""), std::string::npos);
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms groups 1^|^"}));
}

// The pick list's page rule takes one argument, or the first two: without
// a start index the first page is asked for. Rows are numbered from the
// start index's place in its page.
TEST_F(Groups, GroupPickListArguments) {
  struct Case {
    std::vector<std::string> words;
    std::string request;
  };
  const std::vector<Case> cases = {{{}, "get-sms groups 1^|^"},
                                   {{"0"}, "get-sms groups 1^|^"},
                                   {{"0", "21"}, "get-sms groups 21^|^"},
                                   {{"0", "11", "99"}, "get-sms groups 11^|^"}};
  for (const Case& c : cases) {
    std::string name = "words";
    for (const std::string& w : c.words) name += " " + w;
    SCOPED_TRACE(name);
    serve({{"get-sms groups", groups_file}});
    write_file(groups_file, group_lines(1, 10) + group_total(40));
    expect_golden(name, render("viewGrp.html", "~webscript group_display~", c.words).out);
    EXPECT_EQ(sms_requests(), (std::vector<std::string>{c.request}));
  }
}

// --- Member page -------------------------------------------------------------------------

// A name that carries its blank as "*^*" is asked for and shown with the
// blank; members are numbered from 0.
TEST_F(Groups, MemberPageInFull) {
  serve({{"get-sms group ", members_file}});
  write_file(members_file, member("Alice", "+49 171 555-0101") + member("Bob", "0171 5550102") + member_total(2));
  expect_golden("two members", group_members("My*^*Friends", "1").out);
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms group My Friends^|^1^|^"}));
}

// More than ten members: ten are shown, every further one only opens a
// row, and the total is still read, so the bar follows (its links call
// editgrp with the name and its blank). A later page numbers its rows from
// 0 as well.
TEST_F(Groups, MemberPageBeyondTen) {
  serve({{"get-sms group ", members_file}});
  write_file(members_file, members(1, 12) + member_total(25));
  const std::string out = group_members("My*^*Friends", "1").out;
  expect_golden("first page", out);
  EXPECT_EQ(out.find("Member11"), std::string::npos);

  write_file(members_file, members(11, 2) + member_total(12));
  expect_golden("second page", group_members("My*^*Friends", "11").out);
  EXPECT_EQ(sms_requests().back(), "get-sms group My Friends^|^11^|^");
}

// Without members the page has the rename form and "No Members in the
// group." only when the result file was read.
TEST_F(Groups, MemberPageWithoutMembers) {
  struct Case {
    std::string name, reply;
    std::optional<std::string> file;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"error answer", "ERROR", std::nullopt},
      {"silent server", "@silent", std::nullopt},
      {"missing result file", "/var/run/none", std::nullopt},
      {"empty result file", members_file, ""},
      {"only the total", members_file, member_total(0)},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve({{"get-sms group ", c.reply}});
    put_file(members_file, c.file);
    expect_golden(c.name, group_members("Team", "1").out);
  }
  // Without a group name nothing is asked for.
  serve({{"get-sms group ", members_file}});
  EXPECT_EQ(render("members.html", "<t>~webscript group~</t>\n").out, "<t></t>\n");
  EXPECT_TRUE(sms_requests().empty());
}

TEST_F(Groups, MemberPageEscapes) {
  serve({{"get-sms group ", members_file}});
  write_file(members_file, member("<b>Al'</b>", "\"+1\"") + members(2, 9) + member_total(11));
  const std::string out = group_members("a'b*^*\"<c>", "1").out;
  expect_golden("hostile names", out);
  EXPECT_NE(out.find("id=\"groupname\" value=\"a&#39;b &quot;&lt;c&gt;\""), std::string::npos);
  EXPECT_NE(out.find("<td class=celltop> &lt;b&gt;Al'&lt;/b&gt; </td><td class=celltop> \"+1\" </td>"),
            std::string::npos);
  EXPECT_NE(out.find("value=\"&lt;b&gt;Al&#39;&lt;/b&gt;\""), std::string::npos);
  EXPECT_NE(out.find("value=\"&quot;+1&quot;\""), std::string::npos);
  EXPECT_NE(out.find("javascript:editgrp('smsEditgrp.html?7','a\\x27b \\x22\\x3cc\\x3e','11');"), std::string::npos);
  EXPECT_EQ(out.find("<c>"), std::string::npos);
  EXPECT_EQ(sms_requests(), (std::vector<std::string>{"get-sms group a'b \"<c>^|^1^|^"}));
}

}  // namespace
