#include "mdmrelay/wire/reply_end.h"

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

bool is_message_header(std::string_view line) {
  return starts_with(line, "+CMT:") || starts_with(line, "+CMGR:") || starts_with(line, "+CMGL:");
}

bool is_prompt(std::string_view line) { return line == ">" || starts_with(line, "> "); }

struct Scan {
  bool final_result = false;
  bool prompt = false;
  bool awaiting_text_line = false;  // a header's text line has not ended yet
};

Scan scan(std::string_view text) {
  Scan s;
  bool next_is_text = false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    const bool ended = end != std::string_view::npos;
    const std::string_view raw = text.substr(start, ended ? end - start : std::string_view::npos);
    // A line end of "\r\n": the CR before the line feed belongs to the line.
    const std::string_view line = trim_cr(raw);
    if (!ended) {
      // The unfinished tail: only the prompt is recognised there.
      if (!next_is_text && is_prompt(line)) s.prompt = true;
      s.awaiting_text_line = next_is_text;
      return s;
    }
    if (next_is_text) {
      next_is_text = false;
    } else if (is_message_header(line)) {
      next_is_text = true;
    } else if (is_final_result(line)) {
      s.final_result = true;
    } else if (is_prompt(line)) {
      s.prompt = true;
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
    case ReplyEnd::prompt_or_final:
      return s.final_result || s.prompt;
    case ReplyEnd::unsolicited:
      return lines_complete(text);
  }
  return false;
}

bool lines_complete(std::string_view text) {
  if (text.empty() || text.back() != '\n') return false;
  return !scan(text).awaiting_text_line;
}

}  // namespace mdmrelay
