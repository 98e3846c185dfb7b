// The load distributor's I/O around its decisions (distributor.h): the
// daemons' lines in, the SMS server's jobs on the jobs socket in, the
// commands out to the modems' command ports, the reports out to the SMS
// server, and the files that show the state: the modem state file (with
// --state) and, when distributing, the job statistics files. When
// distributing it also reads the daemons' pid records and unfinished-jobs
// lists (daemon_files.h), to hand a restarted daemon the jobs its earlier
// process lost, and checks in /proc that a modem's daemon still runs before
// it hands it a job.
#pragma once

#include "distributor.h"

#include "common-corvane/fd/fd.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace load_distributor {

struct DeskOptions {
  bool distribute = false;  // the jobs socket and the job statistics files
  std::string state_path;   // empty: no modem state file
};

class JobDesk {
 public:
  explicit JobDesk(DeskOptions o) : o_(std::move(o)) {}
  ~JobDesk();
  JobDesk(const JobDesk&) = delete;
  JobDesk& operator=(const JobDesk&) = delete;

  // Binds the jobs socket (owner only) and writes the statistics; "" or
  // why not.
  std::string open();
  // The jobs socket, -1 when not distributing.
  int socket() const { return jobs_.get(); }
  // Takes every datagram waiting on the jobs socket.
  void take_datagrams();
  // A line of a daemon from the FIFO.
  void take_line(std::string_view line);
  // Every line the FIFO held has been taken: the restarts seen among them
  // are resolved (their lists were read when each was seen, so the results
  // a daemon wrote before it changed its list have been taken too).
  void lines_read();

 private:
  void take_request(std::string_view datagram);
  void hand_out();
  void send(const Handout& h);
  void report(const std::string& datagram);
  void write_files();

  DeskOptions o_;
  Distributor d_;
  corvane::Fd jobs_;
  corvane::Fd reports_;
  std::string last_state_, last_stats_, last_slaves_;
  // By modem: the listed job texts read when a restart was seen, until
  // lines_read().
  std::array<std::optional<std::vector<std::string>>, max_modems> restarted_;
};

}  // namespace load_distributor
