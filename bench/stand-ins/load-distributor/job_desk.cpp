/*
 * Connects the distributor's decisions to sockets, daemon files and status files. Job datagrams
 * enter through take_datagrams() and daemon lines through take_line(); both lead to hand_out(),
 * which reports each job as taken and sends its command, and to write_files(). A restart takes two
 * steps: take_line() saves the daemon's unfinished list in restarted_, and lines_read() later
 * settles which jobs go again. open() must come first, since it creates the job and report
 * sockets, and does so only when distributing.
 */
#include "job_desk.h"

#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_socket.h"
#include "bench/stand-ins/load-distributor/daemon_files.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace load_distributor {
namespace {

// A job datagram holds a command of at most a few kilobytes.
constexpr std::size_t max_datagram = std::size_t{16} * 1024;

void complain(const std::string& what) { std::fprintf(stderr, "load-distributor: %s\n", what.c_str()); }

// last changes only after a successful write, so a failed one is tried again at the next call even
// with the same text.
void write_if_changed(const std::string& path, const std::string& text, std::string& last) {
  if (text == last) return;
  if (const std::string e = bench::write_file_atomically(path, text); !e.empty()) {
    complain(e);
    return;
  }
  last = text;
}

// A daemon process that runs: /proc/<pid>/stat names mdmrelay and a state
// other than zombie or dead (a killed daemon not yet reaped, or a pid taken
// by another program, takes no job).
bool daemon_runs(DaemonPid pid) {
  const std::string stat = bench::read_whole_file("/proc/" + std::to_string(pid) + "/stat").value_or("");
  const std::size_t open = stat.find(" (");
  // Searched from the end, because the process name may itself hold ") ".
  const std::size_t close = stat.rfind(") ");
  if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  // In "123 (mdmrelay) S 1" open is 3 and close is 13, so the name is 13 - 3 - 2 = 8 characters
  // from 5 and the state is at 15.
  return stat.compare(open + 2, close - open - 2, "mdmrelay") == 0 && state != 'Z' && state != 'X' && state != 'x';
}

}  // namespace

JobDesk::~JobDesk() {
  // Without a bound socket the path is left alone, as it may belong to another process.
  if (jobs_.valid()) {
    jobs_.reset();
    ::unlink(bench::ld_jobs_socket);
  }
}

std::string JobDesk::open() {
  if (o_.distribute) {
    std::string error;
    jobs_.reset(bench::bind_unix_datagram(bench::ld_jobs_socket, error));
    if (!jobs_.valid()) return error;
    // Only processes of its own user hand it jobs.
    if (::chmod(bench::ld_jobs_socket, 0600) != 0) return std::string("chmod: ") + std::strerror(errno);
    reports_.reset(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!reports_.valid()) return std::string("socket: ") + std::strerror(errno);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(bench::slave_stats_file).parent_path(), ec);
    // Written at start even when nothing changed since an earlier run.
    last_stats_ = last_slaves_ = std::string(1, '\0');
  }
  write_files();
  return "";
}

