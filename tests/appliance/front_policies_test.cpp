// The web front's policies as pure functions: the login throttle, the
// session store's caps and time-outs, the roles, the /sendmsg request.
#include "bench/web-front/login_throttle.h"
#include "bench/web-front/own_pages.h"
#include "bench/web-front/page_locks.h"
#include "bench/web-front/roles.h"
#include "bench/web-front/sendmsg.h"
#include "bench/web-front/session_store.h"

#include <gtest/gtest.h>
#include <cstring>
#include <map>

namespace {

using namespace web_front;

TEST(LoginThrottle, DelayDoublesPerFailureBeyondTheFreeOnesUpToTheCap) {
  const ThrottlePolicy p;
  const std::pair<int, long> cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 4}, {7, 16}, {8, 30}, {500, 30}};
  for (const auto& [failures, delay] : cases) EXPECT_EQ(delay_after(failures, p), delay) << failures;
}

TEST(LoginThrottle, CountersPerNameAndAddressOnlyTheirOwnSuccessClearsOne) {
  const ThrottlePolicy p;
  std::vector<FailureCounter> c;
  const std::string admin = user_counter_key("admin"), user = user_counter_key("user"),
                    here = address_counter_key("127.0.0.1"), there = address_counter_key("10.0.0.2");
  for (int i = 0; i < 3; ++i) count_failure(c, admin, 100);
  EXPECT_EQ(wait_seconds(c, admin, 100, p), 1);
  EXPECT_EQ(wait_seconds(c, admin, 101, p), 0);
  EXPECT_EQ(wait_seconds(c, user, 100, p), 0);
  // Another account's success leaves the admin's counter as it was.
  count_failure(c, user, 100);
  clear_counter(c, user);
  EXPECT_EQ(wait_seconds(c, admin, 100, p), 1);
  // An address counts apart from the names.
  for (int i = 0; i < 5; ++i) count_failure(c, here, 200);
  EXPECT_EQ(wait_seconds(c, here, 200, p), 4);
  EXPECT_EQ(wait_seconds(c, there, 200, p), 0);
  take_back_failure(c, here);
  EXPECT_EQ(wait_seconds(c, here, 200, p), 2);
  // The file form, malformed lines skipped.
  const auto back = parse_counters(counters_text(c) + "junk\nuser:00 x 5\nuser:01 0 5\n");
  ASSERT_EQ(back.size(), c.size());
  EXPECT_EQ(wait_seconds(back, here, 200, p), 2);
  // A name with blanks or line breaks stays one key.
  EXPECT_EQ(user_counter_key("a b\n"), "user:6120620a");
  EXPECT_EQ(address_counter_key("a b\n"), "addr:a_b_");
}

TEST(LoginThrottle, ForgottenCountersGoAndTheOldestBeyondTheCap) {
  ThrottlePolicy p;
  p.max_counters = 2;
  std::vector<FailureCounter> c;
  count_failure(c, "user:01", 10);
  count_failure(c, "user:02", 2000);
  count_failure(c, "user:03", 2001);
  count_failure(c, "user:04", 2002);
  prune_counters(c, 2003, p);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].key, "user:04");
  EXPECT_EQ(c[1].key, "user:03");
}

