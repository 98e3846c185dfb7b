#include "authentic_list_records.h"

#include "common-corvane/parsing/parsing.h"

namespace pagewright {

std::vector<std::string> separated_fields(std::string_view text, const char* separator, std::size_t max) {
  std::string buffer(text);
  std::vector<std::string> fields;
  char* saved = nullptr;
  for (char* field = corvane::split_field_r(buffer.data(), separator, &saved);
       field != nullptr && fields.size() < max; field = corvane::split_field_r(nullptr, separator, &saved))
    fields.emplace_back(field);
  return fields;
}

void take_authentic_user(std::string_view body, AuthenticUser& user) {
  const std::vector<std::string> fields = separated_fields(body, field_separator, 2);
  if (fields.size() > 0) user.name = fields[0];
  if (fields.size() > 1) user.number = fields[1];
}

}  // namespace pagewright
