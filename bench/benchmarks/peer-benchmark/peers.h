// The SMS daemons the peer benchmark measures on the simulated modem, each
// behind one interface: how its modem is set up, how it starts, when its
// start-up is over, how it is handed a batch of messages and how it says
// it is done. One run drives one daemon inside an appliance box of its own.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/appliance-setup/bench_rig.h"

namespace peerbench {

enum class Peer {
  gammu,              // gammu-smsd, files service, text mode
  mdmrelay_timed,     // mdmrelay, exchange=timed (the time table's waits)
  mdmrelay_complete,  // mdmrelay, exchange=complete
};

// The word on the command line ("gammu", "timed", "complete") and the
// name in the table.
std::string_view peer_word(Peer p);
std::string_view peer_title(Peer p);
std::optional<Peer> peer_from_word(std::string_view word);

// The gammu-smsd program on the PATH; "" when it is not installed.
std::string find_gammu_smsd();

// The messages of a batch: one text to `count` numbers.
struct Batch {
  std::string text;
  std::vector<std::string> numbers;
};
Batch make_batch(std::size_t count);

class PeerDaemon {
 public:
  virtual ~PeerDaemon() = default;
  // Options of the simulated modem that this daemon needs.
  virtual std::vector<std::string> simulator_args() const = 0;
  // Starts the daemon on the rig's modem 0: "" or why it could not.
  virtual std::string start(bench::Rig& rig) = 0;
  // The modem command that ends its start-up, and how long it goes on
  // after it before it is idle.
  virtual std::string start_up_done_pattern() const = 0;
  virtual std::chrono::milliseconds start_up_settle() const = 0;
  virtual std::chrono::milliseconds start_up_timeout() const = 0;
  virtual pid_t pid() const = 0;
  virtual bool running() = 0;
  // Gives it the batch: "" or why it could not.
  virtual std::string hand_over(bench::Rig& rig, const Batch& batch) = 0;
  // The daemon's own word that the whole batch is done (files moved to
  // sent, the job's end reported).
  virtual bool reported_done(bench::Rig& rig, std::size_t count) = 0;
  virtual void stop(bench::Rig& rig) = 0;
  // Its own logs, for a failure message and for the kept files.
  virtual std::vector<std::string> log_files() const = 0;
};

std::unique_ptr<PeerDaemon> make_peer(Peer p, const std::string& gammu_smsd);

}  // namespace peerbench
