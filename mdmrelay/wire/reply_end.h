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
//
// A send's reads end only at its own replies: a late "OK" to an earlier
// command that comes just before them ends neither the wait for the
// prompt nor the wait for the reference; an error result ends both.
//   "\r\nOK\r\n"                              no end of a send's read yet
//   "\r\nOK\r\n\r\n> "                        prompt_or_error
//   "\r\nOK\r\n\r\n+CMGS: 7\r\n\r\nOK\r\n"      send_result
//   "\r\n+CMS ERROR: 500\r\n"                 both
#pragma once

#include <string_view>

namespace mdmrelay {

enum class ReplyEnd {
  final_result,     // a final result code
  prompt_or_error,  // the text prompt (prompt_pending), or an error result (refused)
  send_result,      // a "+CMGS:" line and a final result after it, or an error result
  unsolicited,      // whole lines: the caller then waits for a quiet gap
};

// True when text holds the end that end expects.
bool reply_complete(std::string_view text, ReplyEnd end);

// True when the modem waits for a text: a prompt line (">" alone, or
// beginning "> ") outside the messages, with no final result code after
// it (a result after the prompt means the entry is over). A ">" elsewhere
// in a line ("+CUSD: 2,\"a > b\"", "NO CARRIER>") is no prompt.
bool prompt_pending(std::string_view text);

// True when text is not empty, ends with a line end and every message in
// it is whole.
bool lines_complete(std::string_view text);

}  // namespace mdmrelay
