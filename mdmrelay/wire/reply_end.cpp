#include "mdmrelay/wire/reply_end.h"

#include "mdmrelay/wire/messages.h"

#include <string>

namespace mdmrelay {

namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string_view trim_cr(std::string_view line) {
  while (!line.empty() && line.front() == '\r') line.remove_prefix(1);
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool is_final_result(std::string_view line) {
  return line == "OK" || line == "ERROR" || starts_with(line, "+CME ERROR:") || starts_with(line, "+CMS ERROR:");
}

bool is_error_result(std::string_view line) {
  return line == "ERROR" || starts_with(line, "+CME ERROR:") || starts_with(line, "+CMS ERROR:");
}

bool is_prompt(std::string_view line) { return line == ">" || starts_with(line, "> "); }

struct Scan {
  bool final_result = false;
  bool error_result = false;
  bool reference = false;              // a send's "+CMGS:" line
  bool final_after_reference = false;  // a final result after it
  bool prompt = false;                 // a prompt, no final result after it
  bool awaiting_text = false;          // a message's header or text is not whole yet
};

// Result codes and the prompt are looked for outside the messages' texts.
Scan scan(std::string_view text) {
  Scan s;
  s.awaiting_text = ends_inside_message(text);
  const std::string outside = outside_messages(text);
  const std::string_view rest = outside;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = rest.find('\n', start);
    const bool ended = end != std::string_view::npos;
    const std::string_view raw = rest.substr(start, ended ? end - start : std::string_view::npos);
    // A line end of "\r\n": the CR before the line feed belongs to the line.
    const std::string_view line = trim_cr(raw);
    if (!ended) {
      // The unfinished tail: only the prompt is recognised there.
      if (is_prompt(line)) s.prompt = true;
      return s;
    }
    if (is_final_result(line)) {
      s.final_result = true;
      if (is_error_result(line)) s.error_result = true;
      if (s.reference) s.final_after_reference = true;
      s.prompt = false;
    } else if (is_prompt(line)) {
      s.prompt = true;
    } else if (starts_with(line, "+CMGS:")) {
      s.reference = true;
    }
    start = end + 1;
  }
}

}  // namespace

bool reply_complete(std::string_view text, ReplyEnd end) {
  const Scan s = scan(text);
  switch (end) {
    case ReplyEnd::final_result:
      return s.final_result;
    case ReplyEnd::prompt_or_error:
      return s.prompt || s.error_result;
    case ReplyEnd::send_result:
      return s.final_after_reference || s.error_result;
    case ReplyEnd::unsolicited:
      return lines_complete(text);
  }
  return false;
}

bool prompt_pending(std::string_view text) { return scan(text).prompt; }

bool lines_complete(std::string_view text) {
  if (text.empty() || text.back() != '\n') return false;
  return !scan(text).awaiting_text;
}

}  // namespace mdmrelay
