#include "bench/common/byte_order.h"
#include "bench/stand-ins/sms-server/job_progress.h"
#include "bench/stand-ins/sms-server/page_counters.h"
#include "bench/stand-ins/sms-server/protocol.h"
#include "bench/stand-ins/sms-server/store.h"
#include "bench/stand-ins/sms-server/triggers.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

using namespace std::string_literals;
using sms_server::Verb;

TEST(JobProgress, TheLogsSayWhichNumbersWereSentEachLineOnce) {
  const std::string sent_log =
      "Jan  1 05:00:00 modem: sentlog: [SENT TO] : +491 : [MSG] : a : b\n"
      "Jan  1 05:00:00 modem: livelog: [SEND] : AT+CMGS=+499\n"
      "Jan  1 05:00:01 modem:  sentlog: [SENT TO] : +493 : [MSG] : c\n"
      "Jan  1 05:00:02 modem: sentlog: [SENT TO] : +492 : [MSG] : still being writ";
  EXPECT_EQ(sms_server::logged_numbers(sent_log, sms_server::LogEvent::sent),
            (std::vector<std::string>{"+491", "+493"}));
  EXPECT_TRUE(sms_server::logged_numbers(sent_log, sms_server::LogEvent::failed).empty());
  EXPECT_EQ(sms_server::logged_numbers("x: faillog: [FAILED TO] : +494 : [MSG] : no\n", sms_server::LogEvent::failed),
            std::vector<std::string>{"+494"});

  struct Case {
    std::vector<std::string> numbers, sent, failed;
    std::vector<bool> was_sent;
    bool accounted;
  };
  const Case cases[] = {
      // clang-format off
      {{"+491", "+492", "+493"}, {"+491"}, {"+492", "+493"}, {true, false, false}, true},
      {{"+491", "+492"}, {"+492"}, {}, {false, true}, false},
      // A number twice in the job needs two lines to be sent twice.
      {{"+491", "+491"}, {"+491"}, {"+491"}, {true, false}, true},
      {{"+491"}, {"+491", "+491"}, {}, {true}, true},
      {{}, {"+491"}, {}, {}, true},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto p = sms_server::job_progress(c.numbers, c.sent, c.failed);
    EXPECT_EQ(p.sent, c.was_sent);
    EXPECT_EQ(p.all_accounted, c.accounted);
  }
}

