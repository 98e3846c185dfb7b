// The datagrams between the SMS server and the load distributor. Pure.
//
// SMS server to load distributor, on the Unix datagram socket
// /var/run/LD_JOBS (bench::ld_jobs_socket):
//   "job <id> <modem> <priority> <command>"
//       id the job id (decimal, below 4294967295), modem 0 (any) or 1 to 8,
//       priority 1 (low), 2 (normal) or 3 (high), command the datagram for
//       the modem's command port ("api <path>" or "message ..."), the rest
//       of the datagram, never empty
//   "cancel"
//       drops every job still queued
// Load distributor to SMS server, on its socket /var/run/UNIXSOCKET:
//   "LDtaken <id> <modem>"   the job went to modem 1 to 8 (sent before the
//                            command, so it comes before the daemon's result)
//   "LDfailed <id>"          the job was refused (queue full) or could not
//                            be handed to the modem
//   "LDdone <id> <modem> <sent|failed|waiting>"
//                            a direct message's result from modem 1 to 8
//                            (a job file's result the daemon reports to the
//                            SMS server itself): sent, failed or refused by
//                            the modem, or held until the SIM is ready
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace load_distributor {

enum class Priority { low = 1, normal = 2, high = 3 };

inline constexpr int any_modem = 0;

struct QueuedJob {
  std::uint32_t id = 0;
  int modem = any_modem;  // 0 any, 1 to 8
  Priority priority = Priority::normal;
  std::string command;
};

// A priority from its decimal text "1" to "3"; nullopt otherwise.
std::optional<Priority> priority_of(std::string_view text);

std::string job_datagram(const QueuedJob& job);
inline constexpr std::string_view cancel_datagram = "cancel";

enum class RequestKind { job, cancel };
struct LinkRequest {
  RequestKind kind = RequestKind::job;
  QueuedJob job;  // for a job
};
std::optional<LinkRequest> parse_link_request(std::string_view datagram);

// A command for the modem's command port that is a direct message, whose
// result the daemon gives to the load distributor only.
bool is_direct_message(std::string_view command);

enum class ReportKind { taken, failed, done };
// A direct message's end as its daemon reported it.
enum class DirectOutcome { sent, failed, waiting };
struct LinkReport {
  ReportKind kind = ReportKind::taken;
  std::uint32_t id = 0;
  int modem = 0;                                // 1 to 8 (taken and done)
  DirectOutcome outcome = DirectOutcome::sent;  // done only
};
std::string taken_report(std::uint32_t id, int modem);
std::string failed_report(std::uint32_t id);
// The daemon's result for a direct message: 1 sent, -1 waiting for the
// SIM, anything else failed.
std::string done_report(std::uint32_t id, int modem, int daemon_result);
std::optional<LinkReport> parse_link_report(std::string_view datagram);

}  // namespace load_distributor
