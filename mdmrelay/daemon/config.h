// Where the daemon finds its files: the appliance's paths by default, a
// directory tree of a test otherwise.
#pragma once

#include <string>

namespace mdmrelay {

struct Config {
  std::string device;
  int modem_index = 0;
  int modem_count = 1;
  std::string initstrings;
  std::string international_dialing;
  std::string mung;
  std::string http_server_conf;
  std::string settings;
  std::string stats;
  std::string reregister;
  std::string jobs_list;
  std::string jobs_lock;
  std::string job_dir;        // from the settings; default_job_dir otherwise
  std::string config_prefix;  // prefix of the fixed config paths ("" on the appliance)

  static Config for_device(const std::string& device, int modem_count, const std::string& root = "");
};

}  // namespace mdmrelay
