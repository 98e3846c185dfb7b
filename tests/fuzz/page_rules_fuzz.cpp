// Fuzz target of the page rules: a template path and up to nine request
// words (the input split at zero bytes) give an argument string within its
// limit, and a send request within its buffer.
#include "fuzz_target.h"

#include "pagewright/engine/page_rules.h"

#include <string_view>
#include <vector>

using fuzzing::promise;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = fuzzing::bytes_of(data, size);
  std::vector<std::string_view> parts;
  while (parts.size() < 10) {
    const auto [head, tail] = fuzzing::split_at_zero(rest);
    parts.push_back(head);
    if (tail.data() == nullptr || head.size() == rest.size()) break;
    rest = tail;
  }
  const std::string_view path = parts.front();
  const std::span<const std::string_view> arguments(parts.data() + 1, parts.size() - 1);
  const pagewright::PageRule rule = pagewright::choose_page_rule(path, arguments);
  promise(rule.argument_string.size() <= pagewright::argument_string_max, "argument string within 258");
  promise(rule.argument_string.empty() || rule.argument_string.back() == ' ', "argument string ends with a blank");
  if (!arguments.empty()) {
    const std::string request = pagewright::sendmsg_request(arguments.front());
    promise(request.size() < pagewright::sendmsg_request_size, "send request within its buffer");
  }
  return 0;
}
