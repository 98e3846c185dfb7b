// The load distributor's decisions: which queued job goes to which modem,
// and when. Pure; the program around it does the sockets and files.
//
// Jobs wait in one queue per priority. A hand-out takes the jobs high
// priority first, first in first out within one priority; a job for one
// modem (1 to 8) goes when that modem is free, a job for any modem to the
// next free modem in turn. A job that cannot go yet stays where it is, and
// the jobs behind it are still looked at. A modem is free once its daemon
// said so (modem_state.h); it is busy from the hand-out until a result
// arrives. A modem that never said free gets nothing.
//
// A job handed out stays outstanding until its modem reports the result
// with its id (a result with another id frees the modem but ends nothing).
// A direct message's result reaches the SMS server through the load
// distributor only (a job file's goes there from the daemon itself), so
// the ended direct messages are kept for finished_direct().
//
// Every job exactly once: a job handed to a daemon that is killed before it
// took the job from its command port (or before it listed it) dies with
// that process. So each outstanding job remembers the daemon process it was
// handed to, the one whose pid record stood when the modem last said free.
// When the modem says free again from another process (a restart), every
// outstanding job handed to an earlier process that its unfinished-jobs list
// does not hold is handed to the new process again; a listed job the daemon
// resumes itself, and a job sent twice would be served twice. A modem whose
// daemon is gone takes nothing until its next process says free.
#pragma once

#include "job_link.h"
#include "modem_state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace load_distributor {

inline constexpr std::size_t max_queued_jobs = 1024;

struct Handout {
  std::uint32_t id = 0;
  int index = 0;  // the modem index, 0 to 7
  std::string command;
};

struct JobCounts {
  std::size_t low = 0, normal = 0, high = 0;  // queued
  std::size_t outstanding = 0;                // handed out, no result yet
  std::size_t distributed = 0;                // to other gateways: this one has none
  std::uint64_t dispatched = 0;               // handed to modems, ever
  std::size_t total() const { return low + normal + high + outstanding; }
};

enum class QueueOutcome { queued, full };

// The process of a modem's daemon, from its pid record; 0 when unknown.
using DaemonPid = unsigned;

class Distributor {
 public:
  QueueOutcome queue(QueuedJob job);
  // A daemon's line; false when it is of no known form.
  bool take_line(std::string_view line);
  // The jobs that go now, in the order decided; each modem is busy after.
  std::vector<Handout> hand_out();
  // The command of a hand-out could not be sent: the modem is free again,
  // the job is gone and not counted as dispatched.
  void hand_out_failed(const Handout& h);
  // Drops every queued job; their ids in queue order, high priority first.
  std::vector<std::uint32_t> cancel_queued();

  // The modem said free and its pid record names pid. True when that is a
  // new process while jobs handed to an earlier one are outstanding: the
  // modem then takes nothing until resume_after_restart().
  bool daemon_said_free(int index, DaemonPid pid);
  // The jobs to hand again after a restart: the outstanding jobs of earlier
  // processes whose commands listed (the daemon's unfinished jobs, read
  // after the restart was seen and before the lines it had written by then
  // were taken) does not hold, each listed command matching one job. All
  // outstanding jobs then belong to the new process; the modem is busy
  // while any is outstanding.
  std::vector<Handout> resume_after_restart(int index, const std::vector<std::string>& listed);
  // The modem's process (named by daemon_pid()) is gone: it takes nothing
  // until a process says free again.
  void daemon_gone(int index);
  DaemonPid daemon_pid(int index) const { return pids_[std::size_t(index)]; }

  // The direct messages whose results arrived since the last call, in
  // order; the results as the daemon gave them (1 sent, 0 failed, -1 the
  // SIM not ready).
  struct DirectResult {
    std::uint32_t id = 0;
    int modem = 0;  // 1 to 8
    int result = 0;
  };
  std::vector<DirectResult> finished_direct();

  JobCounts counts() const;
  const Modems& modems() const { return modems_; }

 private:
  bool can_take(int index) const { return modems_[std::size_t(index)].state == ModemState::free; }
  // The modem index a job goes to now, or -1.
  int place(const QueuedJob& job) const;

  struct Outstanding {
    std::uint32_t id = 0;
    std::string command;
    DaemonPid pid = 0;  // the process it was handed to
  };

  Modems modems_{};
  std::array<std::deque<QueuedJob>, 3> queues_;                   // by priority, low first
  std::array<std::vector<Outstanding>, max_modems> outstanding_;  // by modem, in hand-out order
  std::array<DaemonPid, max_modems> pids_{};
  int next_any_ = 0;
  std::uint64_t dispatched_ = 0;
  std::vector<DirectResult> finished_direct_;
};

// /var/run/job_stats_file: total, low, normal and high priority queued,
// distributed to other gateways, dispatched; one decimal number a line.
std::string job_stats_text(const JobCounts& c);

// /var/tmp/ld_n_job_stats from the load-balancing settings' text: one line
// "<slave> <load> <jobs distributed>" for every line named slave1 to
// slave4 (the first of each name, in file order). This gateway hands
// nothing to other gateways: load and jobs are 0.
std::string slave_stats_text(std::string_view lb_conf);

}  // namespace load_distributor
