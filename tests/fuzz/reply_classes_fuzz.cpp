// Fuzz target of the classification of modem replies: final results, the
// prompt, a send's result, "+WIND:" indications, signal values and new-
// message announcements. Promises: a send counts as sent only where the
// plain check would accept too; a final result is also a prompt-or-final
// end; and a message put in front of a reply, whatever its text (here the
// second part of the input), changes none of the reply's classes.
#include "fuzz_target.h"

#include "mdmrelay/wire/messages.h"
#include "mdmrelay/wire/replies.h"
#include "mdmrelay/wire/reply_end.h"

#include <string>

using fuzzing::promise;

namespace {

using namespace mdmrelay;

bool same(const WindIndications& a, const WindIndications& b) {
  return a.sim_removed == b.sim_removed && a.sim_inactive == b.sim_inactive && a.ready == b.ready;
}

bool same(const SendReply& a, const SendReply& b) {
  return a.reference == b.reference && a.ok_after_reference == b.ok_after_reference && a.error == b.error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [reply, sms_text] = fuzzing::split_at_zero(fuzzing::bytes_of(data, size));

  const ReplyCode plain = check_response(reply);
  const ReplyCode sent = send_reply_code(reply);
  if (sent == ReplyCode::accepted) promise(plain == ReplyCode::accepted, "sent only where OK is there");
  const bool final_result = reply_complete(reply, ReplyEnd::final_result);
  const bool prompt_or_error = reply_complete(reply, ReplyEnd::prompt_or_error);
  const bool send_result = reply_complete(reply, ReplyEnd::send_result);
  if (prompt_or_error && !has_prompt(reply)) promise(final_result, "only a prompt or a result ends a prompt read");
  if (send_result) promise(final_result, "a send's read ends only at a final result");
  if (lines_complete(reply)) promise(!reply.empty() && reply.back() == '\n', "whole lines end with a line end");
  (void)reply_complete(reply, ReplyEnd::unsolicited);

  // A received message in front, its length declared right.
  const std::string with_sms = "+CMT: \"+1\",,\"21/03/05,10:11:12+04\",145,4,0,0,\"+44\",145," +
                               std::to_string(sms_text.size()) + "\r\n" + std::string(sms_text) + "\r\n" +
                               std::string(reply);
  const std::string framed = "\r\n" + std::string(reply);
  promise(same(classify_send_reply(with_sms), classify_send_reply(reply)), "a text is no send result");
  promise(same(parse_wind(with_sms), parse_wind(reply)), "a text is no SIM indication");
  promise(has_prompt(with_sms) == has_prompt(reply), "a text is no prompt");
  promise(parse_csq(with_sms, "+CSQ") == parse_csq(reply, "+CSQ"), "a text is no signal value");
  promise(parse_cmti(with_sms) == parse_cmti(reply), "a text is no announcement");
  promise(reply_complete(with_sms, ReplyEnd::final_result) == reply_complete(framed, ReplyEnd::final_result),
          "a text is no final result");
  promise(reply_complete(with_sms, ReplyEnd::prompt_or_error) == reply_complete(framed, ReplyEnd::prompt_or_error),
          "a text is no prompt or error result");
  promise(reply_complete(with_sms, ReplyEnd::send_result) == reply_complete(framed, ReplyEnd::send_result),
          "a text is no send result");
  return 0;
}