TEST(LoginThrottle, LoginPostsFromAnotherSiteAreKnownByTheirOrigin) {
  const struct {
    const char* origin;
    const char* host;
    bool cross;
  } cases[] = {
      // clang-format off
      {"", "127.0.0.1:8080", false},  // no browser
      {"http://127.0.0.1:8080", "127.0.0.1:8080", false},
      {"https://gw.example", "gw.example", false},
      {"http://evil.example", "127.0.0.1:8080", true},
      {"http://127.0.0.1:8081", "127.0.0.1:8080", true},
      {"http://127.0.0.1:8080.evil.example", "127.0.0.1:8080", true},
      {"null", "127.0.0.1:8080", true},
      {"http://127.0.0.1:8080", "", true},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(cross_site_login(c.origin, c.host), c.cross) << c.origin << " " << c.host;
}

TEST(LoginThrottle, AuditNamesShowOnlyPrintableBytes) {
  EXPECT_EQ(audit_name("admin"), "admin");
  EXPECT_EQ(audit_name("a\"b\\c\nd\x01"), "a\\x22b\\x5cc\\x0ad\\x01");
  EXPECT_EQ(audit_name(std::string(100, 'x')).size(), 64u);
}

Session session(const std::string& user, std::uint32_t id, std::int64_t created, std::int64_t seen) {
  return {"h" + std::to_string(id), user, id, "t", created, seen};
}

TEST(SessionStore, AUsersFloodPushesOutOnlyThatUsersOldest) {
  SessionPolicy p;
  p.per_user = 3;
  std::vector<Session> store = {session("admin", 1, 100, 100)};
  for (std::uint32_t i = 2; i < 12; ++i) store = store_after_login(store, session("user", i, 100 + i, 100 + i), 200, p);
  ASSERT_EQ(store.size(), 4u);
  EXPECT_EQ(store[0].user, "admin");
  EXPECT_EQ(store[1].identity, 9u);
  EXPECT_EQ(store[3].identity, 11u);
}

TEST(SessionStore, IdleAndAbsoluteTimeOutsEndASession) {
  SessionPolicy p;
  p.idle_seconds = 60;
  p.lifetime_seconds = 600;
  EXPECT_TRUE(session_live(session("u", 1, 1000, 1000), 1059, p));
  EXPECT_FALSE(session_live(session("u", 1, 1000, 1000), 1060, p));
  EXPECT_TRUE(session_live(session("u", 1, 1000, 1590), 1599, p));
  EXPECT_FALSE(session_live(session("u", 1, 1000, 1599), 1600, p));
  EXPECT_EQ(cookie_max_age(session("u", 1, 1000, 1000), 1000, p), 600);
  EXPECT_EQ(cookie_max_age(session("u", 1, 1000, 1000), 1700, p), 0);
  const auto after = store_after_login({session("u", 1, 1000, 1000)}, session("v", 2, 2000, 2000), 2000, p);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].user, "v");
}

TEST(SessionStore, RecordsKeptByIdentityWhateverTheBytes) {
  std::string records;
  for (std::uint32_t id : {0x80000000u, 0xffffffffu, 7u}) records += session_record("u", "127.0.0.1", id);
  records += "short";
  const std::string kept = records_of(records, {session("u", 0xffffffffu, 0, 0), session("u", 7, 0, 0)});
  ASSERT_EQ(kept.size(), 2 * session_record_size);
  std::uint32_t id = 0;
  std::memcpy(&id, kept.data() + session_record_identity_offset, sizeof id);
  EXPECT_EQ(id, 0xffffffffu);
  EXPECT_TRUE(session_file_holds(records, 0x80000000u));
  EXPECT_FALSE(session_file_holds(records, 8u));
}

TEST(Roles, TheOrdinaryUserGetsHisMenusPagesOnly) {
  for (const char* page :
       {"home.html", "smsSend.html", "smsInbox.html", "smsInboxAll.html", "smsSent.html", "accessError.html"}) {
    EXPECT_TRUE(template_allowed(page, false)) << page;
    EXPECT_TRUE(template_allowed(page, true)) << page;
  }
  for (const char* page : {"smsAddressBook.html", "viewPhAuthusrs.html", "trigSms.html", "lbdetails.html",
                           "adminSettings.html", "newPage.html", "Home.html", "home.html.bak"}) {
    EXPECT_FALSE(template_allowed(page, false)) << page;
    EXPECT_TRUE(template_allowed(page, true)) << page;
  }
}

TEST(OwnPages, TheMenuOfTheRoleAndNoneBeforeALogin) {
  using web_front::PageRole;
  struct Case {
    PageRole role;
    const char* header;  // "" for none
    const char* main;
  };
  for (const auto& c : {Case{PageRole::none, "", "<main id=\"content\" class=\"message\">"},
                        Case{PageRole::administrator, "<script src=\"header.js\">", "<main id=\"content\">"},
                        Case{PageRole::user, "<script src=\"header_usr.js\">", "<main id=\"content\">"}}) {
    const std::string page = web_front::own_page(c.role, "Not found", "<p>x</p>");
    EXPECT_NE(page.find("<title>Not found</title>"), std::string::npos);
    EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"style.css\">"), std::string::npos);
    EXPECT_NE(page.find(std::string(c.main) + "<p>x</p></main>"), std::string::npos) << page;
    EXPECT_EQ(page.find("mainlinks(") != std::string::npos, *c.header != '\0') << page;
    if (*c.header) {
      EXPECT_NE(page.find(c.header), std::string::npos) << page;
    }
  }
  // The ordinary user's page never loads the administrator's header.
  EXPECT_EQ(web_front::own_page(PageRole::user, "t", "").find("\"header.js\""), std::string::npos);
}

