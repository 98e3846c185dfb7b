// Word splitting, keyword lookup and dispatch.
#include "pagewright/engine/dispatcher.h"
#include "pagewright/engine/directive.h"
#include "pagewright/engine/output.h"
#include "pagewright/pages/keyword_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace pagewright;

namespace {

// The text is taken by value because split_words() is given a writable buffer, and the callers'
// case texts must stay intact for the failure message. The words are copied into strings, so the
// result does not depend on that buffer after the return.
std::vector<std::string> split(std::string text) {
  WordList words;
  split_words(text.data(), words);
  std::vector<std::string> out;
  for (int i = 0; i < words.argc; ++i) out.emplace_back(words.argv[std::size_t(i)]);
  // The list ends in a null pointer, as main()'s argv does. This is checked for a full list of ten
  // words too, so argv needs room for an eleventh entry.
  EXPECT_EQ(words.argv[std::size_t(words.argc)], nullptr);
  return out;
}

TEST(SplitWords, BlanksSeparateNothingElseDoes) {
  using V = std::vector<std::string>;
  // A run of blanks gives no empty words, and blanks at either end add nothing. A tab is an
  // ordinary character, so "tab\tinside" is one word. A newline ends the whole text: "cut
  // here\nwebscript lost" gives two words, and a text that begins with one gives none.
  struct Case {
    std::string text;
    V words;
  } cases[] = {
      // clang-format off
      {"webscript modelno", {"webscript", "modelno"}},
      {"webscript phone_book [null] 1 5 ", {"webscript", "phone_book", "[null]", "1", "5"}},
      {"webscript  a   b", {"webscript", "a", "b"}},
      {"   lead and trail   ", {"lead", "and", "trail"}},
      {"tab\tinside word", {"tab\tinside", "word"}},
      {"cut here\nwebscript lost", {"cut", "here"}},
      {"\nnothing", {}},
      {"", {}},
      {"    ", {}},
      // Words after the tenth are dropped.
      {"w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11",
       {"w0", "w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"}},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.text), c.words) << c.text;
}

TEST(KeywordTable, HoldsTheKeywordsOfThePages) {
  const std::set<std::string> expected = {// clang-format off
      "disp_modem_index", "disp_priority_options", "disp_encoding_styles", "csv_format_file",
      "csv_format_file_status", "disp_smssend", "disp_smsinbox", "disp_smsoutbox",
      "check_user_level", "disp_homepage", "signal_display", "totSentMsg", "modelno", "model_info",
      "get_prod_variant", "get_spec_prod_variant", "phone_book", "phone_book_name",
      "phone_book_edit", "phone_book_list", "phone_book_display", "phone_book_display_add",
      "phone_book_display_authusr", "group_list", "group", "group_display", "sms_users",
      "sms_trigger_list", "edit_broadcast_trigger", "auth_list_broadcast", "pre_conf_sms",
      "edit_pre_conf_sms", "pop_up_pre_conf_sms", "action_triggers_list", "edit_action_trigger",
      "auth_users_list", "pop_auth_list", "networklist", "servicelist", "service_type_array",
      "interface", "interfacelist", "networklist_wointerface", "redirect", "ip-redirect",
      "http_access", "interface_info", "product_info", "system_info", "logs", "admin_networks",
      "admin_emailid", "admin_email_notify", "confFileName", "get_csv_file", "get_csv_file_name",
      "allowednetworks", "get_cellModem", "get_adminModem", "sms_stats", "get_sms_stats",
      "international-dialing", "get_sms_inbox", "get_sms_outbox", "lb_slave_config",
      "existing_ips", "lb_ldjob_stats", "display_recvapi_state"};
  // clang-format on
  std::multiset<std::string> names;
  for (const PageKeyword& k : keyword_table()) {
    names.emplace(k.name);
    EXPECT_NE(k.generate, nullptr) << k.name;
    EXPECT_EQ(k.match == Match::prefix, k.name == "lb_ldjob_stats") << k.name;
  }
  EXPECT_EQ(names, std::multiset<std::string>(expected.begin(), expected.end()));
}

TEST(FindKeyword, ExactCaseSensitiveAndOnePrefixKeyword) {
  const auto table = keyword_table();
  struct Case {
    const char* word;
    const char* found;  // nullptr: none
  } cases[] = {
      // clang-format off
      {"modelno", "modelno"},
      {"Modelno", nullptr},
      {"modelno2", nullptr},
      {"model", nullptr},
      {"group", "group"},
      {"group_list", "group_list"},
      {"phone_book_display_authusr", "phone_book_display_authusr"},
      {"lb_ldjob_stats", "lb_ldjob_stats"},
      {"lb_ldjob_statsXYZ", "lb_ldjob_stats"},
      {"lb_ldjob_stat", nullptr},
      {"", nullptr},
      // clang-format on
  };
  for (const Case& c : cases) {
    const PageKeyword* k = find_keyword(table, c.word);
    if (c.found == nullptr) {
      EXPECT_EQ(k, nullptr) << c.word;
    } else {
      ASSERT_NE(k, nullptr) << c.word;
      EXPECT_EQ(k->name, c.found);
    }
  }
}

// A generator that records the word list it was given and prints a mark.
std::vector<std::vector<std::string>> calls;
void recording(Output& out, const PageContext&, PageState&, int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) words.emplace_back(argv[i]);
  EXPECT_EQ(argv[argc], nullptr);
  calls.push_back(words);
  out.raw("[recorded]");
}
void other(Output&, const PageContext&, PageState&, int, char**) { calls.push_back({"other"}); }

// The page's webscript directives, run through the engine into a string.
std::string run_directives(std::span<const PageKeyword> table, std::initializer_list<const char*> directives,
                           const PageContext& page, PageState& state) {
  PageWebscripts webscripts(page, state, table);
  const DirectiveHandlers handlers{&webscripts, nullptr};
  std::string printed;
  Output out(printed);
  for (const char* directive : directives) run_directive(out, directive, "", handlers);
  out.flush();
  return printed;
}

TEST(Dispatch, ExactBeforePrefixAndTheWordListAsSplit) {
  // The prefix row comes first in the table, but an exact row wins.
  const PageKeyword table[] = {
      // clang-format off
      {"lb_", other, Match::prefix},
      {"lb_exact", recording},
      {"show", recording},
      {"unbound", nullptr},
      // clang-format on
  };
  calls.clear();
  PageState state;
  const std::string printed =
      run_directives(table,
                     {"webscript lb_exact", "webscript lb_other x", "webscript show a  b 4 1 \n", "webscript ",
                      "webscript Show", "webscript unbound"},
                     PageContext{}, state);
  EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{
                       {"webscript", "lb_exact"},
                       {"other"},
                       {"webscript", "show", "a", "b", "4", "1"},
                   }));
  EXPECT_EQ(printed, "[recorded][recorded]");
}

// Every generator of a page is handed the page's context and the one state
// that runs across its directives.
void numbering(Output& out, const PageContext& page, PageState& state, int, char**) {
  out.format("%s%d ", page.argument_string.c_str(), state.next_interface_row());
}

TEST(Dispatch, TheStateRunsAcrossThePagesDirectives) {
  const PageKeyword table[] = {{"row", numbering}};
  PageContext page;
  page.argument_string = "row";
  PageState state;
  EXPECT_EQ(run_directives(table, {"webscript row", "webscript row", "webscript row"}, page, state), "row1 row2 row3 ");
  EXPECT_EQ(state.next_interface_row(), 4);
}

}  // namespace