// A length comes either as bare digits or as exactly six bytes, digits first and zero bytes after.
// So "23" and "23" with four zero bytes both give 23, while "23" with one zero byte is three bytes
// long and is refused. Six digits are refused too, as are six zero bytes with no digit among them.
TEST(LengthDatagram, DigitsAloneOrPaddedToSix) {
  struct Case {
    // A std::string built with the s suffix keeps its zero bytes; built from a plain literal it
    // would end at the first one, and the padded cases would test nothing.
    std::string in;
    std::optional<std::size_t> out;
  } cases[] = {
      // clang-format off
      {"23", 23},      {"23\0\0\0\0"s, 23}, {"12345\0"s, 12345}, {"0", 0},
      {"", {}},        {"23\0"s, {}},        {"2a", {}},         {"123456", {}},
      {"23\0\0\0x"s, {}}, {"\0\0\0\0\0\0"s, {}}, {"get-sms", {}},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(sms_server::parse_length_datagram(c.in), c.out) << c.in;
}

TEST(ParseRequest, EveryFormWithItsFields) {
  struct Case {
    std::string in;
    Verb verb;
    std::vector<std::string> fields;
  } cases[] = {
      // clang-format off
      {"get-sms phone_book 11^|^", Verb::list_book, {"11"}},
      {"get-sms phone_book An^|^1^|^", Verb::list_book, {"An", "1"}},
      {"sort-address-book 1^|^", Verb::sort_book, {"1"}},
      {"get-sms groups 1^|^", Verb::list_groups, {"1"}},
      {"get-sms group Sales team^|^1^|^", Verb::list_group, {"Sales team", "1"}},
      {"get-sms total-entries phone_book^|^", Verb::total_entries, {"phone_book"}},
      {"get-sms total-entries trigger^|^sms^|^", Verb::total_entries, {"trigger^|^sms"}},
      {"get-sms trigger sms^|^", Verb::list_triggers, {}},
      {"get-sms trigger auth-list^|^", Verb::list_auth, {}},
      {"get-sms trigger preconf_sms^|^", Verb::list_preconf, {}},
      {"get-sms trigger ctrl_data^|^", Verb::list_actions, {}},
      {"add-sms phone_book Ann^|^+491^|^friend^|^", Verb::add_entry, {"Ann", "+491", "friend"}},
      {"edit-sms phone_book +491^|^Ann B^|^+492^|^^|^", Verb::edit_entry, {"+491", "Ann B", "+492", ""}},
      {"del-sms phone_book +491^|^+492^|^", Verb::delete_entries, {"+491", "+492"}},
      {"add-sms group G^|^+491^|^", Verb::add_members, {"G", "+491"}},
      {"del-sms group G^|^", Verb::delete_group, {"G"}},
      {"del-sms inbox 2^|^", Verb::clear_inbox, {"2"}},
      {"del-sms inbox-message 17^|^", Verb::delete_message, {"17"}},
      {"send-sms 0^|^0^|^+491]|[group:G]|[^|^Hi there^|^", Verb::send, {"0", "0", "+491]|[group:G]|[", "Hi there"}},
      {"send-sms 2^|^0^|^+491]|[^|^Hi^|^ann^|^3^|^", Verb::send, {"2", "0", "+491]|[", "Hi", "ann", "3"}},
      {"sms-jobs-cancel", Verb::cancel_jobs, {}},
      {"sms-modem-reset 2^|^", Verb::reset_modem, {"2"}},
      {"add-sms trigger sms 0^|^2^|^JOIN^|^Hi all^|^Team]|[^|^NO^|^[null]]|[^|^", Verb::add_trigger,
       {"0", "2", "JOIN", "Hi all", "Team]|[", "NO", "[null]]|["}},
      {"edit-sms trigger sms 3^|^2^|^1^|^0041^|^0042^|^A]|[B]|[^|^YES^|^Ann]|[+491]|[^|^", Verb::edit_trigger,
       {"3", "2", "1", "0041", "0042", "A]|[B]|[", "YES", "Ann]|[+491]|["}},
      {"del-sms trigger sms 1^|^4^|^", Verb::delete_triggers, {"1", "4"}},
      {"edit-sms trigger ctrl_data 2^|^0^|^ADD^|^YES^|^", Verb::edit_action, {"2", "0", "ADD", "YES"}},
      {"CSVEXPORT", Verb::csv_export, {}},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto p = sms_server::parse_request(c.in);
    ASSERT_TRUE(p.request) << c.in << ": " << p.error;
    EXPECT_EQ(p.request->verb, c.verb) << c.in;
    EXPECT_EQ(p.request->fields, c.fields) << c.in;
  }
  // A text holding the separator makes a sixth field that is no priority: refused.
  EXPECT_FALSE(sms_server::parse_request("send-sms 0^|^0^|^+491]|[^|^Hi ^|^ there^|^admin^|^").request);
  EXPECT_FALSE(sms_server::parse_request("send-sms 0^|^0^|^+491]|[^|^Hi^|^admin^|^4^|^").request);
  EXPECT_FALSE(sms_server::parse_request("send-sms 0^|^0^|^+491]|[^|^Hi^|^admin^|^3^|^x^|^").request);
  EXPECT_EQ(sms_server::parse_request("CSVFILE /var/run/x.csv").request->word, "/var/run/x.csv");
}

TEST(ParseRequest, MalformedRequestsGetAnErrorText) {
  for (const std::string& bad : std::vector<std::string>{
           "", "hello", "get-sms phone_book", "get-sms phone_book 1", "get-sms phone_book 1^|^2^|^3^|^",
           "sort-address-book ", "get-sms group G^|^", "get-sms trigger smsx", "add-sms phone_book Ann^|^+491^|^",
           "send-sms 0^|^0^|^", "CSVFILE ", "CSVFILE a b", "sms-modem-reset 1", std::string(2000, 'a'),
           "add-sms trigger sms 0^|^2^|^JOIN^|^Hi^|^T]|[^|^NO^|^",
           "edit-sms trigger sms 0^|^2^|^JOIN^|^Hi^|^T]|[^|^NO^|^[null]]|[^|^", "del-sms trigger sms ",
           "edit-sms trigger ctrl_data 1^|^0^|^X^|^", "get-sms trigger sms^|^" + std::string(4096, 'a')}) {
    const auto p = sms_server::parse_request(bad);
    EXPECT_FALSE(p.request) << bad;
    EXPECT_NE(p.error.find("ERROR"), std::string::npos) << bad;
  }
}

TEST(StoredMessage, PlainTextOrWholeHexCharacters) {
  struct Case {
    int encoding;
    const char* text;
    bool ok;
  } cases[] = {
      // clang-format off
      {0, "Hi there", true}, {1, "caf\xe9", true},  {2, "00480069", true}, {6, "062A", true},
      {3, "0048006", false}, {4, "Hi", false},        {5, "00G8", false},   {2, "", false},
      {0, "", false},        {7, "0048", false},      {-1, "x", false},
      // clang-format on
  };
  for (const auto& c : cases)
    EXPECT_EQ(sms_server::valid_stored_message(c.encoding, c.text), c.ok) << c.encoding << c.text;
}

TEST(TriggerFields, SoundTriggersAndWhyOthersAreRefused) {
  const std::vector<std::string> good = {
      "2", "3", "004A", "00480069", "Team]|[Sales staff]|[", "YES", "Ann]|[+491]|[Bob]|[492]|["};
  std::string error;
  const auto t = sms_server::trigger_of(good, error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->encoding, 2);
  EXPECT_EQ(t->priority, 3);
  EXPECT_EQ(t->groups, (std::vector<std::string>{"Team", "Sales staff"}));
  EXPECT_TRUE(t->authenticate);
  EXPECT_EQ(t->users, (std::vector<std::string>{"Ann", "+491", "Bob", "492"}));
  // The list file's fields are the request's, the encoding as "encoding=N".
  auto listed = good;
  listed[0] = "encoding=2";
  EXPECT_EQ(sms_server::trigger_fields(*t), listed);
  const auto none = sms_server::trigger_of({"0", "1", "JOIN", "Hi", "T]|[", "NO", "[null]]|["}, error);
  ASSERT_TRUE(none) << error;
  EXPECT_TRUE(none->users.empty());
  EXPECT_EQ(sms_server::trigger_fields(*none)[6], "[null]]|[");

  struct Bad {
    const char* why;
    std::size_t field;
    std::string value;
  } bad[] = {
      // clang-format off
      {"encoding 7", 0, "7"},          {"encoding word", 0, "x"},         {"priority 0", 1, "0"},
      {"priority 4", 1, "4"},          {"empty trigger", 2, ""},          {"trigger not hex", 2, "JOIN"},
      {"broadcast cut", 3, "004"},     {"no group", 4, ""},               {"unnamed group", 4, "]|["},
      {"group not ended", 4, "Team"},  {"authenticate yes", 5, "yes"},    {"odd users", 6, "Ann]|["},
      {"user number", 6, "Ann]|[x1]|["}, {"user no name", 6, "]|[+491]|["}, {"no users field", 6, ""},
      // clang-format on
  };
  for (const auto& b : bad) {
    auto f = good;
    f[b.field] = b.value;
    error.clear();
    EXPECT_FALSE(sms_server::trigger_of(f, error)) << b.why;
    EXPECT_NE(error.find("ERROR"), std::string::npos) << b.why;
  }
  EXPECT_FALSE(sms_server::trigger_of({"0", "1"}, error));
}

// Positions run from 1 to 5, matching the five action triggers the store seeds, so 0 and 6 are
// both refused. The message follows the same encoding rule as stored messages: "X" passes with
// encoding 0 but not with 3, and authentication is exactly "YES" or "NO".
TEST(ActionChange, PositionEncodingMessageAndAuthentication) {
  std::string error;
  const auto a = sms_server::action_change_of({"5", "2", "00440047", "NO"}, error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->position, 5u);
  EXPECT_EQ(a->encoding, 2);
  EXPECT_EQ(a->text, "00440047");
  EXPECT_FALSE(a->authenticate);
  for (const auto& f : std::vector<std::vector<std::string>>{{"0", "0", "X", "YES"},
                                                             {"6", "0", "X", "YES"},
                                                             {"1", "9", "X", "YES"},
                                                             {"1", "0", "", "YES"},
                                                             {"1", "3", "X", "YES"},
                                                             {"1", "0", "X", "ON"},
                                                             {"1", "0", "X"}}) {
    error.clear();
    EXPECT_FALSE(sms_server::action_change_of(f, error)) << f[0] << " " << f[1];
    EXPECT_NE(error.find("ERROR"), std::string::npos);
  }
}

// The leading number counts the bytes that follow its own digits, separator included.
// "Ann^|^111^|^friend^|^" is 21 bytes, plus 3 for the separator after the number gives 24;
// "MAX_ELEMENTS=25" is 15 bytes and gives 18; an empty body still gives 3.
TEST(ResultFile, RecordsCountTheSkippedBytesAndEndWithTheTotal) {
  EXPECT_EQ(sms_server::record(sms_server::fields_body({"Ann", "111", "friend"})), "24^|^Ann^|^111^|^friend^|^");
  EXPECT_EQ(sms_server::total_record(25), "18^|^MAX_ELEMENTS=25");
  EXPECT_EQ(sms_server::record(""), "3^|^");
  EXPECT_EQ(sms_server::start_index("11"), 11u);
  // Text that is no number and a zero both fall back to 1, the first position of a list.
  EXPECT_EQ(sms_server::start_index("x"), 1u);
  EXPECT_EQ(sms_server::start_index("0"), 1u);
}

TEST(Reports, ReceivedMessagesAndJobResults) {
  const auto r0 = sms_server::parse_report("SMSG^|^+123^|^21/03/05^|^10:11:12^|^Hi^|^0^|^");
  ASSERT_TRUE(r0);
  EXPECT_EQ(r0->modem, 0);
  EXPECT_EQ(r0->sender, "+123");
  EXPECT_EQ(r0->date, "21/03/05");
  EXPECT_EQ(r0->time, "10:11:12");
  EXPECT_EQ(r0->text, "Hi");
  EXPECT_EQ(r0->coding, 0);
  const auto r3 = sms_server::parse_report("SMSG\x03^|^+1^|^d^|^t^|^a^|^b^|^2^|^");
  ASSERT_TRUE(r3);
  EXPECT_EQ(r3->modem, 3);
  EXPECT_EQ(r3->text, "a^|^b");
  EXPECT_EQ(r3->coding, 2);
  for (const std::string bad : {"SMSG", "SMSG^|^+1^|^d^|^t^|^x^|^", "SMSG^|^+1^|^d^|^t^|^x^|^12^|^", "SMSGapi 1 0",
                                "XMSG^|^+1^|^d^|^t^|^x^|^0^|^"})
    EXPECT_FALSE(sms_server::parse_report(bad)) << bad;
  const auto j = sms_server::parse_job_result("SMSGapi 77 0");
  ASSERT_TRUE(j);
  EXPECT_EQ(j->job, 77u);
  EXPECT_EQ(j->outcome, 0);
  EXPECT_EQ(sms_server::parse_job_result("SMSGapi 4294967295 4")->job, 4294967295u);
  for (const std::string bad :
       {"SMSGapi", "SMSGapi 1", "SMSGapi x 0", "SMSGapi 1 0 extra", "SMSGapi -1 0", "SMSGapi 4294967296 0"})
    EXPECT_FALSE(sms_server::parse_job_result(bad)) << bad;
}

TEST(DisplayRequest, NameAndNumberWithOrWithoutTheZeroByte) {
  const auto a = sms_server::parse_display_request("display 2 11"s + '\0');
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name, "2");
  EXPECT_EQ(a->number, 11);
  EXPECT_EQ(sms_server::parse_display_request("display admin 0")->name, "admin");
  for (const std::string bad : {"display", "display admin", "display  1", "display admin x", "display a 1 2",
                                "show admin 1", "display admin -1", "display admin 1234567890"})
    EXPECT_FALSE(sms_server::parse_display_request(bad)) << bad;
  const std::string r = sms_server::display_record("ab^|^");
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(bench::int_at<std::int32_t>(r), 5);
  EXPECT_EQ(r.substr(4), "ab^|^");
}

