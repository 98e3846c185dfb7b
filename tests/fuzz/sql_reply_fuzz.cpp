// Fuzz target of the SQL display service's answers and reply files: the
// answer datagram, the length-prefixed records, their fields, the inbox and
// outbox messages and their dates.
#include "fuzz_target.h"

#include "pagewright/services/inbox_outbox_data.h"

#include <sstream>
#include <string>

using fuzzing::promise;

// The same bytes serve in turn as an answer datagram, as a whole reply file and as the text the
// date formats are read from. No step hands a result to the next, so an answer that names no
// usable file does not keep the records from being read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzing::bytes_of(data, size);
  const pagewright::SqlDisplayAnswer answer = pagewright::answer_of(bytes);
  promise(answer.reply_path.size() <= size, "the path inside the answer");
  if (const auto steps = pagewright::reply_file_steps(answer.reply_path)) {
    promise(!steps->name.empty() && steps->name.find('/') == std::string::npos, "a file name, no path");
    // Both names are free of slashes and not empty, so the promise above would let them through.
    promise(steps->name != "." && steps->name != "..", "never a directory's own names");
  }

  // Built from the view with its length, so zero bytes in the input stay in the stream. It is
  // declared before reader, which reads from it until the loop ends.
  std::istringstream in{std::string(bytes)};
  pagewright::ReplyRecordReader reader(in);
  std::size_t records = 0;
  while (const auto text = reader.next()) {
    promise(text->size() <= pagewright::message_text_limit, "texts within their buffer");
    promise(text->find('\0') == std::string::npos, "texts end at their zero byte");
    // Also stops a reader that gives empty texts without moving on: with 10 bytes of input, the
    // eleventh record breaks the promise.
    promise(++records <= size, "no more records than bytes");
    const auto inbox = pagewright::inbox_message_of(*text);
    const auto outbox = pagewright::outbox_message_of(*text);
    // Every text is read as both kinds of message, and both dates go through all four formats.
    for (const auto format : {pagewright::DateFormat::day_first, pagewright::DateFormat::month_first,
                              pagewright::DateFormat::year_first, pagewright::DateFormat::none}) {
      pagewright::inbox_date(inbox.date, format, "2026");
      pagewright::outbox_date(outbox.date, format);
    }
  }
  pagewright::inbox_date_format_of(bytes);
  pagewright::outbox_date_format_of(bytes);
  return 0;
}
