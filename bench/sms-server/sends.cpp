/*
 * Turns a send order into a stored job and a datagram for the load distributor. queue_send()
 * stores the job first, since the job's id goes into the file path and the command, then writes a
 * job file unless the job is direct, and sends the datagram last. Errors travel as text, with an
 * empty string from the helpers meaning success; a failure after the job is stored also marks it
 * failed.
 */
#include "sends.h"

#include "bench/appliance-setup/appliance_setup.h"
#include "bench/appliance-setup/bench_paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sms_server {

std::string add_group_members(Store& store, const std::string& group, std::vector<std::string>& numbers) {
  if (!store.has_group(group)) return "ERROR: there is no group \"" + group + "\"";
  const auto members = store.group_numbers(group);
  if (members.empty()) return "ERROR: the group \"" + group + "\" has no members";
  // Appended after both checks, so an error leaves the caller's numbers untouched.
  numbers.insert(numbers.end(), members.begin(), members.end());
  return "";
}

std::string to_load_distributor(std::string_view datagram) {
  const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return std::string("socket: ") + std::strerror(errno);
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  std::snprintf(to.sun_path, sizeof to.sun_path, "%s", bench::ld_jobs_socket);
  const ssize_t n =
      ::sendto(s, datagram.data(), datagram.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
  // close() may overwrite errno, so it is kept for the text below.
  const int err = errno;
  ::close(s);
  if (n != ssize_t(datagram.size()))
    return std::string("the load distributor does not take jobs (") + std::strerror(err) + ")";
  return "";
}

namespace {

// Job 12 with 3 numbers becomes /var/spool/sms/job-12-3.
std::string job_path(std::uint32_t id, std::size_t numbers) {
  return std::string(job_dir) + "/job-" + std::to_string(id) + "-" + std::to_string(numbers);
}

}  // namespace

std::string queue_send(Store& store, const SendOrder& order) {
  Job job;
  job.modem = order.modem;
  job.encoding = order.encoding;
  job.text = order.text;
  job.numbers = order.numbers;
  job.user = order.user;
  // One number is required, which makes numbers[0] below valid; an order marked direct with three
  // numbers goes as a job file.
  job.direct = order.direct && order.numbers.size() == 1;
  if (auto e = store.add_job(job); !e.empty()) return e;
  const std::string path = job_path(job.id, job.numbers.size());
  std::string command;
  if (job.direct) {
    command = bench::direct_message(job.id, job.numbers[0], job.encoding, job.text);
  } else {
    command = "api " + path;
    // The file must be in place before the datagram names its path.
    if (auto e = bench::write_file_atomically(path, bench::job_file_bytes(job.encoding, job.text, job.numbers));
        !e.empty()) {
      store.job_done(job.id, job_outcome_failed);
      return "ERROR: " + e;
    }
  }
  if (auto e = to_load_distributor(load_distributor::job_datagram({job.id, job.modem, order.priority, command}));
      !e.empty()) {
    // Not queued anywhere: the outbox says so and no file is left behind.
    store.job_done(job.id, job_outcome_failed);
    if (!job.direct) ::unlink(path.c_str());
    return "ERROR: " + e;
  }
  return std::string(job.direct ? "OK message " : "OK job ") + std::to_string(job.id) + " queued for " +
         (job.modem == 0 ? std::string("any modem") : "modem " + std::to_string(job.modem));
}

}  // namespace sms_server