TEST(Csv, LinesRoundTripWithQuotesAndCommas) {
  const std::vector<std::string> f = {"Ann \"A\"", "+491", "friend, colleague"};
  const std::string line = sms_server::csv_line(f);
  ASSERT_EQ(line.back(), '\n');
  // csv_line ends its line with a newline, while parse_csv_line expects the line without it, so it
  // is cut off before reading back.
  EXPECT_EQ(sms_server::parse_csv_line(std::string_view(line).substr(0, line.size() - 1)), f);
  // Unquoted commas after the second column belong to the third, giving "a,b", and a carriage
  // return at the end is dropped. A missing third column reads as empty, but name and number must
  // both be present.
  EXPECT_EQ(sms_server::parse_csv_line("Bob,+492,a,b\r"), (std::vector<std::string>{"Bob", "+492", "a,b"}));
  EXPECT_EQ(sms_server::parse_csv_line("Bob,+492"), (std::vector<std::string>{"Bob", "+492", ""}));
  for (const char* bad : {"", "Bob", ",+492,x", "Bob,,x", "\"Bob,+492,x"})
    EXPECT_FALSE(sms_server::parse_csv_line(bad)) << bad;
}

// The triggers a received SMS sets off: the whole text for a broadcast
// trigger, the first word for an action trigger; blanks around and the case
// of ASCII letters aside; stored and received texts compared as characters.
TEST(TriggerMatch, WholeTextForBroadcastFirstWordForActions) {
  using sms_server::ActionKind;
  std::vector<sms_server::Trigger> broadcast(3);
  broadcast[0].encoding = 0, broadcast[0].trigger = "ALARM";
  broadcast[1].encoding = 2, broadcast[1].trigger = "041F0440";    // two Cyrillic letters
  broadcast[2].encoding = 1, broadcast[2].trigger = "Gr\xfc\xdf";  // "Grüß" in ISO-8859-1
  const std::vector<sms_server::ActionTrigger> actions = {
      {0, "ADDNO", true}, {0, "ADDGRP", true}, {6, "0050005200450043", false}, {0, "DELNO", true}, {0, "DELGRP", true}};
  const auto chars = [](int coding, const std::string& text) {
    return sms_server::characters_of_received(coding, text).value();
  };
  struct Case {
    int coding;
    std::string text;
    std::optional<std::size_t> broadcast;
    std::optional<ActionKind> action;
    std::string argument;  // ISO-8859-1
  } cases[] = {
      // clang-format off
      {0, "ALARM", 1, {}, ""},
      {0, "  alarm \r\n", 1, {}, ""},
      {2, "0041004C00410052004D", 1, {}, ""},     // the same word sent in UCS-2
      {0, "ALARM now", {}, {}, ""},               // more than the trigger message
      {0, "ALAR", {}, {}, ""},
      {2, "041F0440", 2, {}, ""},
      {2, "041F", {}, {}, ""},
      {0, "gr\xfc\xdf", 3, {}, ""},
      {0, "addno Ann Smith, +491", {}, ActionKind::add_entry, "Ann Smith, +491"},
      {0, "ADDGRP   Night shift,+491", {}, ActionKind::add_to_group, "Night shift,+491"},
      {0, "PREC hello, world", {}, ActionKind::add_preconf, "hello, world"},
      {0, "DELGRP", {}, ActionKind::delete_group, ""},
      {0, "DELNOX +491", {}, {}, ""},             // not the word
      {0, "", {}, {}, ""},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto text = chars(c.coding, c.text);
    const auto b = sms_server::matching_broadcast(broadcast, text);
    EXPECT_EQ(b ? std::optional<std::size_t>(b->position) : std::nullopt, c.broadcast) << c.text;
    const auto a = sms_server::matching_action(actions, text);
    ASSERT_EQ(a.has_value(), c.action.has_value()) << c.text;
    if (!a) continue;
    EXPECT_EQ(a->kind, *c.action) << c.text;
    EXPECT_EQ(a->argument, chars(0, c.argument)) << c.text;
  }
  // A received hexadecimal text that is not whole characters matches nothing.
  EXPECT_FALSE(sms_server::characters_of_received(2, "04"));
  EXPECT_FALSE(sms_server::characters_of_received(2, "zz41"));
}

