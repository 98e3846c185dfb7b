// The forms' results: the record file, the redirect's page, the operator's
// words and a send's progress; and the share each modem gets of a bulk send.
#include "bench/web-front/form_results.h"
#include "bench/stand-ins/sms-server/sends.h"

#include <gtest/gtest.h>

namespace {

using namespace web_front;

// The record file is read line by line, yet the first text holds a line break, so the break has to
// be encoded on writing and restored on reading. The second record covers the empty text and both
// flags being false.
TEST(FormResults, RecordsRoundTripAndAreFoundPerSession) {
  std::vector<FormResult> kept = {
      // clang-format off
      {7, std::string(32, 'a'), true, true, 100, "smsSend.html?2", "The message is on its way.\nTwo lines", 31, 42},
      {8, std::string(32, 'a'), false, false, 101, "home.html", "", 0, 0},
      // clang-format on
  };
  const auto back = parse_form_results(form_results_text(kept));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].text, kept[0].text);
  EXPECT_EQ(back[0].from, "smsSend.html?2");
  EXPECT_EQ(back[0].last_outbox, 42);
  EXPECT_FALSE(back[1].done);
  // One id of another session is another form.
  EXPECT_EQ(find_form_result(back, 8, std::string(32, 'a'))->at, 101);
  // An unknown id gives a null pointer, so callers have to test the result before reading it.
  EXPECT_EQ(find_form_result(back, 9, std::string(32, 'a')), nullptr);
  // Broken lines are dropped, not misread.
  EXPECT_TRUE(parse_form_results("7 zz done 1 5 - - 0 0\n7 " + std::string(32, 'b') + " done 1 5 4x - 0 0\n").empty());

  // Old ones go, then the oldest beyond the cap.
  std::vector<FormResult> many;
  // Makes ten records more than the cap, with times rising from 10000; the record added after them
  // is older than all of these.
  for (std::int64_t i = 0; i < std::int64_t(max_form_results) + 10; ++i)
    many.push_back({1, std::string(32, 'c'), true, true, 10000 + i, "", "", 0, 0});
  many.push_back({1, std::string(32, 'd'), true, true, 10000 - form_result_life_seconds - 100, "", "", 0, 0});
  // At 10300 the last record is 400 seconds past its life and goes first. Ten of the rest must
  // then go, those of 10000 to 10009, which leaves 10010 in front. Dropping eleven by position
  // alone would leave 10011.
  forget_old_results(many, 10000 + 300);
  EXPECT_EQ(many.size(), max_form_results);
  EXPECT_EQ(many.front().at, 10010);
}

TEST(FormResults, IdsAndTheRedirectsPage) {
  EXPECT_TRUE(valid_form_id("0123456789abcdef0123456789abcdef"));
  // An id is made of lower-case hex digits: 15 of them are too few, and capitals, blanks, dots and
  // slashes are refused at any length.
  for (const char* bad : {"", "0123456789abcde", "0123456789ABCDEF", "0123456789abcdef 123", "../../etc/passwd0000"})
    EXPECT_FALSE(valid_form_id(bad)) << bad;
  const struct {
    const char* from;
    const char* kept;
  } cases[] = {
      // clang-format off
      {"smsSend.html?2", "smsSend.html?2"},
      {"viewGrp.html?1&Night*^*shift&1", "viewGrp.html?1&Night*^*shift&1"},
      {"//evil.example/x.html", "home.html"},
      {"http://evil.example/", "home.html"},
      {"smsSend.html?1\r\nSet-Cookie: x=1", "home.html"},
      {".hidden.html", "home.html"},
      {"", "home.html"},
      // clang-format on
  };
  // The kept page is put after a slash in the redirect's address. A text that itself starts with
  // slashes or a scheme could lead to another host, and a line break would start a new header, so
  // such texts fall back to home.html. The group page shows that &, * and ^ are kept.
  for (const auto& c : cases) EXPECT_EQ(safe_from(c.from), c.kept) << c.from;
  FormResult r{1, "0123456789abcdef", true, true, 0, "smsSend.html?2", "", 0, 0};
  // The id goes behind the #, a part the browser does not send to the server, so the page's own
  // query, ?2, stays as it was.
  EXPECT_EQ(result_location(r), "/smsSend.html?2#gw_result=0123456789abcdef");
}

