// The daemon's life: its settings, the start-up exchange with the modem, one
// pass of the main loop, the SIGUSR2 set-aside and the termination marks.
#include "common-corvane/parsing/parsing.h"
#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon.h"
#include "mdmrelay/files.h"
#include "mdmrelay/text.h"

#include <limits>
#include <unistd.h>

namespace mdmrelay {

// The root goes in front of each built path by plain concatenation, with no separator added. The
// paths that take the modem index let several daemons share one root: index 2 puts a 2 into the
// names of its init strings, statistics, reregister and unfinished-jobs files, while the jobs lock
// has no index in its name.
Config Config::for_device(const std::string& device, int modem_count, const std::string& root) {
  Config c;
  c.device = device;
  c.modem_count = modem_count;
  const int index = corvane::get_modem_index(device.c_str());
  c.modem_index = index;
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
  c.config_prefix = root;
  return c;
}

Daemon::Daemon(Config config, const TimeTable& times, ModemLine& line, Host& host, Stats& stats,
               SignalFlags& flags)
    : config_(std::move(config)),
      times_(times),
      line_(line),
      host_(host),
      stats_(stats),
      flags_(flags),
      spool_(config_.job_dir),
      store_(config_.jobs_list, config_.jobs_lock),
      query_command_(default_query_command) {}

// A setting that is absent leaves the value already held in place, so the defaults stand. It runs
// before the signal thread and the modem exchange start, and so needs no locking.
void Daemon::load_settings() {
  stats_.load(config_.stats);
  if (const auto dialing = read_settings(config_.international_dialing)) {
    const auto limit = parse_international_dialing(*dialing);
    // A limit of 0 is accepted; a negative or unparsable one keeps the earlier limit.
    if (limit && *limit >= 0) max_digits_ = *limit;
  }
  if (const auto timeout = read_setting(config_.http_server_conf, "timeout", settings_value_max))
    http_.timeout = read_int(*timeout);
  if (const auto status = read_setting(config_.http_server_conf, "status", settings_value_max))
    http_.status_on = *status != "disable";
  if (const auto dir = read_setting(config_.settings, std::string(job_dir_key).c_str(), settings_value_max)) {
    if (const auto normal = normal_spool_dir(*dir)) {
      // The spool was built in the constructor from the default directory, so it has to be made
      // anew when the directory changes. The root is put in front here too.
      config_.job_dir = config_.config_prefix + *normal;
      spool_ = JobSpool(config_.job_dir);
    } else {
      host_.warn(format("ignored the job directory \"%s\": not an absolute path", dir->c_str()));
    }
  }
}

void Daemon::end_text_entry() {
  // ESC ends a text entry (to a modem in command mode it is a line of its
  // own, refused); the answer is dropped.
  line_.write(cancel_text_entry);
  // The pause gives the answer time to arrive; discarding at once could leave it to be taken for
  // the reply to the next command.
  host_.sleep(times_.duration(Delay::reply_settle));
  line_.discard_input();
}

void Daemon::start_modem() {
  // A daemon that ended between the "> " prompt and the text leaves the
  // modem waiting for text.
  end_text_entry();
  resetmodem(default_reset_command);
  signal_strength_query();
  if (sim_ready_) report_free_once(false);
}

void Daemon::send_loopback_message() {
  const auto number = read_setting(config_.initstrings, "sim_number", sim_number_max);
  // A number without a single digit counts as not configured, and no message is sent.
  if (!number || number->find_first_of("0123456789") == std::string::npos) return;
  if (modem_charset_ != 0) {
    current_encoding_ = 0;
    issue_command_to_modem(parameters_commands[0]);
    charset_state_ = 1;
    issue_command_to_modem(charset_commands[0]);
    holds_row_ = 0;
  }
  sendsms(*number, std::string(loopback_text), 0, 1);
  if (modem_charset_ == 1 || modem_charset_ == 2) restore_default_charset();
  charset_state_ = 0;
}

// Takes over what the signal thread noted. Ticks are merged into a marker already at the tail of
// the queue: with 3 ticks due and a tail marker of 2 repeats, the tail becomes 5 and the queue
// grows by no node.
void Daemon::carry_out_due() {
  // The exchange reads and clears the count in one step, so a tick that arrives meanwhile is kept
  // for the next call.
  if (const int due = flags_.markers_due.exchange(0); due > 0) {
    if (!queue_.empty() && queue_.back().marker() &&
        queue_.back().repeats <= std::numeric_limits<std::uint32_t>::max() - std::uint32_t(due)) {
      queue_.back().repeats += std::uint32_t(due);
    } else {
      QueueNode marker;
      marker.text = std::string(signal_strength_marker);
      marker.repeats = std::uint32_t(due);
      queue_.push_back(std::move(marker));
    }
  }
  // While the modem is busy the flag stays set, and a later call starts the sweep.
  if (flags_.unread_sweep_due.load() && !modem_busy_) run_due_sweep();
}

void Daemon::pass_before_wait() {
  carry_out_due();
  // Removing the file is both the test and the acknowledgement: one file gives one reset, and no
  // file gives none.
  if (::unlink(config_.reregister.c_str()) == 0) resetmodem(reregister_reset_command);
}

void Daemon::toggle_suspension() {
  suspended_ = !suspended_;
  if (suspended_) {
    if (job_.open) {
      job_.file.close();
      job_ = CurrentJob{};
    }
    if (charset_state_ == 1) restore_default_charset();
    if (!queue_.empty()) {
      QueueNode& head = queue_.front();
      // A run of 5 markers leaves 4 at the head of the queue and sets 1 aside. The count is
      // lowered before the copy, and the copy is then set to 1.
      if (head.marker() && head.repeats > 1) {
        // One marker of the run is set aside.
        --head.repeats;
        set_aside_ = head;
        set_aside_->repeats = 1;
      } else {
        set_aside_ = std::move(head);
        queue_.pop_front();
      }
    }
    report_to_ld(sim_ready_ ? ld_msg_modem(config_.modem_index, 1, all_ones_job_id) : ld_busy(config_.modem_index));
    return;
  }
  if (set_aside_) {
    // The node returns at the tail, behind whatever was queued during the suspension, and the job
    // list is saved with it included.
    queue_.push_back(std::move(*set_aside_));
    set_aside_.reset();
    save_jobs();
  }
}

void Daemon::pass_after_wait(bool line_readable, const std::optional<Datagram>& datagram) {
  // Several SIGUSR2 noted since the last pass make one toggle. It comes first, so the rest of the
  // pass sees the new state.
  if (flags_.usr2.exchange(0) > 0) toggle_suspension();
  charset_check();
  if (line_readable) receive_new_sms();
  // The datagram is taken in before the queue is looked at, so work it adds can be started in the
  // same pass.
  if (datagram) put_in_send_queue(*datagram);
  if (sim_ready_ && !pending_.empty()) send_pending();
  if (!queue_.empty()) send_new_sms();
}

}  // namespace mdmrelay
