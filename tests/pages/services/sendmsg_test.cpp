// The "/sendmsg" path through the real pagewright: the send request reaches
// the SMS server double only for a logged-in session, and nothing is
// printed.
#include "tests/support/box_test.h"
#include "tests/support/process.h"
#include "tests/unit/pagewright-services/services_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace servicestest;
using namespace std::string_literals;

namespace {

class SendMsgToSmsServer : public testsupport::BoxTest {
 protected:
  std::string fixture() const override { return "pages-services-sendmsg"; }
  void SetUp() override {
    testsupport::BoxTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(double_.start()) << double_.error();
  }
  // Runs "pagewright /sendmsg words..." with the session variable (unset
  // for nullopt).
  testsupport::RunResult sendmsg(const std::vector<std::string>& words, std::optional<std::string> session) {
    std::vector<std::string> argv = testsupport::product_command("pagewright");
    argv.push_back("/sendmsg");
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<std::string> env = {"PAGEWRIGHT_SMS_TIMEOUT_MS=500"};
    if (session) env.push_back("PAGEWRIGHT_SESSION_ID=" + *session);
    return testsupport::run(argv, 10s, env);
  }
  // What the double received, checked against a marker request sent after
  // the page: everything before the marker came from the page.
  std::vector<Datagram> received_from_page() {
    std::vector<std::string> argv = testsupport::product_command("pagewright");
    argv.insert(argv.end(), {"/sendmsg", "marker"});
    const auto marker = testsupport::run(argv, 10s, {"PAGEWRIGHT_SESSION_ID=42", "PAGEWRIGHT_SMS_TIMEOUT_MS=500"});
    std::vector<Datagram> got = received();
    for (std::size_t i = 0; i + 1 < got.size(); ++i)
      if (got[i + 1].bytes == "send-sms marker") {
        got.resize(i);
        return got;
      }
    ADD_FAILURE() << "the marker request did not arrive";
    return got;
  }
  SmsDouble double_;
};

}  // namespace

TEST_F(SendMsgToSmsServer, LoggedInSessionSendsTheRequestWithBlanksRestored) {
  // An identity whose four bytes differ: the record holds it in the
  // programs' byte order.
  write_sessions({7, 42, 0x0A0B0C0D});
  write_replies({{"send-sms", "ERROR: printed by nobody"}});
  const auto r = sendmsg({"0712345678^|^Hello*^*there^|^"}, std::to_string(0x0A0B0C0D));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  const std::string request = "send-sms 0712345678^|^Hello there^|^";
  const std::vector<Datagram> got = received_from_page();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, "padded-length");
  std::string length = std::to_string(request.size());
  length.resize(6, '\0');
  EXPECT_EQ(got[0].bytes, length);
  EXPECT_EQ(got[1].kind, "request");
  EXPECT_EQ(got[1].bytes, request);
}

TEST_F(SendMsgToSmsServer, WithoutAMatchingSessionNothingIsSent) {
  write_sessions({7, 42, 0x0A0B0C0D});
  struct Case {
    const char* name;
    std::optional<std::string> session;
  };
  for (const Case& c :
       std::vector<Case>{{"no session variable", std::nullopt},
                         {"identity without a login record", "43"},
                         {"identity of a record read in the other byte order", std::to_string(0x0D0C0B0A)},
                         {"malformed identity", "42abc"},
                         {"empty identity", ""}}) {
    const auto r = sendmsg({"0712345678^|^Hi^|^"}, c.session);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
  }
  EXPECT_EQ(received_from_page(), std::vector<Datagram>{});
}

TEST_F(SendMsgToSmsServer, SilentServerDoesNotHangThePage) {
  write_sessions({42});
  // The prefix "send-sms 07" silences the page's request but not "send-sms marker", which is still
  // answered.
  write_replies({{"send-sms 07", "@silent"}});
  const auto r = sendmsg({"0712345678^|^Hi^|^"}, "42");
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(received_from_page().size(), 2u);
}

// The web front may write the identity in either decimal form; both name
// the same four bytes of the login record, at the boundaries too.
TEST_F(SendMsgToSmsServer, EitherDecimalFormOfTheIdentityFindsItsRecord) {
  write_replies({{"send-sms", "OK"}});
  struct Case {
    std::int32_t record;
    const char* variable;
  };
  const std::vector<Case> cases = {
      {-1, "4294967295"}, {-1, "-1"}, {INT32_MIN, "2147483648"}, {INT32_MIN, "-2147483648"}, {INT32_MAX, "2147483647"},
      {0, "0"},           {1, "1"}};
  for (const Case& c : cases) {
    write_sessions({7, c.record});
    EXPECT_EQ(sendmsg({std::string("to^|^") + c.variable + "^|^"}, c.variable).status, 0) << c.variable;
  }
  // Beyond 32 bits names no record at all.
  write_sessions({42, -1});
  sendmsg({"to^|^beyond^|^"}, "4294967296");
  const std::vector<Datagram> got = received_from_page();
  ASSERT_EQ(got.size(), 2 * cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(got[2 * i + 1].bytes, std::string("send-sms to^|^") + cases[i].variable + "^|^");
}
