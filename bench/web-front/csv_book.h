// The address book's CSV export as the operator downloads it (GET
// /data/csv-export, csv_export.cpp): the SMS server's lines read again and
// every field that a spreadsheet would run as a formula neutralised.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web_front {

// One line's fields: separated by commas; a quoted field may hold commas
// and "" for a quote. nullopt for an unclosed quote.
std::optional<std::vector<std::string>> csv_fields(std::string_view line);
// The line of fields, quoted where they hold a comma, quote or line end.
std::string csv_record(const std::vector<std::string>& fields);
// A field beginning with "=", "-", "@", or "+" when it is not a phone
// number (a "+" and digits), gets a leading apostrophe: a spreadsheet then
// shows it as text instead of running it.
std::string neutralised(std::string_view field);
// The whole export, line by line ("\r\n" ends); a line that cannot be
// read is left out.
std::string neutralised_export(std::string_view csv);

}  // namespace web_front
