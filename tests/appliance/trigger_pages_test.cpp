// The trigger, add and edit pages through the real appliance over HTTP:
// each rendered for both roles, their forms posted as the page scripts
// post them, the result seen in the list pages.
#include "running_appliance.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using namespace appliance_test;

// Only the values are escaped; names go out as they are, so they must be plain words. Letters,
// digits, '-', '_' and '.' pass, and any other byte becomes % and two hex digits: "+491" goes out
// as %2B491, since a bare '+' would be read as a space in a form body.
std::string form_encoded(const std::vector<std::pair<std::string, std::string>>& fields) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += name + "=";
    // Unsigned, so that a byte from 0x80 up gives c >> 4 between 8 and 15 and not a negative index
    // into hex: byte 0xC3 becomes %C3.
    for (unsigned char c : value) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.') {
        out += char(c);
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
  }
  return out;
}

// GoogleTest builds a new fixture object for each test, so each test has its own RunningAppliance
// and logs in afresh. SetUp() fills both roles' cookies and form tokens, which page() and post()
// then choose between.
class TriggerPages : public ::testing::Test {
 protected:
  void SetUp() override {
    START_OR_SKIP(app_, 1);
    const auto ok = http(app_.port(), "POST", "/login", "", "username=admin&password=admin");
    admin_ = session_cookie(ok);
    const auto t = ok.find("gw_form_token=");
    ASSERT_NE(t, std::string::npos);
    // The token is the 32 characters after "gw_form_token=", which is 14 long. The assertion has
    // to come first: npos + 14 wraps round to 13, and substr would then return part of the
    // response as if it were a token.
    token_ = ok.substr(t + 14, 32);
    const auto u = http(app_.port(), "POST", "/login", "", "username=user&password=user");
    user_ = session_cookie(u);
    const auto ut = u.find("gw_form_token=");
    ASSERT_NE(ut, std::string::npos);
    user_token_ = u.substr(ut + 14, 32);
  }

  // The target comes without its leading slash and may carry a query. An empty who stands for the
  // administrator's session, so a request without any session cannot be made through here.
  std::string page(const std::string& target, const std::string& who = "") {
    return body_of(http(app_.port(), "GET", "/" + target, who.empty() ? admin_ : who));
  }
  // The answer page's result text ("OK", or the refusal).
  std::string post(std::vector<std::pair<std::string, std::string>> fields, bool as_user = false) {
    // The fields come by value, so the token is added to a copy and a caller can post the same
    // list again, as is done with join below. Token and cookie are both chosen by as_user and so
    // belong to the same login.
    fields.emplace_back("form_token", as_user ? user_token_ : token_);
    const std::string body =
        body_of(http(app_.port(), "POST", "/action", as_user ? user_ : admin_, form_encoded(fields)));
    // The opening tag is 15 characters long, hence the offsets. An answer without it is returned
    // whole, so a failed comparison with "OK" prints what the server really sent.
    const auto at = body.find("<p id=\"result\">");
    return at == std::string::npos ? body : body.substr(at + 15, body.find("</p>", at) - at - 15);
  }

  RunningAppliance app_;
  std::string admin_, user_, token_, user_token_;
};

// The script line that would send a browser on to the error page. The tests look for it to be
// absent from the pages they fetch.
constexpr const char* access_redirect = "window.location.href='accessError.html'";