void JobDesk::take_datagrams() {
  if (!jobs_.valid()) return;
  bool taken = false;
  for (;;) {
    char buf[max_datagram];
    // MSG_TRUNC makes recv return the datagram's full length even when the buffer is smaller,
    // which is how the check below sees a cut one.
    const ssize_t n = ::recv(jobs_.get(), buf, sizeof buf, MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (std::size_t(n) > sizeof buf) {
      complain("a datagram of " + std::to_string(n) + " bytes dropped (too long)");
      continue;
    }
    take_request(std::string_view(buf, std::size_t(n)));
    taken = true;
  }
  if (!taken) return;
  // Handing out once after the whole batch lets a high priority job go ahead of lower ones that
  // arrived before it.
  hand_out();
  write_files();
}

void JobDesk::take_request(std::string_view datagram) {
  const auto r = parse_link_request(datagram);
  if (!r) {
    complain("a datagram of no known form (" + std::to_string(datagram.size()) + " bytes) dropped");
    return;
  }
  if (r->kind == RequestKind::cancel) {
    // Jobs already handed out stay outstanding and still end by their results.
    d_.cancel_queued();
    return;
  }
  const std::uint32_t id = r->job.id;
  if (d_.queue(r->job) == QueueOutcome::full) {
    complain("job " + std::to_string(id) + " refused: " + std::to_string(max_queued_jobs) + " jobs queued");
    // The sender's own call has already succeeded, so this report is how it learns of the refusal.
    report(failed_report(id));
  }
}

void JobDesk::take_line(std::string_view line) {
  if (!d_.take_line(line)) return;
  for (const auto& r : d_.finished_direct()) report(done_report(r.id, r.modem, r.result));
  if (o_.distribute) {
    if (const auto l = parse_line(line); l && l->kind == LineKind::free) {
      const DaemonPid pid = pid_of_record(bench::read_whole_file(bench::pid_file).value_or(""), l->index);
      // The list is read now, before the lines after this one are taken.
      if (d_.daemon_said_free(l->index, pid))
        restarted_[std::size_t(l->index)] =
            listed_job_texts(bench::read_whole_file(unfinished_jobs_path(l->index)).value_or(""));
    }
  }
  hand_out();
  write_files();
}

void JobDesk::lines_read() {
  bool any = false;
  for (int i = 0; i < max_modems; ++i) {
    auto& listed = restarted_[std::size_t(i)];
    if (!listed) continue;
    // Results taken since the free line have already removed their jobs from outstanding, so those
    // are not handed again.
    const std::vector<Handout> again = d_.resume_after_restart(i, *listed);
    listed.reset();
    any = true;
    for (const Handout& h : again) {
      complain("job " + std::to_string(h.id) + " handed again to modem " + std::to_string(i + 1) +
               ": its daemon restarted before it listed the job");
      send(h);
    }
  }
  if (!any) return;
  hand_out();
  write_files();
}

void JobDesk::send(const Handout& h) {
  if (const std::string e = bench::send_command(h.index, h.command); !e.empty()) {
    complain("job " + std::to_string(h.id) + ": " + e);
    // The job is dropped, not queued again, and the freed modem waits for the next hand_out().
    d_.hand_out_failed(h);
    report(failed_report(h.id));
  }
}

void JobDesk::hand_out() {
  if (o_.distribute)
    for (int i = 0; i < max_modems; ++i) {
      const DaemonPid pid = d_.daemon_pid(i);
      // A free state can outlive its daemon, so the process is checked before a job goes to it;
      // pid 0 is unknown and is not checked.
      if (pid != 0 && d_.modems()[std::size_t(i)].state == ModemState::free && !daemon_runs(pid)) d_.daemon_gone(i);
    }
  for (const Handout& h : d_.hand_out()) {
    // The SMS server learns the modem before the daemon can report on it.
    report(taken_report(h.id, h.index + 1));
    send(h);
  }
}

void JobDesk::report(const std::string& datagram) {
  // Without distributing the socket is never opened and reports are dropped silently.
  if (!reports_.valid()) return;
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  std::snprintf(to.sun_path, sizeof to.sun_path, "%s", bench::sms_server_socket);
  if (::sendto(reports_.get(), datagram.data(), datagram.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to),
               sizeof to) != ssize_t(datagram.size()))
    complain("report \"" + datagram + "\" not sent: " + std::strerror(errno));
}

void JobDesk::write_files() {
  if (!o_.state_path.empty()) write_if_changed(o_.state_path, state_text(d_.modems()), last_state_);
  if (!o_.distribute) return;
  write_if_changed(bench::job_stats_file, job_stats_text(d_.counts()), last_stats_);
  // The settings may change while it runs: read them at every change.
  write_if_changed(bench::slave_stats_file, slave_stats_text(bench::read_whole_file(bench::lb_conf_file).value_or("")),
                   last_slaves_);
}

}  // namespace load_distributor
