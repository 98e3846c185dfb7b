#include "broadcast_triggers_records.h"

#include "authentic_list_records.h"

#include "pagewright/engine/escape.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/services/request_text.h"

#include <array>

namespace pagewright {
namespace {

constexpr std::array<std::string_view, 7> encoding_names = {
    "ASCII",          "Extended ASCII", "Unicode Hexadecimal", "Unicode Decimal",
    "Unicode Arabic", "Unicode Hindi",  "Unicode Any",
};

constexpr std::string_view authenticate_on = "YES";
constexpr std::string_view no_authentic_users = "[null]";

// Characters in one SMS, and per part of a longer one.
struct PartSize {
  int single;
  int per_part;
};
constexpr PartSize gsm_parts{160, 154};
constexpr PartSize extended_parts{140, 134};
constexpr PartSize unicode_parts{70, 64};

}  // namespace

TriggerRecord trigger_record(std::string_view body) {
  return {separated_fields(body, field_separator, trigger_field_count)};
}

int encoding_number(std::string_view field) {
  if (const std::size_t eq = field.find('='); eq != std::string_view::npos) field.remove_prefix(eq + 1);
  return leading_decimal(field);
}

std::string_view encoding_name(int encoding) {
  if (encoding < 0 || std::size_t(encoding) >= encoding_names.size()) return {};
  return encoding_names[std::size_t(encoding)];
}

std::string_view priority_name(int priority) {
  if (priority == priority_low) return "Low";
  if (priority == priority_high) return "High";
  return "Normal";
}

std::string_view authenticate_text(std::string_view field) {
  return field == authenticate_on ? "Enabled" : "Disabled";
}

bool authenticate_checked(std::string_view field) { return field.starts_with(authenticate_on); }

DisplayMessage display_message(int encoding, std::string_view stored) {
  DisplayMessage shown;
  switch (encoding) {
    case int(Encoding::unicode_hexadecimal):
      shown.characters = hex_list_encode(stored, shown.html);
      break;
    case int(Encoding::unicode_decimal):
      shown.characters = decimal_list_encode(stored, shown.html);
      break;
    case int(Encoding::unicode_arabic):
    case int(Encoding::unicode_hindi):
    case int(Encoding::unicode_any):
      shown.characters = character_reference_encode(stored, shown.html);
      break;
    default:
      shown.html = html_text(stored);
      shown.characters = int(stored.size());
      break;
  }
  return shown;
}

int part_count(int encoding, int characters) {
  const PartSize size = encoding >= int(Encoding::unicode_hexadecimal) ? unicode_parts
                        : encoding == int(Encoding::extended_ascii)    ? extended_parts
                                                                       : gsm_parts;
  if (characters <= size.single) return 1;
  return int((static_cast<long long>(characters) + size.per_part - 1) / size.per_part);
}

std::vector<std::string> target_groups(std::string_view field) { return separated_fields(field, item_separator); }

std::vector<AuthenticPair> authentic_pairs(std::string_view field) {
  const std::vector<std::string> items = separated_fields(field, item_separator);
  std::vector<AuthenticPair> pairs;
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i] == no_authentic_users || items[i + 1] == no_authentic_users) break;
    pairs.push_back({items[i], items[i + 1]});
  }
  return pairs;
}

}  // namespace pagewright
