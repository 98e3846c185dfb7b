#include "logs.h"

#include "logs_api_rebuild.h"
#include "pagewright/engine/output.h"
#include "pagewright/services/request_text.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <string_view>

namespace pagewright {
namespace {

// "/var/log/modem<modem number - 1>_<kind>.log"
constexpr std::string_view modem_log_prefix = "/var/log/modem";
constexpr std::string_view modem_log_suffix = ".log";
constexpr const char* load_balance_log = "/var/log/loadbalance_live.log";
constexpr const char* recv_api_fail_log = "/var/log/recv_api_fail.log";
constexpr const char* recv_api_live_log = "/var/log/recv_api_live.log";
constexpr const char* system_log = "/var/log/system.log";
constexpr const char* send_http_api_live_log = "/var/log/send_http_api_live.log";
constexpr const char* send_tcp_api_live_log = "/var/log/send_tcp_api_live.log";

constexpr int first_modem_number = 1;
constexpr int last_modem_number = 8;
constexpr std::size_t log_read_size = std::size_t{16} * 1024;

// The logs of each modem daemon, by the modem's index 0 to 7.
struct ModemLog {
  std::string_view name;
  std::string_view kind;  // "/var/log/modem<index>_<kind>.log"
};
constexpr ModemLog modem_logs[] = {
    // clang-format off
    {"smssent", "sent"},
    {"smsinbox", "recv"},
    {"livelog", "live"},
    {"smsfailure", "fail"},
    // clang-format on
};

// Every name beginning with this shows the load-balance log.
constexpr std::string_view load_balance_prefix = "loadbalancelog";

struct NamedLog {
  std::string_view name;
  const char* path;
  // When set, path must equal rebuilt_log_path of the same log, or the viewer would show a file
  // that the rebuild does not write.
  std::optional<ApiLog> rebuild;
};
const NamedLog named_logs[] = {
    // clang-format off
    {"httprecvfailurelog", recv_api_fail_log, std::nullopt},
    {"httprecvlog", recv_api_live_log, std::nullopt},
    {"systemlog", system_log, std::nullopt},
    {"httpsentlog", http_sent_log, ApiLog::sent},
    {"httpsendfailurelog", http_send_failure_log, ApiLog::failure},
    {"httpsentlivelog", send_http_api_live_log, std::nullopt},
    {"tcpsentlivelog", send_tcp_api_live_log, std::nullopt},
    // clang-format on
};

}  // namespace

std::optional<LogChoice> log_choice(std::string_view name, std::optional<std::string_view> modem_word) {
  for (const ModemLog& m : modem_logs) {
    if (name != m.name) continue;
    if (!modem_word) return std::nullopt;
    const int modem = leading_decimal(*modem_word);
    if (modem < first_modem_number || modem > last_modem_number) return std::nullopt;
    // Requests count modems from 1, the file names from 0: "smsinbox" with modem 3 gives
    // /var/log/modem2_recv.log.
    return LogChoice{std::string(modem_log_prefix) + std::to_string(modem - 1) + "_" + std::string(m.kind) +
                         std::string(modem_log_suffix),
                     std::nullopt};
  }
  if (name.starts_with(load_balance_prefix)) return LogChoice{load_balance_log, std::nullopt};
  for (const NamedLog& n : named_logs)
    if (name == n.name) return LogChoice{n.path, n.rebuild};
  return std::nullopt;
}

void show_log_file(Output& out, const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  out.raw("<PRE>\n");
  std::string block(log_read_size, '\0');
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Log lines carry SMS texts from any sender: never markup.
    out.html_text(std::string_view(block.data(), std::size_t(n)));
  }
  ::close(fd);
  out.raw("</PRE>\n");
}

void gen_logs(Output& out, const PageContext&, PageState&, int argc, char** argv) {
  if (argc < 3) return;
  const std::optional<std::string_view> modem_word = argc > 3 ? std::optional<std::string_view>(argv[3]) : std::nullopt;
  const std::optional<LogChoice> choice = log_choice(argv[2], modem_word);
  if (!choice) return;
  if (choice->rebuild) rebuild_api_log(*choice->rebuild);
  show_log_file(out, choice->path.c_str());
}

}  // namespace pagewright