TEST(TriggerMatch, ActionArgumentsAndWhyTheyAreRefused) {
  using sms_server::ActionKind;
  const auto command = [](ActionKind kind, const std::u16string& argument, std::string& error) {
    return sms_server::action_command({kind, argument}, error);
  };
  std::string error;
  auto c = command(ActionKind::add_entry, u"Ann Smith, +491 , night nurse", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->name, "Ann Smith");
  EXPECT_EQ(c->numbers, std::vector<std::string>{"+491"});
  EXPECT_EQ(c->description, "night nurse");
  // A group name may hold blanks and commas: the numbers are the trailing items.
  c = command(ActionKind::add_to_group, u"Night shift, east,+491,+492", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->name, "Night shift, east");
  EXPECT_EQ(c->numbers, (std::vector<std::string>{"+491", "+492"}));
  c = command(ActionKind::add_to_group, u"112", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->name, "112");
  EXPECT_TRUE(c->numbers.empty());
  c = command(ActionKind::delete_group, u"Night shift, east", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->name, "Night shift, east");
  c = command(ActionKind::delete_entries, u"+491,+492", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->numbers, (std::vector<std::string>{"+491", "+492"}));
  // A pre-configured message keeps its commas; beyond ISO-8859-1 it is stored as Unicode.
  c = command(ActionKind::add_preconf, u"Meet at 10, gate B", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->encoding, 0);
  EXPECT_EQ(c->text, "Meet at 10, gate B");
  c = command(ActionKind::add_preconf, u"\u041F\u20AC", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->encoding, 6);
  EXPECT_EQ(c->text, "041F20AC");

  struct Refused {
    ActionKind kind;
    std::u16string argument;
  } refused[] = {
      // clang-format off
      {ActionKind::add_entry, u"Ann"},
      {ActionKind::add_entry, u"Ann,not a number"},
      {ActionKind::add_entry, u",+491"},
      {ActionKind::add_entry, u"Ann,+491,a,b"},
      {ActionKind::add_to_group, u""},
      {ActionKind::add_to_group, u",+491"},
      {ActionKind::delete_entries, u"+491,Ann"},
      {ActionKind::delete_entries, u""},
      {ActionKind::delete_group, u""},
      {ActionKind::add_preconf, u""},
      {ActionKind::add_entry, u"\u041F,+491"},
      // clang-format on
  };
  for (const auto& r : refused) {
    error.clear();
    EXPECT_FALSE(command(r.kind, r.argument, error)) << int(r.kind);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("ERROR"), std::string::npos);
  }
}

