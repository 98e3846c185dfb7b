/*
 * Checks the small text conversions around requests and replies: blanks carried in parameters,
 * leading numbers, SMS verbs, length datagrams, error replies, session identities and timeouts.
 * Each conversion is called directly with literal input, so no socket, session file or environment
 * variable is needed. The tests share no state, and most are tables whose rows mark the borders
 * between accepted and rejected text.
 */
#include "pagewright/services/request_text.h"
#include "pagewright/services/session_file.h"
#include "pagewright/services/sms_request.h"
#include "pagewright/services/udp_exchange.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

using namespace pagewright;
using namespace std::string_literals;

// The search covers the text before a replacement again. For "xx yy" with pattern "x y", the match
// at index 1 leaves "x y", which now matches at index 0 and becomes a single blank. A pattern of
// one blank would match its own replacement for ever, so the text has to come back unchanged.
TEST(BlankRestorer, TurnsEveryCarrierIntoOneBlank) {
  struct Case {
    std::string text, pattern, want;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"My*^*Friends", "*^*", "My Friends"},
      {"*^*a*^**^*b*^*", "*^*", " a  b "},
      {"no carrier", "*^*", "no carrier"},
      {"*^", "*^*", "*^"},
      {"**^*^*", "*^*", "* ^*"},       // the first occurrence from the start wins
      {"a-b--c", "--", "a-b c"},
      // A blank put in place can complete the pattern with what precedes it.
      {"xx yy", "x y", " "},
      {"abc", "", "abc"},              // no pattern: nothing to do, no endless loop
      {"a b", " ", "a b"},
      // clang-format on
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(restore_blanks(text, c.pattern), c.want) << c.text << " / " << c.pattern;
  }
  std::string with_default = "Work*^*mates";
  EXPECT_EQ(restore_blanks(with_default), "Work mates");
}

// Leading white space and one sign are accepted, and reading stops at the first character that is
// no digit. Text without a number gives 0, as in "- 5", where a blank separates the sign from the
// digit. Values beyond int stop at INT_MAX or INT_MIN and do not wrap.
TEST(LeadingDecimal, ReadsLeadingDigitsLikeThePagesDo) {
  const std::vector<std::pair<std::string, int>> cases = {
      // clang-format off
      {"25", 25},          {"  3\n", 3},          {"+7x", 7},      {"-4", -4},
      {"abc", 0},          {"", 0},               {"12^|^", 12},   {"0009", 9},
      {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"- 5", 0},
      // clang-format on
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(leading_decimal(text), want) << text;
}

// Only the beginning of the request is compared, so "send-smsx" passes as send-sms does. Case and
// a leading blank do matter.
TEST(SmsVerbs, AreComparedOverTheirOwnLength) {
  const std::vector<std::pair<std::string, bool>> cases = {
      // clang-format off
      {"send-sms 1^|^Hello^|^", true}, {"get-sms phone_book 1^|^", true}, {"add-sms x", true},
      {"del-sms", true},               {"edit-sms", true},               {"sms-modem-reset 2", true},
      {"CSVFILE", true},               {"CSVEXPORT phone_book", true},   {"set-sms-http", true},
      {"sms-jobs-cancel 1", true},     {"send-smsx", true},              {"get-sms-anything", true},
      {"get sysname", false},          {"send-sm", false},               {"Send-sms", false},
      {" send-sms", false},            {"", false},                      {"csvfile", false},
      // clang-format on
  };
  for (const auto& [request, want] : cases) EXPECT_EQ(is_sms_verb_request(request), want) << request;
}

TEST(LengthDatagrams, DigitsOnlyOrSixBytesZeroPadded) {
  EXPECT_EQ(length_digits(23), "23");
  EXPECT_EQ(length_digits(0), "0");
  EXPECT_EQ(length_digits(65507), "65507");
  // The s suffix keeps the zero bytes in the expected string; built from a plain C string it would
  // end after "23". The largest length tried, 65507, is the largest UDP payload over IPv4, and its
  // five digits still leave one zero byte of the six.
  EXPECT_EQ(padded_length(23), "23\0\0\0\0"s);
  EXPECT_EQ(padded_length(7), "7\0\0\0\0\0"s);
  EXPECT_EQ(padded_length(65507), "65507\0"s);
}

// No reply at all counts as an error, but an empty reply does not. The word is searched for
// anywhere, in capitals only.
TEST(ErrorReplies, MissingOrHoldingErrorAnywhere) {
  EXPECT_TRUE(is_error_reply(std::nullopt));
  EXPECT_TRUE(is_error_reply("ERROR"));
  EXPECT_TRUE(is_error_reply("search ERROR: none"));
  EXPECT_FALSE(is_error_reply("/var/run/RESPONSE_FILE"));
  EXPECT_FALSE(is_error_reply(""));
  EXPECT_FALSE(is_error_reply("error"));
}

// Unsigned values from 2147483648 to 4294967295 stand for the negative number with the same 32
// bits: 4294967279 is 4294967296 - 17 and gives -17. A minus sign is allowed only down to
// INT32_MIN. The entire text must be the number, so blanks, a plus sign or trailing letters give
// no value.
TEST(SessionIdentity, DecimalThirtyTwoBitsInEitherForm) {
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
      // clang-format off
      {"42", 42},
      {"0", 0},
      {"-17", -17},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      // The unsigned form of the same four bytes.
      {"2147483648", INT32_MIN},
      {"4294967295", -1},
      {"4294967279", -17},
      {"4294967296", std::nullopt},
      {"-2147483649", std::nullopt},
      {"-4294967295", std::nullopt},
      {"99999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
      {"+12", std::nullopt},
      {"0x10", std::nullopt},
      // clang-format on
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parse_session_identity(text), want) << text;
}

TEST(ReplyTimeout, TestVariableShortensItWithinBounds) {
  using std::chrono::milliseconds;
  const milliseconds fallback(5000);
  EXPECT_EQ(reply_timeout_from(nullptr, fallback), fallback);
  EXPECT_EQ(reply_timeout_from("200", fallback), milliseconds(200));
  EXPECT_EQ(reply_timeout_from("60000", fallback), milliseconds(60000));
  // Values outside 1 to 60000 are ignored, not clamped: "60001" gives the 5000 ms fallback, not
  // 60000. A number followed by a unit, or preceded by a blank, is ignored as well.
  for (const char* bad : {"", "0", "-5", "60001", "abc", "10ms", " 10", "99999999999999999999"})
    EXPECT_EQ(reply_timeout_from(bad, fallback), fallback) << bad;
}

TEST(ReceivedText, EndsAtTheFirstZeroByte) {
  EXPECT_EQ(text_of("path\0junk"s), "path");
  EXPECT_EQ(text_of("whole"), "whole");
  EXPECT_EQ(text_of(""), "");
}