TEST(FormResults, TheOperatorReadsPlainWords) {
  const struct {
    const char* verb;
    const char* reply;
    bool ok;
    const char* text;
    std::int64_t first, last;
  } cases[] = {
      // clang-format off
      {"send", "OK message 9 queued for any modem (outbox 12)", true,
       "The message is on its way to any modem. It is message 12 of the outbox.", 12, 12},
      {"send", "OK job 4 queued for modem 2 (outbox 13 to 15)", true,
       "The message to 3 numbers is queued for modem 2. They are messages 13 to 15 of the outbox.", 13, 15},
      {"send", "OK jobs 5 to 12 queued for any modem (outbox 16 to 1015)", true,
       "The message to 1000 numbers is queued, shared among the free modems. They are messages 16 to 1015 of the "
       "outbox.",
       16, 1015},
      {"send", "ERROR: there is no group \"Night\"", false, "There is no group \"Night\".", 0, 0},
      {"send", "", false,
       "The SMS server did not answer, so it is not known whether this was done. Look at the page, then try again if "
       "need be.",
       0, 0},
      {"add-entry", "OK", true, "The entry was added to the address book.", 0, 0},
      {"delete-group", "ERROR: there is no group \"X\"", false, "There is no group \"X\".", 0, 0},
      // clang-format on
  };
  // The reply does not say how many numbers a send had; the count follows from the outbox range,
  // 1015 - 16 + 1 = 1000. A single message has the same first and last number. For an error the
  // prefix is dropped, the first letter raised and a full stop added. An empty reply must not read
  // as "not done", since the server may have acted before the answer was lost.
  for (const auto& c : cases) {
    const PlainResult r = plain_answer(c.verb, c.reply);
    EXPECT_EQ(r.ok, c.ok) << c.reply;
    EXPECT_EQ(r.text, c.text) << c.reply;
    EXPECT_EQ(r.first_outbox, c.first) << c.reply;
    EXPECT_EQ(r.last_outbox, c.last) << c.reply;
  }
  // The field's internal name is replaced by words the operator knows from the form.
  EXPECT_EQ(plain_refusal("the field \"recipients\" is missing").text, "Please fill in whom to send it to (To).");
  EXPECT_EQ(plain_refusal("the field \"text\" holds ^|^ or ]|[, or is too long").text,
            "The message holds ^|^ or ]|[, which the gateway cannot store, or is too long.");
  EXPECT_EQ(plain_refusal("no recipients").text, "Please say whom to send the message to.");
  EXPECT_FALSE(plain_refusal("only the administrator may do this").ok);
}

TEST(FormResults, ASendsProgressUntilEveryRowEnded) {
  const struct {
    const char* answer;
    bool final, failed;
    const char* text;
  } cases[] = {
      // clang-format off
      {"OK queued=1", false, false, "Now: waiting for a modem."},
      {"OK direct=1 modems=2", false, false, "Now: being sent (modem 2)."},
      {"OK sent=1 modems=1", true, false, "Now: sent (modem 1)."},
      {"OK failed=1 modems=1", true, true, "Now: not sent: the modem refused or could not send it (modem 1)."},
      {"OK sending=3 sent=9 modems=1,2,3,4", false, false, "Now, of 12: 3 being sent; 9 sent (modems 1, 2, 3, 4)."},
      {"OK sent=3 partly-sent=2 modems=1,2", true, true,
       "Now, of 5: 3 sent; 2 partly sent: some numbers of their job failed (modems 1, 2)."},
      {"OK", true, false, "The outbox no longer holds this message (it was cleared)."},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto p = send_progress(c.answer);
    // Stops the test here if there is no progress, as the lines below read through p.
    ASSERT_TRUE(p) << c.answer;
    // The answer is final once no row is queued, direct or sending. One failed or partly sent row
    // is enough for any_failed. With more than one row the text leads with their sum, 3 + 9 = 12.
    // A bare OK means no rows are left, which is final but no failure, so waiting for it ends.
    EXPECT_EQ(p->final, c.final) << c.answer;
    EXPECT_EQ(p->any_failed, c.failed) << c.answer;
    EXPECT_EQ(p->text, c.text) << c.answer;
  }
  // An error gives no progress at all, unlike the bare OK above.
  EXPECT_FALSE(send_progress("ERROR: not a range of outbox messages"));
  // The angle brackets are escaped besides what JSON requires, so that a message holding </script>
  // cannot end the script element it is written into.
  EXPECT_EQ(json_string("a\"b\\c\n</script>"), "\"a\\\"b\\\\c\\u000a\\u003c/script\\u003e\"");
}

TEST(BulkSend, SharesFollowWhatEachModemIsFreeToDo) {
  using sms_server::split_shares;
  const struct {
    std::size_t numbers;
    std::vector<unsigned> weights;
    std::vector<std::size_t> shares;
  } cases[] = {
      // clang-format off
      {1000, {2, 2, 2, 2, 2, 2, 2, 2}, {125, 125, 125, 125, 125, 125, 125, 125}},
      {12, {2, 2, 2, 2}, {3, 3, 3, 3}},
      {10, {2, 2, 2, 2}, {3, 3, 2, 2}},
      {6, {2, 1}, {4, 2}},
      {3, {2, 2, 2, 2, 2, 2, 2, 2}, {1, 1, 1}},
      {20, {2, 0, 0, 2}, {10, 10}},   // modems without a daemon take nothing
      {20, {0, 0}, {20}},             // nobody known: one job, as before
      {20, {}, {20}},
      // clang-format on
  };
  // Each share is the numbers times the weight over the sum of weights, so 6 over {2, 1} gives 4
  // and 2. What is left after rounding down goes to the first modems: 10 over four gives 2 each
  // and 2 left, hence 3, 3, 2, 2. Shares of zero are left out, so {2, 0, 0, 2} gives two shares
  // and their positions no longer match the modems' numbers.
  for (const auto& c : cases) EXPECT_EQ(split_shares(c.numbers, c.weights), c.shares) << c.numbers;
  // A free modem weighs 2, a busy one 1 and an unknown one 0. Modem 3 has no line and gets 0 as
  // well; the line for modem 9 is beyond the four and is ignored.
  EXPECT_EQ(sms_server::modem_weights("0 free 3 2 1\n1 busy 0 - -\n2 unknown 0 - -\n9 free 0 - -\nbroken\n", 4),
            (std::vector<unsigned>{2, 1, 0, 0}));
}

}  // namespace
