// Serving the job queue one destination number per pass, the pending
// messages, the unfinished-jobs list and the reports to the load
// distributor and the SMS server.
#include "mdmrelay/appliance.h"
#include "mdmrelay/daemon.h"
#include "mdmrelay/text.h"

namespace mdmrelay {

namespace {

constexpr std::string_view api_prefix = "api ";

bool is_api(std::string_view text) { return text.substr(0, api_prefix.size()) == api_prefix; }

// The job id of an API job: the number between the first and the second
// "-" of its path.
std::uint32_t api_job_id(std::string_view path) {
  const std::size_t first = path.find('-');
  if (first == std::string_view::npos) return 0;
  // For "x-12-y" the dashes are at 1 and 4, so two characters, "12", are read. Without a second
  // dash the count is huge and substr stops at the end of the path.
  return read_u32(path.substr(first + 1, path.find('-', first + 1) - first - 1));
}

// A path from outside, fit for a log line.
std::string loggable(std::string_view text) {
  std::string out(text.substr(0, 256));
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and be
  // replaced as control characters.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

}  // namespace

// A marker stands for as many entries as it has repeats: two jobs and a marker with 3 repeats give
// 5.
std::size_t Daemon::queue_length() const {
  std::size_t n = 0;
  for (const QueueNode& node : queue_) n += node.marker() ? node.repeats : 1;
  return n;
}

bool Daemon::QueueNode::marker() const {
  return text.substr(0, signal_strength_marker.size()) == signal_strength_marker;
}

void Daemon::report_to_ld(std::string_view message) {
  if (!host_.send_to_ld(message)) trace("mdmrelay", "send_to_ld_fifo", "message to the load distributor lost");
}

void Daemon::report_free_once(bool only_if_written) {
  if (free_reported_) return;
  const bool written = host_.send_to_ld(ld_free(config_.modem_index));
  // With only_if_written, a failed write leaves the flag clear, so a later call tries again;
  // otherwise one attempt settles it.
  if (written || !only_if_written) free_reported_ = true;
}

// The job set aside is written before the queued ones. Markers are left out, so signal queries do
// not outlive a restart.
void Daemon::save_jobs() {
  std::vector<UnfinishedJob> jobs;
  auto add = [&](const QueueNode& n) {
    if (!n.marker()) jobs.push_back({n.offset, n.served, n.api_result, n.text});
  };
  if (set_aside_) add(*set_aside_);
  for (const auto& n : queue_) add(n);
  if (!store_.save(jobs)) trace("mdmrelay", "save_jobs", "the unfinished-jobs list cannot be written");
}

// Returns null once the job has left both places. The pointer refers to the stored node itself, so
// it must not be kept after that node is removed.
Daemon::QueueNode* Daemon::node_by_serial(std::uint64_t serial) {
  if (set_aside_ && set_aside_->serial == serial) return &*set_aside_;
  for (auto& n : queue_)
    if (n.serial == serial) return &n;
  return nullptr;
}

void Daemon::refuse_job(const std::string& text, std::string_view why) {
  const bool api = is_api(text);
  const std::uint32_t id = api ? api_job_id(std::string_view(text).substr(api_prefix.size())) : last_job_id_;
  write_smslog(loggable(text), "FAILED TO", "faillog", format("Job refused: %.*s.", static_cast<int>(why.size()), why.data()));
  host_.warn(format("refused the job %s: %.*s", loggable(text).c_str(), static_cast<int>(why.size()), why.data()));
  report_to_ld(ld_msg_modem(config_.modem_index, 0, id));
  if (api) host_.send_to_sms_server(build_api_report(id, 4));
}

void Daemon::accept_job(std::string text) {
  if (text.size() > job_path_max) {
    refuse_job(text, "the path is longer than 51 characters");
    return;
  }
  // path is a view into text, so it may be used only until text is moved into the node below.
  const std::string_view path = is_api(text) ? std::string_view(text).substr(api_prefix.size()) : std::string_view(text);
  if (const auto why = spool_.refusal(path)) {
    refuse_job(text, *why);
    return;
  }
  QueueNode node;
  node.serial = next_serial_++;
  node.text = std::move(text);
  queue_.push_back(std::move(node));
  save_jobs();
}

// Serials are not stored, so each job gets a new one. The job id is not restored either;
// open_head_job sets it when the job is first opened.
void Daemon::reload_unfinished_jobs() {
  for (auto& j : store_.load()) {
    QueueNode node;
    node.serial = next_serial_++;
    node.text = std::move(j.text);
    node.offset = j.offset;
    node.served = j.served;
    node.api_result = j.api_result;
    queue_.push_back(std::move(node));
  }
  save_jobs();
}

bool Daemon::pending_for_job(std::uint64_t serial) const {
  for (const auto& p : pending_)
    if (p.job_serial == serial) return true;
  return false;
}

// Folds the result of each part into one value for the job: -1 nothing yet, 0 all sent, 4 all
// failed, 1 mixed. Sent then failed goes -1, 0, 1; failed then sent goes -1, 4, 1. A result of -1
// (SIM not ready) changes nothing.
void Daemon::note_api_result(QueueNode* node, int result) {
  if (node == nullptr || !is_api(node->text)) return;
  int& r = node->api_result;
  if (result == 0) r = (r == -1) ? 4 : (r == 0 ? 1 : r);
  if (result == 1) r = (r == -1) ? 0 : (r == 4 ? 1 : r);
}

// Relies on open_head_job having set the api flag and job id in job_. The node is moved out first
// because its text is still needed for the log after the pop.
void Daemon::drop_head_job(int ld_result, const char* why) {
  QueueNode node = std::move(queue_.front());
  queue_.pop_front();
  save_jobs();
  const bool api = job_.api;
  const std::uint32_t id = job_.job_id;
  write_smslog(loggable(node.text), "FAILED TO", "faillog", format("Job dropped: %s.", why));
  report_to_ld(ld_msg_modem(config_.modem_index, ld_result, id));
  if (api) host_.send_to_sms_server(build_api_report(id, 4));
  job_ = CurrentJob{};
}

bool Daemon::open_head_job() {
  QueueNode& head = queue_.front();
  job_ = CurrentJob{};
  job_.serial = head.serial;
  job_.api = is_api(head.text);
  job_.path = job_.api ? head.text.substr(api_prefix.size()) : head.text;
  // The id is fixed at the first opening, so reopening the job keeps it. A job without the API
  // prefix takes the last id seen: after API job 12 it reports as 12.
  if (!head.job_id) {
    if (job_.api) last_job_id_ = api_job_id(job_.path);
    head.job_id = last_job_id_;
  }
  job_.job_id = *head.job_id;

  std::string why;
  auto file = spool_.open(job_.path, &why);
  if (!file) {
    spool_.remove(job_.path);
    drop_head_job(0, why.c_str());
    return false;
  }
  const std::string header_bytes = file->read_at(0, job_header_size);
  const auto header = read_job_header(header_bytes);
  const char* bad = nullptr;
  // The order of the tests counts: the header must exist before its fields are read, and a
  // negative length must be ruled out before the cast to unsigned.
  if (!header) bad = "the job file has no complete header";
  else if (!valid_encoding(header->encoding)) bad = "the job file names an unknown encoding";
  else if (header->length < 0 || job_header_size + static_cast<std::uint64_t>(header->length) > file->size())
    bad = "the text length of the job file goes beyond the file";
  if (bad == nullptr) {
    job_.encoding = header->encoding;
    job_.declared_length = header->length;
    job_.text = std::string(up_to_nul(file->read_at(job_header_size, static_cast<std::size_t>(header->length))));
    job_.plan = plan_split(job_.encoding, static_cast<std::size_t>(job_.declared_length), job_.text.size());
    if (job_.plan.too_long) bad = "the text of the job file needs more than 255 parts";
  }
  if (bad != nullptr) {
    file->close();
    // Must come before drop_head_job, which clears job_ and with it the path.
    spool_.remove(job_.path);
    drop_head_job(0, bad);
    return false;
  }
  job_.file = std::move(*file);
  // The number records start after the declared length, even when the text ended earlier at a NUL.
  // A saved offset above 0 resumes behind the last number served.
  job_.next_record = head.offset > 0 ? head.offset : job_header_size + static_cast<std::uint64_t>(job_.declared_length);
  job_.open = true;
  return true;
}

void Daemon::end_job() {
  job_.file.close();
  job_.open = false;
  if (charset_state_ == 1) restore_default_charset();
  report_to_ld(ld_msg_modem(config_.modem_index, 1, job_.job_id));
  // Read before the pop destroys the node. The shortened list is saved before the job file is
  // removed, so the saved list does not name a file already deleted here.
  const int api_result = queue_.front().api_result;
  queue_.pop_front();
  save_jobs();
  spool_.remove(job_.path);
  if (job_.api) host_.send_to_sms_server(build_api_report(job_.job_id, api_result));
  job_ = CurrentJob{};
}

void Daemon::send_new_sms() {
  if (queue_.empty()) return;
  if (!job_.open) {
    if (queue_.front().marker()) {
      signal_strength_query();
      // One query per pass; the marker leaves the queue when its last repeat is used up. This
      // needs no ready SIM, unlike the jobs below.
      if (--queue_.front().repeats == 0) queue_.pop_front();
      return;
    }
    if (!sim_ready_) return;
    // A number of this job still has parts pending: they go first.
    if (pending_for_job(queue_.front().serial)) return;
    if (!open_head_job()) return;
  }
  if (!sim_ready_ || pending_for_job(job_.serial)) return;

  const std::string record = job_.file.read_at(job_.next_record, number_record_size);
  if (record.empty()) {
    end_job();
    return;
  }
  const std::string number = number_from_record(record);
  const std::uint64_t after_number = job_.next_record + record.size();
  // Moves on before sending, so a number handed to pending_ is not read again here. head.offset
  // still points before it until it is served, so a restart in between repeats the number.
  job_.next_record = after_number;

  const int row = encoding_row(job_.encoding);
  for (int part = 1; part <= job_.plan.parts; ++part) {
    if (needs_switch(job_.encoding, (charset_state_ == 0 || charset_state_ == 2) && row != modem_charset_))
      switch_charset(job_.encoding, row == modem_charset_ ? 0 : 1);
    const int result = sendsms(number, build_part(job_.encoding, job_.plan, part, job_.text), job_.encoding, 1);
    QueueNode& head = queue_.front();
    if (result == -1) {
      // Takes its own copy of text and plan and starts at the part that was not sent: if part 2 of
      // 3 meets a missing SIM, parts 2 and 3 follow from pending_. Until then pending_for_job
      // holds the job back.
      Pending p;
      p.number = number;
      p.text = job_.text;
      p.encoding = job_.encoding;
      p.plan = job_.plan;
      p.next_part = part;
      p.job_id = job_.job_id;
      p.job_serial = job_.serial;
      p.resume_offset = static_cast<std::uint32_t>(after_number);
      pending_.push_back(std::move(p));
      return;
    }
    note_api_result(&head, result);
    // Progress is saved per number, not per part, and a failed number counts as served too.
    if (part == job_.plan.parts) {
      ++head.served;
      head.offset = static_cast<std::uint32_t>(after_number);
      save_jobs();
    }
    line_.discard_input_and_output();
    if (flags_.unread_sweep_due.load()) run_due_sweep();
  }
}

// next_part lives in p, so after -1 the next call repeats the part that was not sent and skips the
// earlier ones. Otherwise the result is that of the last part.
int Daemon::send_parts(Pending& p) {
  int last = 0;
  const int row = encoding_row(p.encoding);
  for (; p.next_part <= p.plan.parts; ++p.next_part) {
    // The state noted decides who switches back: 1, with a job open, is undone by end_job, and 2
    // by charset_check.
    if (needs_switch(p.encoding, charset_state_ == 0 && row != modem_charset_))
      switch_charset(p.encoding, row == modem_charset_ ? 0 : (job_.open ? 1 : 2));
    last = sendsms(p.number, build_part(p.encoding, p.plan, p.next_part, p.text), p.encoding, job_.open ? 1 : 2);
    if (last == -1) return -1;
    if (p.job_serial != 0) note_api_result(node_by_serial(p.job_serial), last);
  }
  return last;
}

// Serial 0 marks a direct message, which is reported at once. For a job the result is not needed
// here, since send_parts has noted it and end_job reports it.
void Daemon::finish_pending(const Pending& p, int last_result) {
  if (p.job_serial == 0) {
    report_to_ld(ld_msg_modem(config_.modem_index, last_result, p.job_id));
    return;
  }
  // The number of a job is served now: the job resumes after it.
  if (QueueNode* node = node_by_serial(p.job_serial)) {
    ++node->served;
    node->offset = p.resume_offset;
    save_jobs();
  }
}

void Daemon::send_pending() {
  while (sim_ready_ && !pending_.empty()) {
    Pending& p = pending_.front();
    if (p.job_serial == 0) current_encoding_ = p.encoding;
    const int result = send_parts(p);
    if (result == -1) return;  // the SIM went away again: the rest stays pending
    // Moved out before the pop, which destroys the element p refers to.
    const Pending done = std::move(p);
    pending_.pop_front();
    // charset_check acts only in state 2, so state 3 has to become 2 for the set to be restored
    // later.
    if (charset_state_ == 3) charset_state_ = 2;
    finish_pending(done, result);
  }
}

void Daemon::charset_check() {
  if (charset_state_ != 2) return;
  const int hint = host_.encoding_hint();
  // The switched set stays in place only while the hint names the encoding in use; -1 or another
  // encoding restores the default.
  if (hint == -1 || hint != current_encoding_) restore_default_charset();
}

}  // namespace mdmrelay
