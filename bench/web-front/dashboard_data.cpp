/*
 * Gathers the dashboard's input for any logged-in user and answers with the JSON that
 * dashboard_json makes of it. The model file gives the number of modems, and so how many
 * statistics files are read. A file that cannot be read does not fail the request: it is passed on
 * as empty text or, for a modem's statistics, as a missing entry.
 */
#include "dashboard_data.h"

#include "bench/common/appliance-setup/appliance_setup.h"
#include "dashboard_view.h"
#include "logins.h"

#include <ctime>

namespace web_front {
namespace {

constexpr const char* model_file = "/var/run/model-no";
constexpr const char* stats_prefix = "/var/run/sms_stats_modem";
constexpr const char* server_counts_file = "/var/run/sms_hours";
constexpr const char* modem_state_file = "/var/run/ld_modem_state";
constexpr const char* job_stats_file = "/var/run/job_stats_file";

}  // namespace

void dashboard_data(const Config& c) {
  const auto session = current_session(c);
  if (!session || !user_named(session->user)) return message_page(401, "Not logged in", "Log in first.");
  const auto model = read_file(model_file).value_or("");
  DashboardInput in;
  in.modems = bench::modem_count_of(model.substr(0, model.find('\n')));
  for (int i = 0; i < in.modems; ++i) in.stats.push_back(read_file(stats_prefix + std::to_string(i)));
  in.server_counts = read_file(server_counts_file).value_or("");
  in.modem_states = read_file(modem_state_file).value_or("");
  in.job_stats = read_file(job_stats_file).value_or("");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  // Lets mktime work out whether daylight saving holds at midnight, which can differ from now on
  // the day the clocks change.
  local.tm_isdst = -1;
  in.now = std::int64_t(now);
  in.day_start = std::int64_t(std::mktime(&local));
  respond(200, "application/json; charset=utf-8", dashboard_json(in), "Cache-Control: no-store\r\n");
}

}  // namespace web_front