TEST(TriggerMatch, AuthenticUsersAndTheCounterFile) {
  sms_server::Trigger t;
  t.users = {"Ann", "+491", "Bob", "+492"};
  EXPECT_TRUE(sms_server::authentic_for(t, "+492"));
  EXPECT_FALSE(sms_server::authentic_for(t, "Bob"));
  EXPECT_FALSE(sms_server::authentic_for(t, "+4912"));
  const std::string bytes = sms_server::trigger_counts_bytes(3, 70000);
  ASSERT_EQ(bytes.size(), 8u);
  EXPECT_EQ(bench::int_at<std::int32_t>(bytes, 0), 3);
  EXPECT_EQ(bench::int_at<std::int32_t>(bytes, 4), 70000);
}

class StoreTest : public ::testing::Test {
 protected:
  // Process id and test name make the path unique, so tests run in parallel do not share a
  // database. A file left by an earlier run is removed before opening, and a failed open stops the
  // test body from running.
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() / ("sms-store-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove(path_);
    ASSERT_EQ(store_.open(path_), "");
  }
  // Runs before store_ is destroyed, since the fixture's members outlive TearDown.
  void TearDown() override { std::filesystem::remove(path_); }
  std::vector<std::string> names(const sms_server::Page<sms_server::Contact>& p) {
    std::vector<std::string> out;
    for (const auto& c : p.items) out.push_back(c.name);
    return out;
  }
  std::string path_;
  sms_server::Store store_;
};

