// Fuzz target of the readers of received messages in modem text: the
// framing of "+CMT:", "+CMGR:" and "+CMGL:" messages, their header fields,
// the stored-message index list and the report built from a message.
// Promises: every message lies inside the text, in order, without overlap;
// taking them out leaves exactly the rest; a message that is whole stays
// the same however much more is read after it; a report keeps its limits.
#include "fuzz_target.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/wire/builders.h"
#include "mdmrelay/wire/messages.h"
#include "mdmrelay/wire/replies.h"

#include <string>

using fuzzing::promise;

namespace {

using namespace mdmrelay;

void check_blocks(std::string_view text) {
  const auto blocks = find_messages(text);
  std::size_t end = 0;
  std::size_t taken = 0;
  for (const MessageBlock& b : blocks) {
    promise(b.begin >= end, "messages in order, without overlap");
    promise(b.begin + b.raw.size() <= text.size(), "a message inside the text");
    promise(b.raw == text.substr(b.begin, b.raw.size()), "raw is the text at begin");
    promise(b.raw.substr(0, b.header.size()) == b.header, "the header starts the message");
    promise(b.text.size() <= b.raw.size() && b.raw.substr(b.raw.size() - b.text.size()) == b.text,
            "the text ends the message");
    promise(b.header.find("\r\n") == std::string_view::npos, "a header is one line");
    promise(!b.whole || b.text_ended, "a whole message has its text");
    end = b.begin + b.raw.size();
    taken += b.raw.size();

    const ReceivedSms sms = parse_message(b);
    if (!b.text_ended) promise(sms.result == ReceivedSms::Result::incomplete, "no report without the text");
    if (sms.result == ReceivedSms::Result::ok) {
      promise(!sms.sender.empty(), "a report has a sender");
      promise(sms.text == b.text, "the report's text is the message's");
      promise(sms.coding >= 0 && sms.coding <= 2, "coding 0, 1 or 2");
      const std::string report = build_smsg(3, sms.sender, sms.date, sms.time, sms.text, sms.coding);
      promise(report.size() <= sms_report_max, "a report within 649 bytes");
    }
    (void)header_fields(b.header);
  }
  promise(outside_messages(text).size() + taken == text.size(), "outside and messages make the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::bytes_of(data, size);
  check_blocks(text);
  (void)parse_cmt(text);
  (void)parse_cmgr(text);
  (void)parse_cmgl(text);
  (void)parse_time_stamp(text);
  promise(decode_hex_text(text).size() <= decoded_hex_max, "hex text within 280 bytes");

  // Read in two pieces: a cut that leaves no message unfinished gives the
  // same messages as the whole text.
  if (size > 1) {
    const std::size_t cut = static_cast<std::size_t>(data[0]) * size / 256 + 1;
    const std::string_view first = text.substr(0, cut);
    if (!ends_inside_message(first)) {
      const auto part = find_messages(first);
      const auto all = find_messages(text);
      promise(part.size() <= all.size(), "no message more in the first piece");
      for (std::size_t i = 0; i < part.size() && i < all.size(); ++i) {
        promise(part[i].begin == all[i].begin && part[i].tag == all[i].tag, "the same message");
        promise(part[i].text == all[i].text, "the same text, however much more is read");
      }
    }
  }
  return 0;
}