TEST(PageLocks, PagesSharingFixedFilesNameThem) {
  EXPECT_EQ(shared_files_of("smsInbox.html"), std::vector<SharedFiles>{SharedFiles::inbox});
  EXPECT_EQ(shared_files_of("smsSent.html"), std::vector<SharedFiles>{SharedFiles::outbox});
  EXPECT_EQ(shared_files_of("viewPhone.html"), std::vector<SharedFiles>{SharedFiles::sms_results});
  EXPECT_EQ(shared_files_of("smsPhone.html"), std::vector<SharedFiles>{SharedFiles::sms_results});
  EXPECT_TRUE(shared_files_of("home.html").empty());
  EXPECT_STRNE(lock_file_of(SharedFiles::inbox), lock_file_of(SharedFiles::outbox));
}

struct SendCase {
  const char* name;
  std::map<std::string, std::string> form;
  std::string argument;  // "" when refused
  std::string error;
};

TEST(Sendmsg, TheRequestCarriesTheSessionsUserOrIsRefused) {
  const std::vector<SendCase> cases = {
      // clang-format off
      {"fields", {{"modem", "0"}, {"encoding", "0"}, {"recipients", "+4917011,+4917012"}, {"text", "Hi there"}},
       "0^|^0^|^+4917011]|[+4917012]|[^|^Hi there^|^user^|^", ""},
      {"fields with priority and the own name",
       {{"modem", "1"}, {"encoding", "0"}, {"recipients", "+4917011"}, {"text", "x"}, {"priority", "3"}, {"user", "user"}},
       "1^|^0^|^+4917011]|[^|^x^|^user^|^3^|^", ""},
      {"request without a user", {{"request", "0^|^0^|^+4917011]|[^|^Hi^|^"}}, "0^|^0^|^+4917011]|[^|^Hi^|^user^|^", ""},
      {"request with the own user and a priority", {{"request", "2^|^1^|^+49]|[+48]|[^|^Hi^|^user^|^1^|^"}},
       "2^|^1^|^+49]|[+48]|[^|^Hi^|^user^|^1^|^", ""},
      {"request naming the administrator", {{"request", "0^|^0^|^+4917011]|[^|^Hi^|^admin^|^"}}, "",
       "a send request is sent as the logged-in user only"},
      {"field naming the administrator",
       {{"modem", "0"}, {"encoding", "0"}, {"recipients", "+49"}, {"text", "x"}, {"user", "admin"}}, "",
       "a send request is sent as the logged-in user only"},
      {"request with text after its last field", {{"request", "0^|^0^|^+49]|[^|^Hi"}}, "",
       "the request is MODEM^|^ENCODING^|^RECIPIENTS^|^TEXT^|^, then USER^|^ and PRIORITY^|^ if given"},
      {"recipient without its end", {{"request", "0^|^0^|^+49^|^Hi^|^"}}, "", "each recipient of the request ends in ]|["},
      {"no text", {{"modem", "0"}, {"encoding", "0"}, {"recipients", "+49"}}, "", "the field \"text\" is missing"},
      {"too long", {{"modem", "0"}, {"encoding", "0"}, {"recipients", "+49"}, {"text", std::string(240, 'a')}}, "",
       "the send request is longer than 255 characters"},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto got = build_sendmsg(
        [&](std::string_view n) -> std::optional<std::string> {
          const auto it = c.form.find(std::string(n));
          return it == c.form.end() ? std::nullopt : std::optional<std::string>(it->second);
        },
        "user");
    EXPECT_EQ(got.argument, c.argument) << c.name;
    EXPECT_EQ(got.error, c.error) << c.name;
  }
}

}  // namespace
