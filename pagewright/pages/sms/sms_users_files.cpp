/*
 * Splits a byte source into lines, counts the entries before the first empty line and takes the
 * user name from a line's first field.
 */
#include "sms_users_files.h"

#include "preconfigured_sms_display.h"

namespace pagewright {

std::optional<std::string> next_settings_line(ByteSource& source, std::size_t keep) {
  // Checked before reading, so that the end of the source gives nullopt while a lone newline gives
  // an empty text.
  if (source.peek() < 0) return std::nullopt;
  std::string line;
  for (int c = source.get(); c >= 0 && c != '\n'; c = source.get())
    if (line.size() < keep) line += char(c);
  return line;
}

int count_configured_users(ByteSource& source) {
  // One character tells an empty line from the others.
  int count = 0;
  for (std::optional<std::string> line = next_settings_line(source, 1); line && !line->empty();
       line = next_settings_line(source, 1))
    ++count;
  return count;
}

std::string user_name_of(std::string_view line, std::string_view previous) {
  const std::optional<std::string> name = RecordFields(std::string(line)).next();
  return name ? *name : std::string(previous);
}

}  // namespace pagewright
