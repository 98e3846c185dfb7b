// Where a reply read ends in the complete exchange: the modem's text is
// looked at line by line (CR LF framed, as the modem writes it) for the end
// that the command leads one to expect.
//
//   "\r\nOK\r\n", "\r\nERROR\r\n",
//   "\r\n+CME ERROR: 515\r\n", "\r\n+CMS ERROR: 500\r\n"   final result codes
//   "\r\n> "                                                the text prompt
//
// The text of a message ("+CMT:", "+CMGR:", "+CMGL:", framed as
// wire/messages.h says) is never a result code, so an SMS reading "OK" that
// arrives in the middle of a reply does not end it. A result code counts
// only once its line is ended.
#pragma once

#include <string_view>

namespace mdmrelay {

enum class ReplyEnd {
  final_result,     // a final result code
  prompt_or_final,  // the text prompt, or a final result code (refused)
  unsolicited,      // whole lines: the caller then waits for a quiet gap
};

// True when text holds the end that end expects.
bool reply_complete(std::string_view text, ReplyEnd end);

// True when text is not empty, ends with a line end and every message in
// it is whole.
bool lines_complete(std::string_view text);

}  // namespace mdmrelay