TEST_F(StoreTest, BookPagesSearchBothOrdersAndHostileText) {
  for (int i = 0; i < 23; ++i)
    ASSERT_EQ(store_.add_contact({"n" + std::string(1, char('a' + (22 - i))), "+49" + std::to_string(100 + i), ""}),
              "");
  ASSERT_EQ(store_.add_contact({"x'); DROP TABLE contacts; --", "+4999", "<b>"}), "");
  EXPECT_NE(store_.add_contact({"dup", "+4999", ""}).find("ERROR"), std::string::npos);
  auto first = store_.contacts("", 1);
  EXPECT_EQ(first.total, 24u);
  ASSERT_EQ(first.items.size(), 10u);
  EXPECT_EQ(first.items[0].name, "na");
  EXPECT_EQ(store_.contacts("", 21).items.size(), 4u);
  // A search of "%" or "_" matches those characters only.
  EXPECT_EQ(store_.contacts("%", 1).total, 0u);
  EXPECT_EQ(store_.contacts("x'", 1).total, 1u);
  ASSERT_EQ(store_.set_sorted_by_number(true), "");
  EXPECT_EQ(store_.contacts("", 1).items[0].number, "+49100");
  EXPECT_EQ(store_.contacts("+4910", 1).total, 10u);
  EXPECT_EQ(store_.count("phone_book"), 24u);
}

TEST_F(StoreTest, GroupsMembersEditsAndDeletesStayConsistent) {
  ASSERT_EQ(store_.add_contact({"Ann", "+491", ""}), "");
  ASSERT_EQ(store_.add_contact({"Bob", "+492", ""}), "");
  ASSERT_EQ(store_.add_members("Team", {"+491", "+492"}), "");
  EXPECT_NE(store_.add_members("Team", {"+499"}).find("ERROR"), std::string::npos);
  EXPECT_EQ(store_.members("Team", 1).total, 2u);
  // A refused creation leaves no group, and no member of a refused list.
  EXPECT_NE(store_.add_members("Ghost", {"+491", "+499"}).find("ERROR"), std::string::npos);
  EXPECT_FALSE(store_.has_group("Ghost"));
  ASSERT_EQ(store_.add_contact({"Cy", "+493", ""}), "");
  EXPECT_NE(store_.add_members("Team", {"+493", "+499"}).find("ERROR"), std::string::npos);
  EXPECT_EQ(store_.members("Team", 1).total, 2u);
  ASSERT_EQ(store_.edit_contact("+491", {"Ann", "+4911", "new"}), "");
  EXPECT_EQ(store_.group_numbers("Team"), (std::vector<std::string>{"+4911", "+492"}));
  EXPECT_NE(store_.edit_contact("+400", {"X", "+401", ""}).find("ERROR"), std::string::npos);
  ASSERT_EQ(store_.delete_contacts({"+492"}), "");
  EXPECT_EQ(store_.members("Team", 1).total, 1u);
  EXPECT_EQ(store_.groups(1).items, (std::vector<std::string>{"Team"}));
  ASSERT_EQ(store_.delete_group("Team"), "");
  EXPECT_EQ(store_.groups(1).total, 0u);
}

// Fills in only the message, broadcast and groups; the rest keeps the defaults of Trigger, which
// include an empty user list.
sms_server::Trigger trigger(const std::string& message, std::vector<std::string> groups = {"Team"}) {
  sms_server::Trigger t;
  t.trigger = message;
  t.broadcast = "Broadcast for " + message;
  t.groups = std::move(groups);
  return t;
}

TEST_F(StoreTest, BroadcastTriggersAddEditDeleteAndTheirLimit) {
  ASSERT_EQ(store_.add_contact({"Ann", "+491", ""}), "");
  ASSERT_EQ(store_.add_members("Team", {"+491"}), "");
  ASSERT_EQ(store_.add_members("Night shift", {"+491"}), "");
  EXPECT_NE(store_.add_trigger(trigger("A", {"Nobody"})).find("ERROR"), std::string::npos);
  for (const char* m : {"A", "B", "C", "D"}) ASSERT_EQ(store_.add_trigger(trigger(m)), "") << m;
  EXPECT_NE(store_.add_trigger(trigger("B")).find("ERROR"), std::string::npos);  // the message is taken
  auto t = trigger("B2", {"Team", "Night shift"});
  t.encoding = 2;
  // "B2" in hex, as encoding 2 requires: 0042 is "B" and 0032 is "2".
  t.trigger = "00420032";
  t.authenticate = true;
  t.users = {"Ann", "+491"};
  ASSERT_EQ(store_.edit_trigger(2, t), "");
  EXPECT_EQ(store_.edit_trigger(2, t), "");  // its own message is no clash
  // Position 1 may not take the message that position 2 now holds, and position 5 does not exist
  // in a list of four.
  EXPECT_NE(store_.edit_trigger(1, t).find("ERROR"), std::string::npos);
  EXPECT_NE(store_.edit_trigger(5, trigger("E")).find("ERROR"), std::string::npos);
  auto rows = store_.triggers();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"encoding=2", "2", "00420032", "Broadcast for B2",
                                               "Team]|[Night shift]|[", "YES", "Ann]|[+491]|["}));
  EXPECT_EQ(rows[0][6], "[null]]|[");
  // Positions name triggers in list order; a bad one deletes nothing.
  EXPECT_NE(store_.delete_triggers({1, 9}).find("ERROR"), std::string::npos);
  EXPECT_EQ(store_.triggers().size(), 4u);
  // Both positions refer to the list as it was before the call, so A and C go. If the list were
  // renumbered after the first deletion, 3 would mean D.
  ASSERT_EQ(store_.delete_triggers({1, 3}), "");
  rows = store_.triggers();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2], "00420032");
  EXPECT_EQ(rows[1][2], "D");
  EXPECT_EQ(store_.count("trigger^|^sms"), 2u);
  // Two triggers are left, so 98 more fill the list to its limit of 100.
  for (int i = 2; i < 100; ++i) ASSERT_EQ(store_.add_trigger(trigger("T" + std::to_string(i))), "") << i;
  EXPECT_NE(store_.add_trigger(trigger("one too many")).find("ERROR"), std::string::npos);
  EXPECT_EQ(store_.count("trigger^|^sms"), 100u);
}

