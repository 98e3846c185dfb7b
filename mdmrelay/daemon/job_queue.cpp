#include "mdmrelay/daemon/job_queue.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/wire/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace mdmrelay {

namespace {

constexpr std::string_view api_prefix = "api ";

bool is_api(std::string_view text) { return text.substr(0, api_prefix.size()) == api_prefix; }

// The job id of an API job: the number between the first and the second
// "-" of its path.
std::uint32_t api_job_id(std::string_view path) {
  const std::size_t first = path.find('-');
  if (first == std::string_view::npos) return 0;
  // For "/s/a-17-b" this reads "17". With no second dash the length is larger than the rest of the
  // path, and substr then takes everything up to the end.
  return read_u32(path.substr(first + 1, path.find('-', first + 1) - first - 1));
}

bool all_nul(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

// A path from outside, fit for a log line.
std::string loggable(std::string_view text) {
  std::string out(text.substr(0, 256));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

}  // namespace

bool QueueNode::marker() const { return text.substr(0, signal_strength_marker.size()) == signal_strength_marker; }

bool QueueNode::api() const { return is_api(text); }

JobQueue::JobQueue(const Config& config, AtLink& link, CharsetSwitch& charset, LdReports& ld, DaemonState& state)
    : link_(link),
      charset_(charset),
      ld_(ld),
      state_(state),
      spool_(config.job_dir),
      store_(config.jobs_list, config.jobs_lock) {}

std::size_t JobQueue::length() const {
  std::size_t n = 0;
  // A job followed by a run of three markers gives 4, although only two nodes are held.
  for (const QueueNode& node : queue_) n += node.marker() ? node.repeats : 1;
  return n;
}

void JobQueue::add_markers(std::uint32_t due) {
  // The subtraction avoids overflow in the test itself. With 4294967290 repeats and 6 due the sum
  // would not fit, so a new node is started.
  if (!queue_.empty() && queue_.back().marker() &&
      queue_.back().repeats <= std::numeric_limits<std::uint32_t>::max() - due) {
    queue_.back().repeats += due;
    return;
  }
  QueueNode marker;
  marker.text = std::string(signal_strength_marker);
  // due must be above zero, as the caller ensures: pop_marker would wrap a count of zero around to
  // the maximum.
  marker.repeats = due;
  queue_.push_back(std::move(marker));
}

void JobQueue::pop_marker() {
  // The front must be a marker. The node goes only when its last repeat has been served.
  if (--queue_.front().repeats == 0) queue_.pop_front();
}

void JobQueue::save_jobs() {
  std::vector<UnfinishedJob> jobs;
  auto add = [&](const QueueNode& n) {
    if (!n.marker()) jobs.push_back({n.offset, n.served, static_cast<int>(n.api_result), n.text});
  };
  if (set_aside_) add(*set_aside_);
  for (const auto& n : queue_) add(n);
  // A list that cannot be written (a full file system) keeps its old
  // content; the jobs are served all the same and the list is written again
  // at the next change. Said once per stretch, not once per number.
  if (!store_.save(jobs)) {
    const int why = errno;
    if (!list_unwritable_)
      link_.host().warn(
          format("the unfinished-jobs list %s cannot be written (%s); the old list stays, jobs "
                 "accepted since would not survive a restart",
                 store_.path().c_str(), std::strerror(why)));
    list_unwritable_ = true;
    return;
  }
  if (list_unwritable_)
    link_.host().warn(format("the unfinished-jobs list %s is written again", store_.path().c_str()));
  list_unwritable_ = false;
}

std::size_t JobQueue::jobs_held() const {
  std::size_t n = set_aside_ && !set_aside_->marker() ? 1 : 0;
  for (const QueueNode& node : queue_) n += node.marker() ? 0 : 1;
  return n;
}

// The pointer is good only while the node stays in place; popping it or taking up the set-aside
// node ends its life.
QueueNode* JobQueue::node_by_serial(std::uint64_t serial) {
  if (set_aside_ && set_aside_->serial == serial) return &*set_aside_;
  for (auto& n : queue_)
    if (n.serial == serial) return &n;
  return nullptr;
}

void JobQueue::refuse_job(const std::string& text, std::string_view why) {
  const bool api = is_api(text);
  const std::uint32_t id = api ? api_job_id(std::string_view(text).substr(api_prefix.size())) : state_.last_job_id;
  link_.write_smslog(loggable(text), SmsEvent::failed_to,
                     format("Job refused: %.*s.", static_cast<int>(why.size()), why.data()));
  link_.host().warn(
      format("refused the job %s: %.*s", loggable(text).c_str(), static_cast<int>(why.size()), why.data()));
  ld_.job_result(0, id);
  if (api) link_.host().send_to_sms_server(build_api_report(id, static_cast<int>(ApiResult::all_failed)));
}

void JobQueue::accept_job(std::string text) {
  if (text.size() > job_path_max) {
    refuse_job(text, "the path is longer than 51 characters");
    return;
  }
  if (jobs_held() >= max_queued_jobs) {
    refuse_job(text, format("the daemon holds %zu jobs already", max_queued_jobs));
    return;
  }
  const std::string_view path =
      is_api(text) ? std::string_view(text).substr(api_prefix.size()) : std::string_view(text);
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

void JobQueue::reload_unfinished_jobs() {
  bool cut = false;
  auto jobs = store_.load(&cut);
  if (cut)
    link_.host().warn(format("the unfinished-jobs list %s is longer than %zu bytes; read up to there",
                             store_.path().c_str(), settings_file_max));
  for (auto& j : jobs) {
    if (jobs_held() >= max_queued_jobs) {
      refuse_job(j.text, format("the daemon holds %zu jobs already", max_queued_jobs));
      continue;
    }
    QueueNode node;
    node.serial = next_serial_++;
    node.text = std::move(j.text);
    node.offset = j.offset;
    node.served = j.served;
    node.api_result = static_cast<ApiResult>(j.api_result);
    queue_.push_back(std::move(node));
  }
  save_jobs();
}

bool JobQueue::pending_for_job(std::uint64_t serial) const {
  for (const auto& p : pending_)
    if (p.job_serial == serial) return true;
  return false;
}

// Folds one send into the job's outcome: a success then a failure goes from nothing_sent to
// all_sent to some_failed, and a failure then a success also ends at some_failed. Once there it
// stays, and a send_result other than 0 or 1 changes nothing. The null check covers a job whose
// node is gone.
void JobQueue::note_api_result(QueueNode* node, int send_result) {
  if (node == nullptr || !node->api()) return;
  ApiResult& r = node->api_result;
  if (send_result == 0)
    r = r == ApiResult::nothing_sent ? ApiResult::all_failed : (r == ApiResult::all_sent ? ApiResult::some_failed : r);
  if (send_result == 1)
    r = r == ApiResult::nothing_sent ? ApiResult::all_sent : (r == ApiResult::all_failed ? ApiResult::some_failed : r);
}

void JobQueue::number_served(QueueNode& node, std::uint32_t offset) {
  ++node.served;
  // The position is saved after each number, so a restart continues with the next one instead of
  // sending to this one again.
  node.offset = offset;
  save_jobs();
}

// Relies on open_head_job having filled in job_.api and job_.job_id for the front node. The node
// is moved out before the pop because its text is still needed for the log.
void JobQueue::drop_head_job(const char* why) {
  QueueNode node = std::move(queue_.front());
  queue_.pop_front();
  save_jobs();
  const bool api = job_.api;
  const std::uint32_t id = job_.job_id;
  link_.write_smslog(loggable(node.text), SmsEvent::failed_to, format("Job dropped: %s.", why));
  ld_.job_result(0, id);
  if (api) link_.host().send_to_sms_server(build_api_report(id, static_cast<int>(ApiResult::all_failed)));
  job_ = CurrentJob{};
}

bool JobQueue::open_head_job() {
  QueueNode& head = queue_.front();
  job_ = CurrentJob{};
  job_.serial = head.serial;
  job_.api = head.api();
  job_.path = job_.api ? head.text.substr(api_prefix.size()) : head.text;
  if (!head.job_id) {
    if (job_.api) state_.last_job_id = api_job_id(job_.path);
    head.job_id = state_.last_job_id;
  }
  job_.job_id = *head.job_id;

  std::string why;
  auto file = spool_.open(job_.path, &why);
  if (!file) {
    spool_.remove(job_.path);
    drop_head_job(why.c_str());
    return false;
  }
  const std::string header_bytes = file->read_at(0, job_header_size);
  const auto header = read_job_header(header_bytes);
  const char* bad = nullptr;
  if (!header)
    bad = "the job file has no complete header";
  else if (!valid_encoding(header->encoding))
    bad = "the job file names an unknown encoding";
  else if (header->length < 0 || job_header_size + static_cast<std::uint64_t>(header->length) > file->size())
    bad = "the text length of the job file goes beyond the file";
  if (bad == nullptr) {
    job_.encoding = header->encoding;
    job_.declared_length = header->length;
    // A text longer than job_text_max is refused below whatever its length.
    const std::size_t readable = std::min(static_cast<std::size_t>(header->length), job_text_max);
    const std::string declared_text = file->read_at(job_header_size, readable);
    job_.text = std::string(up_to_nul(declared_text));
    job_.plan = plan_split(job_.encoding, static_cast<std::size_t>(job_.declared_length), job_.text.size());
    // The text ends at its first NUL or after N bytes; NULs may pad it to
    // N. Anything else before N means N reaches into the number records
    // (or no text is there at all): the job would send nothing, or send to
    // numbers cut out of the wrong place.
    if (job_.text.empty())
      bad = "the job file holds no text";
    else if (!all_nul(std::string_view(declared_text).substr(job_.text.size())))
      bad = "the text length of the job file does not match its text";
    else if (job_.plan.too_long)
      bad = "the text of the job file needs more than 255 parts";
  }
  if (bad != nullptr) {
    file->close();
    spool_.remove(job_.path);
    drop_head_job(bad);
    return false;
  }
  job_.file = std::move(*file);
  job_.next_record = head.offset > 0 ? head.offset : job_header_size + static_cast<std::uint64_t>(job_.declared_length);
  job_.open = true;
  return true;
}

void JobQueue::end_job() {
  job_.file.close();
  job_.open = false;
  if (charset_.state() == CharsetState::job) charset_.restore_default();
  // Both reports before the list loses the job: a daemon killed in between
  // resumes the job at its end and reports it again, rather than never.
  ld_.job_result(1, job_.job_id);
  const ApiResult api_result = queue_.front().api_result;
  if (job_.api) link_.host().send_to_sms_server(build_api_report(job_.job_id, static_cast<int>(api_result)));
  queue_.pop_front();
  save_jobs();
  spool_.remove(job_.path);
  job_ = CurrentJob{};
}

void JobQueue::set_head_aside() {
  if (job_.open) {
    job_.file.close();
    // Only the loaded copy is dropped. The node keeps its offset, and open_head_job resumes from
    // there.
    job_ = CurrentJob{};
  }
  if (charset_.state() == CharsetState::job) charset_.restore_default();
  if (queue_.empty()) return;
  QueueNode& head = queue_.front();
  if (head.marker() && head.repeats > 1) {
    // One marker of the run is set aside.
    --head.repeats;
    set_aside_ = head;
    set_aside_->repeats = 1;
  } else {
    // The list on disk needs no update here, since save_jobs writes the set-aside node first, just
    // where the head stood.
    set_aside_ = std::move(head);
    queue_.pop_front();
  }
}

void JobQueue::take_up_set_aside() {
  if (!set_aside_) return;
  queue_.push_back(std::move(*set_aside_));
  set_aside_.reset();
  save_jobs();
}

}  // namespace mdmrelay
