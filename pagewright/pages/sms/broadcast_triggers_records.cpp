#include "broadcast_triggers_records.h"

#include "preconfigured_sms_display.h"

#include <optional>

namespace pagewright {
namespace {}  // namespace

TriggerRecord trigger_record(std::string body) {
  TriggerRecord trigger;
  RecordFields fields(std::move(body));
  // The count is tested after a field is read, so an eighth field is dropped.
  for (std::optional<std::string> f = fields.next(); f && trigger.fields.size() < trigger_field_count;
       f = fields.next())
    trigger.fields.push_back(std::move(*f));
  return trigger;
}

std::string_view priority_name(int priority) {
  if (priority == priority_low) return "Low";
  if (priority == priority_high) return "High";
  return "Normal";
}

std::string_view authenticate_text(std::string_view field) { return field == authenticate_on ? "Enabled" : "Disabled"; }

bool authenticate_checked(std::string_view field) { return field.starts_with(authenticate_on); }

std::vector<AuthenticPair> authentic_pairs(std::string_view field) {
  const std::vector<std::string> items = list_items(field);
  std::vector<AuthenticPair> pairs;
  // Written as i + 1 because size() - 1 would wrap around on an empty list.
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i] == no_items || items[i + 1] == no_items) break;
    pairs.push_back({items[i], items[i + 1]});
  }
  return pairs;
}

}  // namespace pagewright
