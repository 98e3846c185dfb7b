// Stored messages of the pre-configured SMS and action trigger files, made
// ready for the page: record fields, encoding numbers and names, the text
// converted for display, part counts, list items. Pure: nothing here prints
// or touches a file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

// Encoding numbers of stored messages. Texts of unicode_hex and above are
// held as hexadecimal UCS-2, four hex digits per character.
enum class Encoding : int {
  ascii = 0,
  extended_ascii = 1,
  unicode_hex = 2,
  unicode_decimal = 3,
  unicode_arabic = 4,
  unicode_hindi = 5,
  unicode_any = 6,
};

inline constexpr std::array<std::string_view, 7> encoding_names = {
    "ASCII",          "Extended ASCII", "Unicode Hexadecimal", "Unicode Decimal",
    "Unicode Arabic", "Unicode Hindi",  "Unicode Any"};

// The name of encoding number; empty for numbers without a name.
std::string_view encoding_name(int encoding);

// The encoding field of a record: the decimal number after its first "=";
// a field without "=" is read as a number itself. Leading digits only, 0
// without them.
int encoding_number(std::string_view field);

// The first item of an empty group list.
inline constexpr std::string_view no_items = "[null]";

// The "^|^"-ended fields of one record body, taken one after the other.
// Text after the last separator is never a field.
class RecordFields {
 public:
  explicit RecordFields(std::string body) : body_(std::move(body)) {}
  RecordFields(const RecordFields&) = delete;
  RecordFields& operator=(const RecordFields&) = delete;
  // The next field; nullopt once there is none.
  std::optional<std::string> next();

 private:
  std::string body_;
  char* saved_ = nullptr;
  bool started_ = false;
};

// The "]|["-ended items of a list field, in order; text after the last
// separator is not an item.
std::vector<std::string> list_items(std::string_view field);

// A stored message as the page shows it.
struct DisplayMessage {
  // Safe as HTML element content (inside a textarea too): outside text
  // escaped; the character references of the Unicode script encodings kept.
  std::string html;
  // Characters of the message: groups of four hex digits for the Unicode
  // encodings, bytes for the others.
  int characters = 0;
};

// Converts stored for display by its encoding: unicode_hex to the
// semicolon-separated hexadecimal code values, unicode_decimal to the
// decimal ones, unicode_arabic to unicode_any to hexadecimal character
// references; every other number leaves the text as it is.
DisplayMessage display_message(int encoding, std::string_view stored);

// HTML text escaping that leaves hexadecimal character references ("&#x",
// hex digits, ";") as they are: each stands for one character, whatever its
// digits, and can open no markup.
std::string html_text_keeping_references(std::string_view text);

// Characters per part of a message: one part carries up to single_part
// characters; longer messages go in parts of per_part characters each.
struct PartSize {
  int single_part;
  int per_part;
};
inline constexpr PartSize unicode_part_size{70, 64};
inline constexpr PartSize extended_ascii_part_size{140, 134};
inline constexpr PartSize ascii_part_size{160, 154};

// The number of parts a message of characters characters takes in
// encoding: Unicode sizes from unicode_hex up, Extended ASCII sizes for
// extended_ascii, ASCII sizes for ascii and below.
int message_part_count(int encoding, int characters);

// The generator's first argument word (argv[2]) read by its leading digits;
// fallback when there is no such word.
int number_argument(int argc, char** argv, int fallback);

}  // namespace pagewright
