// The job queue and the pending messages: the job files accepted from the
// command port (with their positions, kept in this modem's unfinished-jobs
// list), the signal-strength markers queued by the timer, the job being
// served, the job set aside by SIGUSR2, and the messages that wait for the
// SIM.
#pragma once

#include "mdmrelay/daemon/at_link.h"
#include "mdmrelay/daemon/charset_switch.h"
#include "mdmrelay/daemon/config.h"
#include "mdmrelay/daemon/job_spool.h"
#include "mdmrelay/daemon/job_store.h"
#include "mdmrelay/daemon/ld_reports.h"
#include "mdmrelay/wire/builders.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace mdmrelay {

// The outcome so far of an API job, as "SMSGapi" reports it.
enum class ApiResult { nothing_sent = -1, all_sent = 0, some_failed = 1, all_failed = 4 };

// A node of the job queue: a job file as queued, or a signal-strength marker.
struct QueueNode {
  std::uint64_t serial = 0;  // this node among the daemon's jobs
  std::string text;          // as queued, "api " prefix and all
  std::uint32_t offset = 0;  // file position after the last number served
  std::uint32_t served = 0;  // numbers served
  ApiResult api_result = ApiResult::nothing_sent;
  std::optional<std::uint32_t> job_id;  // fixed when the job is first opened
  // Markers queued one after the other share one node: a long job's ticks
  // cost no memory while they wait behind it.
  std::uint32_t repeats = 1;
  bool marker() const;
  bool api() const;
};

// The job file being served (the head of the queue).
struct CurrentJob {
  bool open = false;
  std::uint64_t serial = 0;
  JobSpool::File file;
  std::string path;  // the file, "api " removed
  bool api = false;
  std::uint32_t job_id = 0;
  int encoding = 0;
  int declared_length = 0;
  std::string text;
  SplitPlan plan;
  std::uint64_t next_record = 0;  // file position of the next number record
};

// A message cut short because the SIM was not ready.
struct PendingMessage {
  std::string number;
  std::string text;  // the whole message
  int encoding = 0;
  SplitPlan plan;
  int next_part = 1;
  std::uint32_t job_id = 0;
  std::uint64_t job_serial = 0;     // 0 for a direct message
  std::uint32_t resume_offset = 0;  // the job's position once this number is done
};

class JobQueue {
 public:
  JobQueue(const Config& config, AtLink& link, CharsetSwitch& charset, LdReports& ld, DaemonState& state);

  // The job directory from the settings.
  void set_job_dir(const std::string& dir) { spool_ = JobSpool(dir); }

  // A job path from the command port: queued and listed, or refused (too
  // long, outside the spool, or max_queued_jobs held already).
  void accept_job(std::string text);
  // This modem's unfinished jobs, queued again with their positions (those
  // beyond max_queued_jobs refused).
  void reload_unfinished_jobs();
  // due markers at the queue's end (joined to a marker already last).
  void add_markers(std::uint32_t due);

  bool empty() const { return queue_.empty(); }
  // Jobs held: queued, in hand or set aside (markers not counted); at most
  // max_queued_jobs.
  std::size_t jobs_held() const;
  QueueNode& head() { return queue_.front(); }
  const QueueNode& head() const { return queue_.front(); }
  // Entries in the job queue, each signal-strength marker counted.
  std::size_t length() const;
  // The head marker served once.
  void pop_marker();

  // Opens the head job; false when it was dropped (file missing, bad).
  bool open_head_job();
  CurrentJob& job() { return job_; }
  // No number left: the job's report, the list, the file removed.
  void end_job();
  // The head job's number served: its position saved.
  void number_served(QueueNode& node, std::uint32_t offset);
  // An API job's outcome after one send.
  static void note_api_result(QueueNode* node, int send_result);
  QueueNode* node_by_serial(std::uint64_t serial);

  // SIGUSR2: the job in hand is closed and its node set aside (one marker
  // of a run), then queued again at the end.
  void set_head_aside();
  void take_up_set_aside();

  // Messages that wait for the SIM.
  std::deque<PendingMessage>& pending() { return pending_; }
  const std::deque<PendingMessage>& pending() const { return pending_; }
  bool pending_for_job(std::uint64_t serial) const;

 private:
  void save_jobs();
  void refuse_job(const std::string& text, std::string_view why);
  void drop_head_job(const char* why);

  AtLink& link_;
  CharsetSwitch& charset_;
  LdReports& ld_;
  DaemonState& state_;
  JobSpool spool_;
  JobStore store_;

  std::deque<QueueNode> queue_;
  std::optional<QueueNode> set_aside_;
  std::uint64_t next_serial_ = 1;
  CurrentJob job_;
  std::deque<PendingMessage> pending_;
  bool list_unwritable_ = false;  // the last save failed (said once)
};

}  // namespace mdmrelay
