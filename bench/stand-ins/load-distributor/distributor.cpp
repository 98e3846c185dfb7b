/*
 * Keeps queued jobs, modem states and outstanding jobs in step as lines and requests come in.
 * queue() stores a job, hand_out() moves it to its modem's outstanding list, and a result line
 * taken by take_line() ends it. After a free line the caller passes the pid to daemon_said_free();
 * when that returns true, resume_after_restart() must follow, as the modem has been marked busy.
 * The process ids stored with outstanding jobs are what tell a restart.
 */
#include "distributor.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace load_distributor {
namespace {

std::size_t queue_of(Priority p) { return std::size_t(int(p) - int(Priority::low)); }

}  // namespace

QueueOutcome Distributor::queue(QueuedJob job) {
  std::size_t queued = 0;
  // The limit covers the three queues together; jobs already handed out do not count.
  for (const auto& q : queues_) queued += q.size();
  if (queued >= max_queued_jobs) return QueueOutcome::full;
  queues_[queue_of(job.priority)].push_back(std::move(job));
  return QueueOutcome::queued;
}

bool Distributor::take_line(std::string_view line) {
  const auto parsed = parse_line(line);
  if (!parsed) return false;
  apply(modems_, *parsed);
  if (parsed->kind == LineKind::result) {
    auto& out = outstanding_[std::size_t(parsed->index)];
    const auto it = std::find_if(out.begin(), out.end(), [&](const Outstanding& o) { return o.id == parsed->job; });
    if (it != out.end()) {
      // Checked before the erase, which destroys the command. The index 0 to 7 becomes modem 1 to
      // 8.
      if (is_direct_message(it->command)) finished_direct_.push_back({parsed->job, parsed->index + 1, parsed->result});
      out.erase(it);
    }
  }
  return true;
}

std::vector<Distributor::DirectResult> Distributor::finished_direct() {
  std::vector<DirectResult> out;
  // Swapping empties the member, so a result is returned once.
  out.swap(finished_direct_);
  return out;
}

bool Distributor::daemon_said_free(int index, DaemonPid pid) {
  const std::size_t i = std::size_t(index);
  pids_[i] = pid;
  const auto& out = outstanding_[i];
  // A job handed to process 410 with the pid now 455 means a restart; pid 0 is unknown and proves
  // nothing.
  const bool restarted =
      pid != 0 && std::any_of(out.begin(), out.end(), [&](const Outstanding& o) { return o.pid != pid; });
  // Until the restart is resolved nothing new goes to it.
  if (restarted) modems_[i].state = ModemState::busy;
  return restarted;
}

std::vector<Handout> Distributor::resume_after_restart(int index, const std::vector<std::string>& listed) {
  const std::size_t i = std::size_t(index);
  std::vector<std::string> unmatched = listed;
  std::vector<Handout> again;
  for (Outstanding& o : outstanding_[i]) {
    if (o.pid == pids_[i]) continue;
    // Updated for listed jobs too, or the next free line would look like another restart.
    o.pid = pids_[i];
    // Each match uses up one entry: two jobs with equal commands and one listed give one resumed
    // and one handed again.
    if (const auto it = std::find(unmatched.begin(), unmatched.end(), o.command); it != unmatched.end()) {
      unmatched.erase(it);  // resumed by the daemon from its list
      continue;
    }
    again.push_back({o.id, index, o.command});
  }
  modems_[i].state = outstanding_[i].empty() ? ModemState::free : ModemState::busy;
  return again;
}

void Distributor::daemon_gone(int index) {
  if (modems_[std::size_t(index)].state == ModemState::free) modems_[std::size_t(index)].state = ModemState::unknown;
}

int Distributor::place(const QueuedJob& job) const {
  if (job.modem != any_modem) return can_take(job.modem - 1) ? job.modem - 1 : -1;
  for (int k = 0; k < max_modems; ++k) {
    // With next_any_ at 6 the order tried is 6, 7, 0 and on to 5.
    const int i = (next_any_ + k) % max_modems;
    if (can_take(i)) return i;
  }
  return -1;
}

std::vector<Handout> Distributor::hand_out() {
  std::vector<Handout> out;
  // Modems only turn busy here, so a job passed over cannot go later in
  // the same pass: one pass, high priority first.
  for (auto q = queues_.rbegin(); q != queues_.rend(); ++q) {
    for (auto it = q->begin(); it != q->end();) {
      const int index = place(*it);
      if (index < 0) {
        ++it;
        continue;
      }
      if (it->modem == any_modem) next_any_ = (index + 1) % max_modems;
      modems_[std::size_t(index)].state = ModemState::busy;
      // The command is copied here before the move below empties it; resume_after_restart()
      // compares this copy with the daemon's list.
      outstanding_[std::size_t(index)].push_back({it->id, it->command, pids_[std::size_t(index)]});
      ++dispatched_;
      out.push_back({it->id, index, std::move(it->command)});
      it = q->erase(it);
    }
  }
  return out;
}

void Distributor::hand_out_failed(const Handout& h) {
  modems_[std::size_t(h.index)].state = ModemState::free;
  auto& out = outstanding_[std::size_t(h.index)];
  const auto it = std::find_if(out.begin(), out.end(), [&](const Outstanding& o) { return o.id == h.id; });
  if (it != out.end()) out.erase(it);
  if (dispatched_ > 0) --dispatched_;
}

std::vector<std::uint32_t> Distributor::cancel_queued() {
  std::vector<std::uint32_t> ids;
  for (auto q = queues_.rbegin(); q != queues_.rend(); ++q) {
    for (const auto& j : *q) ids.push_back(j.id);
    q->clear();
  }
  return ids;
}

JobCounts Distributor::counts() const {
  JobCounts c;
  c.low = queues_[queue_of(Priority::low)].size();
  c.normal = queues_[queue_of(Priority::normal)].size();
  c.high = queues_[queue_of(Priority::high)].size();
  for (const auto& o : outstanding_) c.outstanding += o.size();
  c.dispatched = dispatched_;
  return c;
}

std::string job_stats_text(const JobCounts& c) {
  std::string out;
  // Outstanding jobs show only in the total: 2 low, 3 normal, 1 high and 4 outstanding give 10, 2,
  // 3, 1, 0, then dispatched.
  for (std::uint64_t n : {std::uint64_t(c.total()), std::uint64_t(c.low), std::uint64_t(c.normal),
                          std::uint64_t(c.high), std::uint64_t(c.distributed), c.dispatched})
    out += std::to_string(n) + "\n";
  return out;
}

std::string slave_stats_text(std::string_view lb_conf) {
  std::set<std::string> seen;
  std::string out;
  std::istringstream in{std::string(lb_conf)};
  for (std::string line; std::getline(in, line);) {
    const std::string name = line.substr(0, line.find_first_of(" \t\r"));
    // "slave2" passes; "slave5", "slave12" and a line starting with a blank do not.
    if (name.size() != 6 || name.compare(0, 5, "slave") != 0 || name[5] < '1' || name[5] > '4') continue;
    if (!seen.insert(name).second) continue;
    out += name + " 0 0\n";
  }
  return out;
}

}  // namespace load_distributor
