#include "mdmrelay/wire/reply_end.h"

#include <gtest/gtest.h>

namespace {

using mdmrelay::ReplyEnd;

TEST(ReplyEnd, FinalResultPromptSendResultAndWholeLines) {
  const std::string cmt_ok = "\r\n+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\nOK\r\n";
  struct Case {
    std::string text;
    bool final_result;
    bool prompt_or_error;
    bool send_result;
    bool unsolicited;
  } cases[] = {
      // clang-format off
      {"\r\nOK\r\n", true, false, false, true},                // no answer of a send
      {"ATE0\r\r\nOK\r\n", true, false, false, true},           // echo before the result
      {"\r\n+CSQ: 17,99\r\n\r\nOK\r\n", true, false, false, true},
      {"\r\n+CSQ: 17,99\r\n", false, false, false, true},        // its result not there yet
      {"\r\nOK", false, false, false, false},                    // the result's line not ended
      {"\r\nERROR\r\n", true, true, true, true},
      {"\r\n+CME ERROR: 515\r\n", true, true, true, true},
      {"\r\n+CMS ERROR: 500\r\n", true, true, true, true},
      {"\r\n+CMGS: 12\r\n\r\nOK\r\n", true, false, true, true},
      {"\r\n+CMGS: 12\r\n", false, false, false, true},
      {"\r\nOK\r\n\r\n+CMGS: 12\r\n", true, false, false, true},  // a stray OK, the reference's OK to come
      {"\r\nOK\r\n\r\n+CMGS: 12\r\n\r\nOK\r\n", true, false, true, true},
      {"\r\n> ", false, true, false, false},
      {"\r\n>", false, true, false, false},
      {"\r\nOK\r\n\r\n> ", true, true, false, false},          // a stray OK, then the prompt
      {"\r\n+WIND: 10\r\n\r\n> ", false, true, false, false},  // indication, then the prompt
      {"\r\n> \r\nOK\r\n", true, false, false, true},          // the entry is over
      {"\r\n+CUSD: 2,\"a > b\",0\r\n", false, false, false, true},  // a ">" inside a line
      {"\r\nRING\r\n", false, false, false, true},
      {"\r\nNO CARRIER\r\n", false, false, false, true},
      {"\r\nOKAY\r\n", false, false, false, true},             // a near miss
      {"\r\nOK then\r\n", false, false, false, true},
      {cmt_ok, false, false, false, true},                       // an SMS reading "OK"
      {cmt_ok + "\r\nOK\r\n", true, false, false, true},
      {"\r\n+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145,2\r\n", false, false, false, false},
      {"\r\n+CMGR: \"REC UNREAD\",\"+1\",,\"21/03/05\"\r\nERROR\r\n", false, false, false, true},
      {"\r\n+CMGL: 1,\"REC UNREAD\"\r\n> \r\n\r\nOK\r\n", true, false, false, true},  // text "> " is no prompt
      {"", false, false, false, false},
      {"\r\n", false, false, false, true},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mdmrelay::reply_complete(c.text, ReplyEnd::final_result), c.final_result) << c.text;
    EXPECT_EQ(mdmrelay::reply_complete(c.text, ReplyEnd::prompt_or_error), c.prompt_or_error) << c.text;
    EXPECT_EQ(mdmrelay::reply_complete(c.text, ReplyEnd::send_result), c.send_result) << c.text;
    EXPECT_EQ(mdmrelay::reply_complete(c.text, ReplyEnd::unsolicited), c.unsolicited) << c.text;
  }
}

}  // namespace