TEST_F(TriggerPages, EveryNewPageRendersAndSendsTheOrdinaryUserAway) {
  // The edit pages are asked for position 1 although this test has not added a trigger or an entry
  // yet; they must still come out complete, down to the closing html tag.
  for (const char* name : {"trigSmsadd.html", "trigSmsedit.html?1&1", "trigSms.html?1&1", "trigTriggers.html?1&1",
                           "trigTriggersedit.html?1&1", "trigPreconfadd.html", "smsAddno.html", "smsAddgrp.html",
                           "smsAdduser.html", "smsEditno.html?1&1"}) {
    const std::string a = page(name), u = page(name, user_);
    EXPECT_NE(a.find("src=\"js/triggers.js\""), std::string::npos) << name;
    EXPECT_NE(a.find("</html>"), std::string::npos) << name;
    EXPECT_EQ(a.find(access_redirect), std::string::npos) << name;
    // The front refuses the administrator's page: the access error page
    // in its place, the page itself never rendered.
    EXPECT_NE(u.find("id=\"access_error\""), std::string::npos) << name;
    EXPECT_EQ(u.find(access_redirect), std::string::npos) << name;
  }
  // The page they are sent to, with a menu for either role.
  for (const std::string* who : {&admin_, &user_}) {
    // The error page must not hold the redirect itself, or a browser would load it again and
    // again.
    const std::string e = page("accessError.html", *who);
    EXPECT_NE(e.find("id=\"access_error\""), std::string::npos);
    EXPECT_EQ(e.find(access_redirect), std::string::npos);
  }
  // The add page's selectors and the authentic list as options.
  ASSERT_EQ(post({{"verb", "add-auth"}, {"name", "Ann"}, {"number", "+491"}}), "OK");
  const std::string add = page("trigSmsadd.html");
  // An option's value joins name and number with ^|^, while its label is the name alone. Priority
  // 2 is the one selected at first.
  for (const char* part : {"id=\"enctypes\"", "id=\"priorityopt\"", "<option value=2 selected>Normal</option>",
                           "<option value=\"Ann^|^+491\">Ann</option>", "id=\"togrps\"", "id=\"tonos\"",
                           "id=\"trigmsg\"", "id=\"sms\"", "id=\"authenticate\"", "id=\"addrbk\""})
    EXPECT_NE(add.find(part), std::string::npos) << part;
  EXPECT_NE(page("smsAdduser.html").find("cannot be added here"), std::string::npos);
}