TEST_F(StoreTest, TheFiveActionTriggersAreSeededOnceAndOnlyChangeTheirMessage) {
  const std::vector<std::string> actions = {"Add Number to Address Book", "Create new Group or Add Number to Group",
                                            "Add New Preconfigured SMS", "Delete Number from Address Book",
                                            "Delete a Group"};
  auto rows = store_.actions();
  ASSERT_EQ(rows.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(rows[i][0], "encoding=0");
    EXPECT_EQ(rows[i][2], actions[i]);
    EXPECT_EQ(rows[i][3], "YES");
  }
  // Position 4 is row 3 of the listing. The change carries no name, so the action's own
  // description in the third column stays as seeded.
  ASSERT_EQ(store_.edit_action({4, 2, "00440045", false}), "");
  EXPECT_NE(store_.edit_action({6, 0, "X", false}).find("ERROR"), std::string::npos);
  EXPECT_NE(store_.edit_action({0, 0, "X", false}).find("ERROR"), std::string::npos);
  {
    sms_server::Store again;  // a reopened database is not seeded again
    ASSERT_EQ(again.open(path_), "");
    rows = again.actions();
  }
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[3], (std::vector<std::string>{"encoding=2", "00440045", "Delete Number from Address Book", "NO"}));
  EXPECT_EQ(store_.count("trigger^|^ctrl_data"), 5u);
}

TEST_F(StoreTest, TriggersAsTheyAreMatchedAndTheirCountsSurviveARestart) {
  ASSERT_EQ(store_.add_contact({"Ann", "+491", ""}), "");
  ASSERT_EQ(store_.add_members("Night shift", {"+491"}), "");
  auto t = trigger("ALARM", {"Night shift"});
  t.priority = 3;
  t.authenticate = true;
  t.users = {"Ann", "+491"};
  ASSERT_EQ(store_.add_trigger(t), "");
  ASSERT_EQ(store_.add_trigger(trigger("JOIN", {"Night shift"})), "");
  const auto listed = store_.broadcast_triggers();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].groups, std::vector<std::string>{"Night shift"});
  EXPECT_EQ(listed[0].users, t.users);
  EXPECT_EQ(listed[0].priority, 3);
  EXPECT_TRUE(listed[0].authenticate);
  EXPECT_TRUE(listed[1].users.empty());
  const auto actions = store_.action_triggers();
  ASSERT_EQ(actions.size(), 5u);
  EXPECT_EQ(actions[4].message, "DELGRP");
  EXPECT_TRUE(store_.has_group("Night shift"));
  EXPECT_FALSE(store_.has_group("Night"));
  EXPECT_TRUE(store_.has_contact("+491"));
  EXPECT_EQ(store_.trigger_counts(), std::make_pair(0u, 0u));
  ASSERT_EQ(store_.count_trigger(true), "");
  ASSERT_EQ(store_.count_trigger(true), "");
  ASSERT_EQ(store_.count_trigger(false), "");
  sms_server::Store again;
  ASSERT_EQ(again.open(path_), "");
  EXPECT_EQ(again.trigger_counts(), std::make_pair(2u, 1u));
}

