#include "preconfigured_sms_display.h"

#include "pagewright/engine/escape.h"
#include "pagewright/pages/fragments.h"
#include "pagewright/services/request_text.h"

#include "common-corvane/parsing/appliance_paths.h"
#include "common-corvane/parsing/parsing.h"

namespace pagewright {
namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Length of the hexadecimal character reference at the start of text, or 0.
// "&#x;" counts too: without digits it is no reference and shows as it is.
std::size_t reference_length(std::string_view text) {
  constexpr std::string_view opening = "&#x";
  if (!text.starts_with(opening)) return 0;
  std::size_t at = opening.size();
  while (at < text.size() && is_hex_digit(text[at])) ++at;
  // A run of digits that reaches the end of the text or stops at another character is no
  // reference, so its "&" gets escaped as plain text. For "&#x41;" the scan stops at index 5 and
  // the length is 6.
  if (at >= text.size() || text[at] != ';') return 0;
  return at + 1;
}

int parts_of(int characters, PartSize size) {
  if (characters <= size.single_part) return 1;
  // Rounds up: 71 Unicode characters exceed the single part of 70, so they take 71 / 64 = 1 full
  // part plus one for the remaining 7.
  return characters / size.per_part + (characters % size.per_part != 0 ? 1 : 0);
}

}  // namespace

std::string_view encoding_name(int encoding) {
  if (encoding < 0 || std::size_t(encoding) >= encoding_names.size()) return {};
  return encoding_names[std::size_t(encoding)];
}

int encoding_number(std::string_view field) {
  const std::size_t equals = field.find('=');
  return leading_decimal(equals == std::string_view::npos ? field : field.substr(equals + 1));
}

std::optional<std::string> RecordFields::next() {
  // The first call passes the buffer and later ones nullptr, which makes the splitter resume from
  // saved_.
  char* field = corvane::split_field_r(started_ ? nullptr : body_.data(), corvane::field_separator, &saved_);
  started_ = true;
  if (field == nullptr) return std::nullopt;
  return std::string(field);
}

std::vector<std::string> list_items(std::string_view field) {
  std::vector<std::string> items;
  std::string text(field);
  char* saved = nullptr;
  for (char* item = corvane::split_field_r(text.data(), corvane::list_separator, &saved); item != nullptr;
       item = corvane::split_field_r(nullptr, corvane::list_separator, &saved))
    items.emplace_back(item);
  return items;
}

std::string html_text_keeping_references(std::string_view text) {
  std::string out;
  std::size_t plain_from = 0;
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at)) {
    const std::size_t length = reference_length(text.substr(at));
    if (length == 0) {
      // A bare "&" stays in the pending plain run, which starts at plain_from and is escaped when
      // the next reference or the end is reached.
      ++at;
      continue;
    }
    out += html_text(text.substr(plain_from, at - plain_from));
    out += text.substr(at, length);
    at += length;
    plain_from = at;
  }
  out += html_text(text.substr(plain_from));
  return out;
}

DisplayMessage display_message(int encoding, std::string_view stored) {
  DisplayMessage shown;
  std::string converted;
  switch (encoding) {
    case int(Encoding::unicode_hex):
      shown.characters = hex_list_encode(stored, converted);
      shown.html = html_text(converted);
      break;
    case int(Encoding::unicode_decimal):
      shown.characters = decimal_list_encode(stored, converted);
      shown.html = html_text(converted);
      break;
    case int(Encoding::unicode_arabic):
    case int(Encoding::unicode_hindi):
    case int(Encoding::unicode_any):
      shown.characters = character_reference_encode(stored, converted);
      shown.html = html_text_keeping_references(converted);
      break;
    default:
      shown.characters = int(stored.size());
      shown.html = html_text(stored);
  }
  return shown;
}

int message_part_count(int encoding, int characters) {
  if (encoding >= int(Encoding::unicode_hex)) return parts_of(characters, unicode_part_size);
  if (encoding == int(Encoding::extended_ascii)) return parts_of(characters, extended_ascii_part_size);
  return parts_of(characters, ascii_part_size);
}

int number_argument(int argc, char** argv, int fallback) {
  if (argc < 3 || argv[2] == nullptr) return fallback;
  return leading_decimal(argv[2]);
}

}  // namespace pagewright
