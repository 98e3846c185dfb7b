/*
 * Checks how the web front takes a request apart: escapes, query words, form fields, routes,
 * cookies and content types. The larger tests are tables whose rows pair an input with its
 * expected result, and their loops print the input on failure so that the row can be found. A
 * refusal shows as an empty optional, as ok being false with an error text, or as Route::invalid.
 * The tests share no state, so their order does not matter.
 */
#include "bench/web-front/request.h"

#include <gtest/gtest.h>

namespace {

using web_front::Route;

TEST(PercentDecode, DecodesEscapesKeepsPlusAndRefusesBadOnes) {
  struct Case {
    const char* in;
    // Empty means refused, which is not the same as the empty string that "" decodes to.
    std::optional<std::string> out;
  } cases[] = {
      // clang-format off
      {"", ""},
      {"abc", "abc"},
      {"%41%62", "Ab"},
      {"%2b%2B", "++"},
      {"+4917", "+4917"},  // a plus is a plus: phone numbers
      {"a%20b", "a b"},
      {"%e4", "\xe4"},
      {"%", std::nullopt},
      {"%4", std::nullopt},
      {"%4g", std::nullopt},
      {"ab%", std::nullopt},
      {"%00", std::nullopt},  // no argument can hold a NUL
      {"%%41", std::nullopt},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(web_front::percent_decode(c.in), c.out) << c.in;
}

// Words are split before they are decoded, so "a%26b" stays one word, "a&b". An empty query has no
// words, but "1&" has two, the second empty. Eight words pass and a ninth refuses the query.
TEST(SplitQuery, WordsAtAmpersandsDecodedAndBounded) {
  struct Case {
    std::string in;
    bool ok;
    // Expected empty on refusal: "1&%zz" must not hand back the good "1" before the bad escape.
    std::vector<std::string> words;
  } cases[] = {
      // clang-format off
      {"", true, {}},
      {"1", true, {"1"}},
      {"4&1", true, {"4", "1"}},
      {"1&&3", true, {"1", "", "3"}},
      {"1&", true, {"1", ""}},
      {"1&a%26b&%3Cb%3E", true, {"1", "a&b", "<b>"}},
      {"1&%zz", false, {}},
      {"1&%00x", false, {}},
      {"1&2&3&4&5&6&7&8", true, {"1", "2", "3", "4", "5", "6", "7", "8"}},
      {"1&2&3&4&5&6&7&8&9", false, {}},
      {std::string(web_front::max_query_length + 1, 'a'), false, {}},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto q = web_front::split_query(c.in);
    EXPECT_EQ(q.ok, c.ok) << c.in;
    EXPECT_EQ(q.words, c.words) << c.in;
    EXPECT_EQ(q.error.empty(), c.ok) << c.in;
  }
}

// "1&11" gives just "11". The id must be a number that fits: 4294967295, the largest unsigned
// 32-bit value, passes and 12345678901 does not. A wholly empty query is accepted, while "&1" is
// refused for its empty id.
TEST(PageWords, TheFirstWordIsTheUserIdAndIsTakenOff) {
  struct Case {
    std::string in;
    bool ok;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      // clang-format off
      {"", true, {}},
      {"1", true, {}},
      {"1&11", true, {"11"}},
      {"2&%5Bnull%5D&1&5", true, {"[null]", "1", "5"}},
      {"1&&3", true, {"", "3"}},
      {"4294967295&1", true, {"1"}},
      {"12345678901&1", false, {}},
      {"&1", false, {}},
      {"admin&1", false, {}},
      {"-1&1", false, {}},
      {"1&%zz", false, {}},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto q = web_front::page_words(c.in);
    EXPECT_EQ(q.ok, c.ok) << c.in;
    EXPECT_EQ(q.words, c.words) << c.in;
    EXPECT_EQ(q.error.empty(), c.ok) << c.in;
  }
}

// Unlike percent_decode, which keeps a plus, form decoding turns it into a blank.
TEST(FormField, FindsTheFieldWithPlusAsBlank) {
  const std::string body = "username=ad+min&password=p%26ss%3D&empty=&bad=%zz";
  EXPECT_EQ(web_front::form_field(body, "username"), "ad min");
  EXPECT_EQ(web_front::form_field(body, "password"), "p&ss=");
  EXPECT_EQ(web_front::form_field(body, "empty"), "");
  // A bad escape gives the same result as a missing field, so a caller cannot tell them apart.
  EXPECT_EQ(web_front::form_field(body, "bad"), std::nullopt);
  // Names must match whole; "user" is only the start of "username".
  EXPECT_EQ(web_front::form_field(body, "user"), std::nullopt);
  EXPECT_EQ(web_front::form_field("", "user"), std::nullopt);
}

TEST(RouteOf, NamesStayInsideTheTemplateFolder) {
  struct Case {
    const char* path;
    Route route;
    const char* name;
  } cases[] = {
      // clang-format off
      {"/", Route::home, ""},
      {"", Route::home, ""},
      {"/login", Route::login, ""},
      {"/logout", Route::logout, ""},
      {"/sendmsg", Route::sendmsg, ""},
      {"/action", Route::action, ""},
      {"/phones", Route::phones, ""},
      {"/home.html", Route::page, "home.html"},
      {"/smsGroups.html", Route::page, "smsGroups.html"},
      {"/header.js", Route::asset, "header.js"},
      {"/links/sms.js", Route::asset, "links/sms.js"},
      {"/style.css", Route::asset, "style.css"},
      {"/links/page.html", Route::invalid, ""},  // pages live at the top only
      {"/../etc/passwd", Route::invalid, ""},
      {"/..", Route::invalid, ""},
      {"/links/../home.html", Route::invalid, ""},
      {"/.hidden.html", Route::invalid, ""},
      {"//etc/passwd.js", Route::invalid, ""},
      {"/a/b/c.js", Route::invalid, ""},
      {"/home.html/", Route::invalid, ""},
      {"/home", Route::invalid, ""},
      {"/web_users", Route::invalid, ""},
      {"/a b.html", Route::invalid, ""},
      {"/a%2e.html", Route::invalid, ""},
      {"home.html", Route::invalid, ""},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto t = web_front::route_of(c.path);
    EXPECT_EQ(t.route, c.route) << c.path;
    // For the other routes the name is not compared, so the "" in their rows is just a filler.
    if (c.route == Route::page || c.route == Route::asset) {
      EXPECT_EQ(t.name, c.name) << c.path;
    }
  }
  // The characters and the ending would suit a page, so it is the length that gets this refused.
  EXPECT_EQ(web_front::route_of("/" + std::string(200, 'a') + ".html").route, Route::invalid);
}

TEST(CookieValue, FindsTheNamedCookieOnly) {
  EXPECT_EQ(web_front::cookie_value("gw_session=abc; other=1", "gw_session"), "abc");
  EXPECT_EQ(web_front::cookie_value("other=1;gw_session=abc", "gw_session"), "abc");
  // The name must match from its first character and, in the next case, right up to the equals
  // sign.
  EXPECT_EQ(web_front::cookie_value("xgw_session=abc", "gw_session"), std::nullopt);
  EXPECT_EQ(web_front::cookie_value("gw_session_x=abc", "gw_session"), std::nullopt);
  EXPECT_EQ(web_front::cookie_value("", "gw_session"), std::nullopt);
  EXPECT_EQ(web_front::cookie_value("gw_session=", "gw_session"), "");
}

TEST(ContentType, EveryTypeNamesItsCharset) {
  EXPECT_EQ(web_front::content_type_of("a.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(web_front::content_type_of("a.css"), "text/css; charset=utf-8");
  // Pages are Latin-1, where the single byte \xe4 is a letter; as UTF-8 it would be malformed.
  EXPECT_EQ(web_front::content_type_of("a.html"), "text/html; charset=iso-8859-1");
}

}  // namespace