TEST_F(StoreTest, JobsOutboxInboxAndTheirSurvivalOfARestart) {
  sms_server::Job job{0, 2, 0, "Hello", {"+491", "+492"}};
  ASSERT_EQ(store_.add_job(job), "");
  EXPECT_GT(job.id, 0u);
  EXPECT_EQ(store_.pending_jobs(), 1u);
  EXPECT_EQ(store_.outbox(2, 1).total, 2u);
  EXPECT_EQ(store_.outbox(1, 1).total, 0u);
  ASSERT_EQ(store_.job_done(job.id, 0), "");
  EXPECT_EQ(store_.pending_jobs(), 0u);
  EXPECT_EQ(store_.outbox(0, 1).items[0].status, "sent");
  ASSERT_EQ(store_.add_received({1, "+123", "21/03/05", "10:11:12", "<script>x</script>", 0}), "");
  {
    sms_server::Store again;
    ASSERT_EQ(again.open(path_), "");
    const auto in = again.inbox(0, 1);
    ASSERT_EQ(in.total, 1u);
    EXPECT_EQ(in.items[0].modem, 2);
    EXPECT_EQ(in.items[0].text, "<script>x</script>");
    EXPECT_EQ(again.inbox(1, 1).total, 0u);
    EXPECT_EQ(again.outbox(0, 1).total, 2u);
  }
  // The inbox names a sender the address book knows; one message goes.
  ASSERT_EQ(store_.add_contact({"Ann", "+123", ""}), "");
  ASSERT_EQ(store_.add_received({2, "+124", "21/03/05", "10:11:13", "second", 0}), "");
  auto in = store_.inbox(0, 1);
  ASSERT_EQ(in.total, 2u);
  EXPECT_EQ(in.items[0].user, "");  // +124, newest first
  EXPECT_EQ(in.items[1].user, "Ann");
  ASSERT_EQ(store_.delete_message(in.items[1].id), "");
  EXPECT_NE(store_.delete_message(in.items[1].id).find("ERROR"), std::string::npos);
  in = store_.inbox(0, 1);
  ASSERT_EQ(in.total, 1u);
  EXPECT_EQ(in.items[0].text, "second");
}

TEST_F(StoreTest, HourCountsOfSentAndReceivedSurviveTheInboxsDeletes) {
  const auto now = std::int64_t(std::time(nullptr));
  sms_server::Job sent{0, 2, 0, "Hello", {"+491", "+492"}}, waiting{0, 3, 0, "Later", {"+493"}};
  ASSERT_EQ(store_.add_job(sent), "");
  ASSERT_EQ(store_.add_job(waiting), "");
  ASSERT_EQ(store_.job_taken(waiting.id, 3), "");
  ASSERT_EQ(store_.job_done(sent.id, 0), "");
  ASSERT_EQ(store_.add_received({0, "+123", "21/03/05", "10:11:12", "in", 0}), "");
  ASSERT_EQ(store_.add_received({0, "+124", "21/03/05", "10:11:12", "in", 0}), "");
  ASSERT_EQ(store_.clear_inbox(0), "");
  const auto hours = store_.hour_counts(now - 24 * 3600);
  // Sent on modem 2 and received on modem 1, in this hour (or the one
  // before, when the hour turned between).
  std::size_t sent2 = 0, received1 = 0, others = 0;
  for (const auto& h : hours) {
    EXPECT_EQ(h.hour % 3600, 0);
    EXPECT_GE(h.hour, now - 3600 - now % 3600);
    if (h.modem == 2) sent2 += h.sent;
    if (h.modem == 1) received1 += h.received;
    if (h.modem != 1 && h.modem != 2) ++others;
  }
  EXPECT_EQ(sent2, 2u);
  EXPECT_EQ(received1, 2u);
  EXPECT_EQ(others, 0u);  // modem 3's message is not sent yet
  EXPECT_EQ(store_.at_modem_counts(4), (std::vector<std::size_t>{0, 0, 1, 0}));
  EXPECT_TRUE(store_.hour_counts(now + 2 * 3600).empty());
}

}  // namespace

namespace {

TEST(SignalFile, FirstModemsSignalAndEveryModemsSentMessages) {
  using sms_server::signal_file_text;
  const std::string modem0 = "sigVal=23\nsmsCount=5\nsend_rate=0\nrecv_rate=0\nsim_status=Enabled\n";
  const std::string modem1 = "sigVal=9\nsmsCount=7\n";
  // The first line is the signal of the first modem alone; the second is the sum of sent messages
  // over all modems, 5 + 7 = 12. A later modem without a file is left out of the sum.
  EXPECT_EQ(signal_file_text({modem0, modem1}), "23\n12\n");
  EXPECT_EQ(signal_file_text({modem0, std::nullopt, modem1}), "23\n12\n");
  // Keys end at "=" or a blank; a key that only begins like one is another.
  EXPECT_EQ(signal_file_text({std::string("sigValue=1\nsigVal 17\nsmsCounter=4\n")}), "17\n0\n");
  // An empty file differs from a missing one: its values count as 0 and the text is still
  // produced.
  EXPECT_EQ(signal_file_text({std::string("")}), "0\n0\n");
  // Without the first modem's file the page keeps its fallbacks.
  EXPECT_EQ(signal_file_text({std::nullopt, modem1}), std::nullopt);
  EXPECT_EQ(signal_file_text({}), std::nullopt);
}

TEST(CountRecords, FourByteCountsInMachineOrderKeptInRange) {
  const std::string bytes = sms_server::count_records({0, 7, std::size_t(1) << 40});
  ASSERT_EQ(bytes.size(), 12u);
  EXPECT_EQ(bench::int_at<std::int32_t>(bytes, 0), 0);
  EXPECT_EQ(bench::int_at<std::int32_t>(bytes, 4), 7);
  EXPECT_EQ(bench::int_at<std::int32_t>(bytes, 8), 2147483647);
  EXPECT_EQ(sms_server::count_records({}), "");
}

}  // namespace
