/*
 * Fills a user from a record body in field order, name then number; without a first field, the
 * number is left alone too.
 */
#include "authentic_list_records.h"

#include "preconfigured_sms_display.h"

#include <optional>

namespace pagewright {

void take_authentic_user(std::string body, AuthenticUser& user) {
  RecordFields fields(std::move(body));
  if (std::optional<std::string> name = fields.next()) {
    user.name = std::move(*name);
    if (std::optional<std::string> number = fields.next()) user.number = std::move(*number);
  }
}

}  // namespace pagewright
