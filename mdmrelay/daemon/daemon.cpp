#include "mdmrelay/daemon/daemon.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon/files.h"
#include "mdmrelay/wire/builders.h"
#include "mdmrelay/wire/text.h"

#include <unistd.h>

namespace mdmrelay {

Daemon::Daemon(Config config, const TimeTable& times, ModemLine& line, Host& host, Stats& stats, SignalFlags& flags)
    : config_(std::move(config)),
      times_(times),
      host_(host),
      stats_(stats),
      flags_(flags),
      link_(times_, line, host, state_, *this),
      charset_(link_),
      ld_(link_, state_, config_.modem_index),
      setup_(config_, link_, charset_, ld_, stats_, state_, *this),
      receiver_(config_, link_, charset_, stats_, state_, flags_, *this),
      jobs_(config_, link_, charset_, ld_, state_),
      sender_(config_, link_, charset_, setup_, receiver_, jobs_, ld_, stats_, state_, *this),
      commands_(link_, jobs_, sender_, setup_, ld_, state_) {
  state_.query_command = std::string(default_query_command);
}

void Daemon::load_settings() {
  for (const std::string& line : stats_.load(config_.stats))
    host_.warn(format("ignored \"%s\" in the statistics file %s: not a count", line.c_str(), config_.stats.c_str()));
  if (const auto dialing = read_settings(config_.international_dialing)) {
    const auto limit = parse_international_dialing(*dialing);
    if (limit && *limit >= 0) state_.max_digits = *limit;
  }
  if (const auto timeout = read_setting(config_.http_server_conf, "timeout", settings_value_max))
    state_.http.timeout = read_int(*timeout);
  if (const auto status = read_setting(config_.http_server_conf, "status", settings_value_max))
    state_.http.status_on = *status != "disable";
  if (const auto dir = read_setting(config_.settings, std::string(job_dir_key).c_str(), settings_value_max)) {
    if (const auto normal = normal_spool_dir(*dir)) {
      config_.job_dir = config_.config_prefix + *normal;
      jobs_.set_job_dir(config_.job_dir);
    } else {
      host_.warn(format("ignored the job directory \"%s\": not an absolute path", dir->c_str()));
    }
  }
  if (const auto value = read_setting(config_.settings, std::string(exchange_key).c_str(), settings_value_max)) {
    if (const auto e = parse_exchange(*value)) {
      link_.set_exchange(*e);
    } else {
      host_.warn(format("ignored the exchange \"%s\": neither \"timed\" nor \"complete\"", value->c_str()));
    }
  }
}

void Daemon::start_modem() {
  // A daemon that ended between the "> " prompt and the text leaves the
  // modem waiting for text.
  setup_.end_text_entry();
  setup_.reset_modem(default_reset_command);
  receiver_.signal_strength_query();
  if (state_.sim_ready) ld_.free_once(false);
}

void Daemon::reset_modem(std::string_view command) {
  // Asked for from a text read in the middle of a send (an indication
  // without service centre that came with the "> " prompt), the reset may
  // find the modem waiting for a text: the entry is ended first, or the
  // reset commands would be taken as the message.
  if (!state_.resetting) setup_.end_text_entry();
  setup_.reset_modem(command);
}

void Daemon::carry_out_due() {
  // The exchange reads and clears the count in one step, so a tick that comes in afterwards is
  // kept for the next call.
  if (const int due = flags_.markers_due.exchange(0); due > 0) jobs_.add_markers(static_cast<std::uint32_t>(due));
  // The flag is only read here, so a sweep that finds the modem busy stays due.
  if (flags_.unread_sweep_due.load() && !state_.modem_busy) receiver_.run_due_sweep();
}

void Daemon::pass_before_wait() {
  carry_out_due();
  if (::unlink(config_.reregister.c_str()) == 0) setup_.reset_modem(reregister_reset_command);
}

void Daemon::toggle_suspension() {
  suspended_ = !suspended_;
  if (suspended_) {
    jobs_.set_head_aside();
    ld_.report(state_.sim_ready ? ld_msg_modem(config_.modem_index, 1, all_ones_job_id) : ld_busy(config_.modem_index));
    return;
  }
  jobs_.take_up_set_aside();
}

void Daemon::pass_after_wait(bool line_readable, const std::optional<Datagram>& datagram) {
  if (flags_.usr2.exchange(0) > 0) toggle_suspension();
  if (charset_.state() == CharsetState::direct) charset_.check_hint(host_.encoding_hint());
  if (line_readable) receiver_.read_unsolicited_output();
  if (datagram) commands_.take_datagram(*datagram);
  if (state_.sim_ready && !jobs_.pending().empty()) sender_.send_pending();
  if (!jobs_.empty()) sender_.serve_queue_head();
}

bool Daemon::work_waiting() const {
  if (!link_.complete()) return false;
  if (state_.sim_ready && !jobs_.pending().empty()) return true;
  if (jobs_.empty()) return false;
  // A marker counts as work even while the SIM is not ready; a job does not.
  if (jobs_.head().marker()) return true;
  // A job with a message still pending waits for it, so the loop must not spin on that job.
  return state_.sim_ready && !jobs_.pending_for_job(jobs_.head().serial);
}

}  // namespace mdmrelay