TEST_F(TriggerPages, BroadcastTriggersAreAddedEditedAndDeletedThroughTheForms) {
  // The entry and the group come first because the trigger below names both: Ann with her number
  // as a permitted user, Night shift as the receiving group.
  ASSERT_EQ(post({{"verb", "add-entry"}, {"name", "Ann"}, {"number", "+491"}, {"description", ""}}), "OK");
  ASSERT_EQ(post({{"verb", "add-members"}, {"group", "Night shift"}, {"numbers", "+491"}}), "OK");
  // The order matters, as later lines change fields by index: 3 is the trigger message and 5 the
  // groups. The group ends in a line break, as a text area may post it, and the broadcast holds a
  // tag so that the list page's escaping can be seen.
  const std::vector<std::pair<std::string, std::string>> join = {// clang-format off
      {"verb", "add-trigger"}, {"encoding", "0"},          {"priority", "3"},
      {"trigger", "JOIN"},     {"broadcast", "Welcome <b>"}, {"groups", "Night shift\r\n"},
      {"authenticate", "YES"}, {"users", "Ann,+491"}};
  // clang-format on
  EXPECT_NE(post(join, true).find("only the administrator"), std::string::npos);
  // This also shows that the ordinary user's refused post stored nothing: a stored JOIN would make
  // this one a duplicate, which the next post shows to be refused.
  ASSERT_EQ(post(join), "OK");
  EXPECT_NE(post(join).find("ERROR"), std::string::npos);  // the trigger message is taken
  // Index 5 names a group that was never made. The trigger message at index 3 is changed as well,
  // so that the refusal cannot come from JOIN being taken.
  auto refused = join;
  refused[5].second = "Nobody";
  refused[3].second = "OTHER";
  EXPECT_NE(post(refused).find("ERROR"), std::string::npos);

  std::string list = page("trigSms.html?1&1");
  EXPECT_NE(list.find("name=\"trig1\"> JOIN </textarea>"), std::string::npos) << list;
  // The tag typed into the broadcast must come back as text and not as markup.
  EXPECT_NE(list.find("Welcome &lt;b&gt;"), std::string::npos) << list;
  // Priority 3 is listed as High; the edit below to priority 1 is listed as Low.
  EXPECT_NE(list.find(">High</td>"), std::string::npos);
  EXPECT_NE(list.find(">Enabled</td>"), std::string::npos);
  EXPECT_NE(list.find("deltrig('1')"), std::string::npos);

  std::string edit = page("trigSmsedit.html?1&1");
  EXPECT_NE(edit.find("id=indexno name=indexno value=\"1\""), std::string::npos) << edit;
  EXPECT_NE(edit.find("<option value=\"Night shift\">Night shift</option>"), std::string::npos);
  EXPECT_NE(edit.find("<option value=\"Ann^|^+491^|^\">Ann</option>"), std::string::npos);
  // The box is checked because the trigger was saved with authenticate YES. After the edit to NO,
  // the same handler is followed directly by the closing bracket.
  EXPECT_NE(edit.find("onclick='authlistval();' checked"), std::string::npos);

  // Saved as Unicode: the page script posts the stored form.
  ASSERT_EQ(post({{"verb", "edit-trigger"},
                  {"position", "1"},
                  {"encoding", "2"},
                  {"priority", "1"},
                  {"trigger", "004A0049"},
                  {"broadcast", "0048"},
                  {"groups", "Night shift"},
                  {"authenticate", "NO"},
                  {"users", ""}}),
            "OK");
  // The same edit with the trigger given as plain letters. Encoding 2 wants four hex digits for
  // each character, so "JI" is refused, and the list fetched next must still show the values of
  // the accepted edit.
  EXPECT_NE(post({{"verb", "edit-trigger"},
                  {"position", "1"},
                  {"encoding", "2"},
                  {"priority", "1"},
                  {"trigger", "JI"},
                  {"broadcast", "0048"},
                  {"groups", "Night shift"},
                  {"authenticate", "NO"},
                  {"users", ""}})
                .find("ERROR"),
            std::string::npos);
  list = page("trigSms.html?1&1");
  // The stored 004A0049 is shown by character, in lower-case hex without leading zeros: 004A
  // becomes 4a and 0049 becomes 49, joined by a semicolon.
  EXPECT_NE(list.find("name=\"trig1\"> 4a;49 </textarea>"), std::string::npos) << list;
  EXPECT_NE(list.find(">Low</td>"), std::string::npos);
  edit = page("trigSmsedit.html?1&1");
  EXPECT_NE(edit.find("edit_getUnicodeLink(0)"), std::string::npos);
  EXPECT_NE(edit.find("onclick='authlistval();' >"), std::string::npos);

  // Only one trigger exists, so position 2 names nothing and must be refused without touching
  // position 1.
  EXPECT_NE(post({{"verb", "delete-triggers"}, {"positions", "2"}}).find("ERROR"), std::string::npos);
  ASSERT_EQ(post({{"verb", "delete-triggers"}, {"positions", "1"}}), "OK");
  list = page("trigSms.html?1&1");
  EXPECT_EQ(list.find("trig1"), std::string::npos);
  // A page that failed to load would have no "trig1" either, so the heading proves that the
  // emptied list was really rendered.
  EXPECT_NE(list.find("Broadcast Triggers"), std::string::npos) << list;
}

