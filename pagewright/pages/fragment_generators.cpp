#include "fragment_generators.h"

#include "csv_import.h"
#include "selectors.h"

#include "pagewright/engine/output.h"
#include "pagewright/pages/api_settings.h"
#include "pagewright/pages/page_context.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/line_reader.h"
#include "pagewright/services/settings_files.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pagewright {
namespace {

// A status key of api_settings_file.
constexpr const char* unicode_status_key = "unicode-status";

// The CSV import page: the preview lines (read 1999 characters at a time),
// the trace of the last line's fields, and the format flag.
constexpr const char* csv_preview_file = "/var/run/max_filled_row";
constexpr std::size_t csv_line_read_size = 2000;
constexpr const char* csv_trace_file = "/var/run/hp_trg";
constexpr const char* csv_format_flag_file = "/var/run/csv_format";

// Any read_config result other than 1 counts as disabled, as does any value but setting_enable.
bool setting_enabled(const char* key) {
  std::string value;
  return read_config(api_settings_file, key, value) == 1 && value == setting_enable;
}

// Prints one line's fields as script assignments. Every field is printed
// as an escaped string, so no field can end the string or the script.
void print_csv_fields(Output& out, const std::vector<std::string_view>& fields) {
  for (const std::string_view field : fields) {
    out.raw("selarr[i++]=\"");
    out.js_string(field);
    out.raw("\";");
  }
}

// The trace file holds the fields of the last line parsed (each line's
// parse rewrote it, so only the last one's stayed): it is written once.
void write_csv_trace(const std::vector<std::string_view>& last_fields) {
  std::FILE* trace = std::fopen(csv_trace_file, "w");
  if (trace == nullptr) return;
  // A field holds no zero byte (the line ends at its first).
  for (const std::string_view field : last_fields)
    std::fprintf(trace, "target - %.*s\n", int(field.size()), field.data());
  std::fclose(trace);
}

}  // namespace

void gen_disp_modem_index(Output& out, const PageContext&, PageState& state, int, char**) {
  const int modems = state.modem_count();
  if (modems == 1) return;
  out.raw(
      "<tr><td valign=\"top\" class=\"celltop\"><b>Modem</b></td><td align=\"left\" class=\"celltop\">"
      "<select name=\"sortopt\" id=\"sortopt\" class=\"selectinput\"><option value=0 selected>ANY</option>");
  for (int i = 1; i <= modems; ++i) out.format("<option value=%d>%d</option>", i, i);
  out.raw("</select></td></tr>");
}

void gen_disp_priority_options(Output& out, const PageContext&, PageState&, int, char**) {
  default_priority_selector(out);
}

void gen_disp_encoding_styles(Output& out, const PageContext&, PageState&, int, char**) {
  if (setting_enabled(unicode_status_key))
    default_encoding_selector(out, DefaultEncoding::unicode);
  else if (setting_enabled(extended_ascii_status_key))
    default_encoding_selector(out, DefaultEncoding::extended_ascii);
  else
    default_encoding_selector(out, DefaultEncoding::ascii);
}

void gen_csv_format_file(Output& out, const PageContext&, PageState&, int, char**) {
  const int preview = ::open(csv_preview_file, O_RDONLY | O_CLOEXEC);
  if (preview < 0) return;
  BlockLineReader lines(preview);
  CsvLineParser parser;
  const std::vector<std::string_view>* fields = nullptr;
  // Lines as a read of csv_line_read_size - 1 characters gives them, each
  // ending at its first zero byte.
  for (std::string_view piece; lines.next(piece, csv_line_read_size - 1);) {
    fields = &parser.parse(piece.substr(0, piece.find('\0')));
    print_csv_fields(out, *fields);
  }
  ::close(preview);
  if (fields != nullptr) write_csv_trace(*fields);
  // The preview is consumed: a second view finds it gone.
  std::error_code ignored;
  std::filesystem::remove_all(csv_preview_file, ignored);
}

void gen_csv_format_file_status(Output& out, const PageContext&, PageState&, int, char**) {
  const bool flagged = ::access(csv_format_flag_file, F_OK) == 0;
  out.raw(flagged ? "<input type=hidden name=\"csvfrmt\" id=\"csvfrmt\" value=\"1\">"
                  : "<input type=hidden name=\"csvfrmt\" id=\"csvfrmt\" value=\"0\">");
  ::unlink(csv_format_flag_file);
}

}  // namespace pagewright
