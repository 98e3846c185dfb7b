#include "request_text.h"

#include "sms_contract.h"

#include <climits>

namespace pagewright {

std::string& restore_blanks(std::string& text, std::string_view pattern) {
  if (pattern.empty() || pattern == " ") return text;
  // A blank put in place can complete a new occurrence that starts at most
  // pattern.size() - 1 characters earlier; nothing before that changes, so
  // searching from there is the same as searching from the start.
  const std::size_t reach = pattern.size() - 1;
  for (std::size_t at = text.find(pattern); at != std::string::npos;
       at = text.find(pattern, at > reach ? at - reach : 0)) {
    text[at] = ' ';
    text.erase(at + 1, reach);
  }
  return text;
}

int leading_decimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}

bool is_sms_verb_request(std::string_view request) {
  for (std::string_view verb : sms_verbs)
    if (request.starts_with(verb)) return true;
  return false;
}

}  // namespace pagewright