// Nothing is added first: the action triggers are there from the start, and the form can only edit
// them. Position 2 is changed and its neighbour checked to have stayed the same.
TEST_F(TriggerPages, ActionTriggersChangeOnlyTheirMessageEncodingAndAuthentication) {
  std::string list = page("trigTriggers.html?1&1");
  for (const char* part : {"value=\"Add Number to Address Book\"", "value=\"Delete a Group\"", ">ADDGRP</textarea>",
                           "trigTriggersedit.html?1&5"})
    EXPECT_NE(list.find(part), std::string::npos) << part << "\n" << list;
  // The number after the ampersand is the action's position, which the page carries back in its
  // indexno field.
  const std::string edit = page("trigTriggersedit.html?1&2");
  EXPECT_NE(edit.find("name=indexno id=indexno value=\"2\""), std::string::npos) << edit;
  EXPECT_NE(edit.find("Create new Group or Add Number to Group"), std::string::npos);
  EXPECT_NE(edit.find("id=\"authenticate\" name=\"authenticate\" checked"), std::string::npos);
  EXPECT_NE(
      post({{"verb", "edit-action"}, {"position", "2"}, {"encoding", "0"}, {"text", "GRP"}, {"authenticate", "NO"}},
           true)
          .find("only the administrator"),
      std::string::npos);
  ASSERT_EQ(
      post({{"verb", "edit-action"}, {"position", "2"}, {"encoding", "0"}, {"text", "GRP"}, {"authenticate", "NO"}}),
      "OK");
  // Position 6 is past the last action, as the list's links go up to 5, so the edit is refused.
  EXPECT_NE(post({{"verb", "edit-action"}, {"position", "6"}, {"encoding", "0"}, {"text", "X"}, {"authenticate", "NO"}})
                .find("ERROR"),
            std::string::npos);
  list = page("trigTriggers.html?1&1");
  EXPECT_NE(list.find(">GRP</textarea>"), std::string::npos) << list;
  EXPECT_NE(list.find("id=auth2>Disabled</td>"), std::string::npos) << list;
  // Position 1 keeps its authentication, so the edit reached only the action it named.
  EXPECT_NE(list.find("id=auth1>Enabled</td>"), std::string::npos);
}

// One number is followed through the pages: Bob is added as +492, edited to +4922 and then put
// into a group under the new number.
TEST_F(TriggerPages, TheAddAndEditFormsOfTheBookGroupsAndPreconfiguredMessages) {
  // The add form's fields, as the browser posts them.
  ASSERT_EQ(post({{"verb", "add-entry"}, {"name", "Ann"}, {"number", "+491"}, {"description", "first"}}), "OK");
  ASSERT_EQ(post({{"verb", "add-entry"}, {"name", "Bob"}, {"number", "+492"}, {"description", ""}}), "OK");
  // The edit page shows entry 2 of the last listing; its number is the old number.
  ASSERT_NE(page("smsPhone.html?1&[null]&1&5").find("+492"), std::string::npos);
  // The 2 counts within the listing fetched just before, so that request has to stay ahead of this
  // one. Bob is the second entry there.
  const std::string edit = page("smsEditno.html?1&2");
  EXPECT_NE(edit.find("id=newphno class=inputbox maxLength=50 value=\"+492\""), std::string::npos) << edit;
  EXPECT_NE(edit.find("name=\"old_number\" id=\"old_number\""), std::string::npos);
  // The old number travels in a field but has no visible label. The search minds case and the
  // space, so the field name old_number does not match it.
  EXPECT_EQ(edit.find("Old number"), std::string::npos);
  // The entry is found by old_number, which lets name, number and description all change in one
  // post.
  ASSERT_EQ(post({{"verb", "edit-entry"},
                  {"old_number", "+492"},
                  {"name", "Bob B"},
                  {"number", "+4922"},
                  {"description", "moved"}}),
            "OK");
  const std::string book = page("smsPhone.html?1&[null]&1&5");
  EXPECT_NE(book.find(" Bob B "), std::string::npos) << book;
  // The old number is the beginning of the new one, so a search for +492 would match here too; the
  // test looks for the longer one.
  EXPECT_NE(book.find("+4922"), std::string::npos);

  // Several numbers go in one field, separated by spaces.
  ASSERT_EQ(post({{"verb", "add-members"}, {"group", "Team"}, {"numbers", "+491 +4922"}}), "OK");
  EXPECT_NE(page("smsGroups.html?1&0&1").find(" Team "), std::string::npos);

  // A pre-configured message in its stored form; one that is not is refused.
  ASSERT_EQ(post({{"verb", "add-preconf"}, {"encoding", "2"}, {"text", "00480069"}}), "OK");
  EXPECT_NE(post({{"verb", "add-preconf"}, {"encoding", "2"}, {"text", "Hi"}}).find("ERROR"), std::string::npos);
  // 00480069 is listed as 48;69, in the same form as a Unicode trigger. The page is fetched a
  // second time only if the check fails, to print it.
  EXPECT_NE(page("trigPreconfsms.html?1&1").find(">48;69</textarea>"), std::string::npos)
      << page("trigPreconfsms.html?1&1");
}

}  // namespace
