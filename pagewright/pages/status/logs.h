// The log viewer.
// Each has the generator form of pagewright/pages/page_context.h.
#pragma once

#include "pagewright/pages/page_context.h"
#include "pagewright/services/logs_api_status.h"

#include <optional>
#include <string>
#include <string_view>

namespace pagewright {

// "logs" <name> [<modem number>]: one log file in a preformatted block.
void gen_logs(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

// The file a log name shows, and the API log rebuilt into it first.
struct LogChoice {
  std::string path;
  std::optional<ApiLog> rebuild;
};

// Only the viewer's own names select a file; the per-modem names need a
// modem number of 1 to 8 (read as the pages read numbers). nullopt for any
// other name or number.
std::optional<LogChoice> log_choice(std::string_view name, std::optional<std::string_view> modem_word);

// Prints the log block of the file at path: "<PRE>", a line break, the
// file's text as HTML text, "</PRE>", a line break. A file that cannot be
// opened prints nothing.
void show_log_file(Output& out, const char* path);

}  // namespace pagewright
