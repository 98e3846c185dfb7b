/*
 * Runs pieces of modem text through reply_complete once for each of the three ways a read can end
 * and compares the answers. A result counts when its whole line is there, so an OK without its
 * line end is not yet complete. In the table each final result also satisfies prompt_or_final,
 * while the prompt satisfies that one alone. The text of an SMS is skipped, so an OK, ERROR or ">
 * " inside it ends nothing.
 */
#include "mdmrelay/wire/reply_end.h"

#include <gtest/gtest.h>

namespace {

using mdmrelay::ReplyEnd;

TEST(ReplyEnd, FinalResultPromptAndWholeLines) {
  // The text "OK" fills its declared length of 2, so a second OK line has to follow before
  // final_result holds.
  const std::string cmt_ok = "\r\n+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nOK\r\n";
  struct Case {
    std::string text;
    bool final_result;
    bool prompt_or_final;
    bool unsolicited;
  } cases[] = {
      {"\r\nOK\r\n", true, true, true},
      {"ATE0\r\r\nOK\r\n", true, true, true},                   // echo before the result
      {"\r\n+CSQ: 17,99\r\n\r\nOK\r\n", true, true, true},
      {"\r\n+CSQ: 17,99\r\n", false, false, true},               // its result not there yet
      {"\r\nOK", false, false, false},                           // the result's line not ended
      {"\r\nERROR\r\n", true, true, true},
      {"\r\n+CME ERROR: 515\r\n", true, true, true},
      {"\r\n+CMS ERROR: 500\r\n", true, true, true},
      {"\r\n+CMGS: 12\r\n\r\nOK\r\n", true, true, true},
      {"\r\n+CMGS: 12\r\n", false, false, true},
      {"\r\n> ", false, true, false},
      {"\r\n+WIND: 10\r\n\r\n> ", false, true, false},           // indication, then the prompt
      {"\r\nRING\r\n", false, false, true},
      {"\r\nNO CARRIER\r\n", false, false, true},
      {"\r\nOKAY\r\n", false, false, true},                      // a near miss
      {"\r\nOK then\r\n", false, false, true},
      {cmt_ok, false, false, true},                              // an SMS reading "OK"
      {cmt_ok + "\r\nOK\r\n", true, true, true},
      {"\r\n+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\n", false, false, false},
      {"\r\n+CMGR: \"REC UNREAD\",\"+1\",,\"21/03/05\"\r\nERROR\r\n", false, false, true},
      {"\r\n+CMGL: 1,\"REC UNREAD\"\r\n> \r\n\r\nOK\r\n", true, true, true},  // text "> " is no prompt
      {"", false, false, false},
      {"\r\n", false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mdmrelay::reply_complete(c.text, ReplyEnd::final_result), c.final_result) << c.text;
    EXPECT_EQ(mdmrelay::reply_complete(c.text, ReplyEnd::prompt_or_final), c.prompt_or_final) << c.text;
    // Whole lines suffice here, even a lone CR LF; a header still waiting for its text does not.
    EXPECT_EQ(mdmrelay::reply_complete(c.text, ReplyEnd::unsolicited), c.unsolicited) << c.text;
  }
}

}  // namespace
