// The list of this modem's unfinished jobs, kept in a file so that the jobs
// survive a restart of the daemon: one line per job with its own resume
// position (records.h). The file is replaced whole on every change, under an
// advisory lock shared by all daemons of the appliance.
#pragma once

#include "mdmrelay/wire/records.h"

#include <string>
#include <vector>

namespace mdmrelay {

class JobStore {
 public:
  JobStore(std::string list_path, std::string lock_path) : list_(std::move(list_path)), lock_(std::move(lock_path)) {}
  const std::string& path() const { return list_; }

  // The jobs of the list in their order; none when it is missing. A list
  // longer than settings_file_max is read up to its last whole line there
  // (*cut set).
  std::vector<UnfinishedJob> load(bool* cut = nullptr) const;
  // Replaces the list (an empty list removes the file), synced before the
  // rename. False when it could not be written (errno tells why); the old
  // list then stays as it was.
  bool save(const std::vector<UnfinishedJob>& jobs) const;

 private:
  std::string list_;
  std::string lock_;
};

}  // namespace mdmrelay
