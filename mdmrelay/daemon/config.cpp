/*
 * Builds the complete set of paths for one modem from its device name, putting root before each
 * fixed path and the modem index into the names that differ per modem.
 */
#include "mdmrelay/daemon/config.h"

#include "common-corvane/parsing/parsing.h"
#include "mdmrelay/appliance.h"

#include <string_view>

namespace mdmrelay {

Config Config::for_device(const std::string& device, int modem_count, const std::string& root) {
  Config c;
  c.device = device;
  c.modem_count = modem_count;
  const int index = corvane::get_modem_index(device.c_str());
  c.modem_index = index;
  // Root is joined without a separator: with root "/tmp/t" a path "/x" becomes "/tmp/t/x", and an
  // empty root leaves it unchanged.
  auto at = [&](std::string_view p) { return root + std::string(p); };
  const std::string i = std::to_string(index);
  c.initstrings = at(initstrings_file_prefix) + i + std::string(initstrings_file_suffix);
  c.international_dialing = at(international_dialing_file);
  c.mung = at(mung_file);
  c.http_server_conf = at(http_server_conf_file);
  c.settings = at(settings_file);
  c.stats = at(stats_file_prefix) + i;
  c.reregister = at(reregister_file_prefix) + i;
  c.jobs_list = at(unfinished_jobs_prefix) + i;
  c.jobs_lock = at(unfinished_jobs_lock);
  c.job_dir = at(default_job_dir);
  // Kept so that a job directory read later from the settings gets the same prefix.
  c.config_prefix = root;
  return c;
}

}  // namespace mdmrelay
