#include "header_generators.h"

#include "pagewright/engine/output.h"
#include "pagewright/services/daemon_link.h"
#include "pagewright/services/user_context.h"

#include <unistd.h>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace pagewright {
namespace {

// The access check rewrites one of these with the user line that decided it.
constexpr const char* ordinary_access_trace = "/var/run/tmp";
constexpr const char* administrator_access_trace = "/var/run/tmpp";

// The signal file: line 1 the signal strength, line 2 the sent total, each
// read 255 characters at a time.
constexpr const char* signal_file = "/var/run/sigStrength";
constexpr std::size_t signal_line_read_size = 256;

// The scripts of one role header, printed in order without newlines.
struct RoleHeader {
  // One string for each role, of which exactly one is printed.
  const char* administrator;
  const char* ordinary_user;
  const char* common = "";  // printed after either
};

// The ordinary user's version loads the _usr scripts and passes "SMS Services" to sublinks instead
// of mainlinks. common is not given and stays empty.
constexpr RoleHeader send_header = {
    // clang-format off
    "<script language=\"JavaScript\" src=\"header.js\"></script>"
    "<script language=\"JavaScript\" src=\"links/sms.js\"></script>"
    "<script language=\"JavaScript\" src=\"js/smsSend.js\"></script>"
    "<script language=\"JavaScript\" src=\"js/jsFilesIncludes.js\"></script>"
    "<script language=\"JavaScript\">mainlinks(\"SMS Services\");sublinks(\"\",\"helpSmsserv_4\");"
    "dispsmslinks(\"Send SMS\");</script>",
    "<script language=\"JavaScript\" src=\"header_usr.js\"></script>"
    "<script language=\"JavaScript\" src=\"links/sms_usr.js\"></script>"
    "<script language=\"JavaScript\" src=\"js/smsSend.js\"></script>"
    "<script language=\"JavaScript\" src=\"js/jsFilesIncludes.js\"></script>"
    "<script language=\"JavaScript\">mainlinks(\"\");sublinks(\"SMS Services\",\"helpSmsusr_4\");"
    "dispsmslinks(\"Send SMS\");</script>",
    // clang-format on
};

constexpr RoleHeader inbox_header = {
    // clang-format off
    "<script language=\"JavaScript\" src=\"header.js\"></script>"
    "<script language=\"JavaScript\" src=\"links/sms.js\"></script>"
    "<script language=\"JavaScript\" src=\"js/general.js\"></script>"
    "<script language=\"JavaScript\">mainlinks(\"SMS Services\");sublinks(\"\",\"helpSmsserv_5\");"
    "dispsmslinks(\"Inbox\");</script>",
    "<script language=\"JavaScript\" src=\"header_usr.js\"></script>"
    "<script language=\"JavaScript\" src=\"links/sms_usr.js\"></script>"
    "<script language=\"JavaScript\" src=\"js/general.js\"></script>"
    "<script language=\"JavaScript\">mainlinks(\"\");sublinks(\"SMS Services\",\"helpSmsusr_5\");"
    "dispsmslinks(\"Inbox\");</script>",
    // clang-format on
};

constexpr RoleHeader outbox_header = {
    // clang-format off
    "<script language=\"JavaScript\" src=\"header.js\"></script>"
    "<script language=\"JavaScript\" src=\"links/sms.js\"></script>"
    "<script language=\"JavaScript\" src=\"js/general.js\"></script>"
    "<script language=\"JavaScript\">mainlinks(\"SMS Services\");sublinks(\"\",\"helpSmsserv_6\");"
    "dispsmslinks(\"Outbox\");</script>",
    "<script language=\"JavaScript\" src=\"header_usr.js\"></script>"
    "<script language=\"JavaScript\" src=\"links/sms_usr.js\"></script>"
    "<script language=\"JavaScript\" src=\"js/general.js\"></script>"
    "<script language=\"JavaScript\">mainlinks(\"\");sublinks(\"SMS Services\",\"helpSmsusr_6\");"
    "dispsmslinks(\"Outbox\");</script>",
    // clang-format on
};

// Only the header script depends on the role here; everything else is in common, which must come
// second because its inline calls follow the scripts they are printed after.
constexpr RoleHeader home_header = {
    // clang-format off
    "<script language=\"JavaScript\" src=\"header.js\"></script>",
    "<script language=\"JavaScript\" src=\"header_usr.js\"></script>",
    "<script language=\"JavaScript\" src=\"links/others.js\"></script>"
    "<script language=\"JavaScript\" src=\"js/general.js\"></script>"
    "<script language=\"JavaScript\">mainlinks(\"\");sublinks(\"Home\",\"Help\");"
    "dispadminlinks(\"Home Page\",\"home.html\");</script>",
    // clang-format on
};

constexpr const char* access_redirect =
    "<script language=\"JavaScript\">window.location.href='accessError.html';</script>";

void print_header(Output& out, const RoleHeader& header, std::optional<Role> role) {
  if (!role) return;
  out.raw(*role == Role::administrator ? header.administrator : header.ordinary_user);
  out.raw(header.common);
}

void print_header_by_user_name(Output& out, SteadyFiles& files, const RoleHeader& header) {
  const auto lines = read_session_user_lines(files);
  if (lines) print_header(out, header, header_role(*lines));
}

// Rewrites the access trace with the deciding line; skipped when it cannot
// be opened.
void write_access_trace(const char* path, const std::string& line) {
  std::FILE* f = std::fopen(path, "w");
  if (f == nullptr) return;
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

// The daemon is given at most this long to answer before the signal file
// is read.
constexpr std::chrono::milliseconds signal_file_wait{2000};

// The values are line numbers in the signal file, counted from 1 and compared with the read
// counter, so they must match the order of its lines.
enum class SignalLine { strength = 1, sent_total = 2 };

// Line n of the signal file as one read gives it (newline included);
// nullopt when the file has fewer lines.
std::optional<std::string> signal_file_line(std::FILE* f, SignalLine which) {
  std::string buffer(signal_line_read_size, '\0');
  // Each read counts as a line, so one too long for the buffer would shift the numbers after it.
  // The result is built from c_str() to end at this read's terminator, leaving out remains of a
  // longer earlier line.
  for (int n = 1; std::fgets(buffer.data(), int(buffer.size()), f) != nullptr; ++n)
    if (n == int(which)) return std::string(buffer.c_str());
  return std::nullopt;
}

void print_signal_line(Output& out, SteadyFiles& files, SignalLine which, const char* fallback) {
  const auto records = read_pid_records(files);
  if (first_daemon_is_zombie(records)) return;
  std::FILE* f = nullptr;
  if (records) {
    // Only a running modem daemon is signalled and waited for: a stale
    // record may name another program, which the signal would end.
    // The wait ends as soon as the daemon has replaced its statistics file.
    if (!records->empty())
      refresh_statistics_of(records->front().pid, statistics_file_of_device(records->front().device), signal_file_wait);
    f = std::fopen(signal_file, "r");
    if (f == nullptr) {
      out.raw(fallback);
      return;
    }
  } else {
    f = std::fopen(signal_file, "r");
    if (f == nullptr) return;
  }
  if (const auto line = signal_file_line(f, which)) out.html_text(*line);
  std::fclose(f);
}

}  // namespace

void gen_disp_smssend(Output& out, const PageContext&, PageState& state, int, char**) {
  print_header_by_user_name(out, state.steady_files(), send_header);
}
void gen_disp_smsoutbox(Output& out, const PageContext&, PageState& state, int, char**) {
  print_header_by_user_name(out, state.steady_files(), outbox_header);
}
void gen_disp_homepage(Output& out, const PageContext&, PageState& state, int, char**) {
  print_header_by_user_name(out, state.steady_files(), home_header);
}

void gen_disp_smsinbox(Output& out, const PageContext&, PageState& state, int, char**) {
  const auto lines = read_session_user_lines(state.steady_files());
  if (lines) print_header(out, inbox_header, inbox_header_role(*lines));
}

void gen_check_user_level(Output& out, const PageContext&, PageState& state, int, char**) {
  const auto lines = read_session_user_lines(state.steady_files());
  if (!lines) return;
  const auto line = access_check_line(*lines);
  if (!line) return;
  if (role_of_user_name(user_name_in(*line)) == Role::administrator) {
    write_access_trace(administrator_access_trace, *line);
  } else {
    write_access_trace(ordinary_access_trace, *line);
    out.raw(access_redirect);
  }
}

void gen_signal_display(Output& out, const PageContext&, PageState& state, int, char**) {
  print_signal_line(out, state.steady_files(), SignalLine::strength, "SIG3");
}
void gen_totSentMsg(Output& out, const PageContext&, PageState& state, int, char**) {
  print_signal_line(out, state.steady_files(), SignalLine::sent_total, "tot3");
}

}  // namespace pagewright
