/*
 * Turns a send order into stored jobs and hands each one to the load distributor as a datagram on
 * a Unix socket. queue_send() decides whether the order stays one job or is split into shares;
 * queue_one() then has the store make the job and its outbox rows, and hand_on() writes the job
 * file, marks the logs and sends the datagram. The order is fixed: the store gives the id that
 * names the file, and the file must be there before the datagram that names it.
 * retry_failed_share() joins at hand_on(), because the store has already made its job.
 */
#include "sends.h"

#include "sent_logs.h"

#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "common-corvane/fd/fd.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace sms_server {

// On an error numbers stays as it was. Members are appended without a look at what is there, so a
// number already listed is then in it twice.
std::string add_group_members(Store& store, const std::string& group, std::vector<std::string>& numbers) {
  if (!store.has_group(group)) return "ERROR: there is no group \"" + group + "\"";
  const auto members = store.group_numbers(group);
  if (members.empty()) return "ERROR: the group \"" + group + "\" has no members";
  numbers.insert(numbers.end(), members.begin(), members.end());
  return "";
}

std::string to_load_distributor(std::string_view datagram) {
  const corvane::Fd s(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) return std::string("socket: ") + std::strerror(errno);
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  std::snprintf(to.sun_path, sizeof to.sun_path, "%s", bench::ld_jobs_socket);
  // A datagram goes whole or not at all, and with MSG_DONTWAIT a full queue is an error at once
  // instead of a wait.
  const ssize_t n =
      ::sendto(s.get(), datagram.data(), datagram.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
  if (n != ssize_t(datagram.size()))
    return std::string("the load distributor does not take jobs (") + std::strerror(errno) + ")";
  return "";
}

namespace {

// Job 12 with 3 numbers gives "/var/spool/sms/job-12-3".
std::string job_path(std::uint32_t id, std::size_t numbers) {
  return std::string(job_dir) + "/job-" + std::to_string(id) + "-" + std::to_string(numbers);
}

}  // namespace

std::vector<unsigned> current_modem_weights() {
  constexpr int most_modems = 8;
  // An unreadable file counts as empty text: eight weights of 0, from which split_shares() makes a
  // single share.
  return modem_weights(bench::read_whole_file(modem_state_file).value_or(""), most_modems);
}

namespace {

SendResult hand_on(Store& store, const Job& job, load_distributor::Priority priority, const SendResult& made);

// One job of the send: stored with its outbox rows, written, handed on.
SendResult queue_one(Store& store, const SendOrder& order, std::vector<std::string> numbers, bool share = false) {
  Job job;
  job.share = share;
  job.modem = order.modem;
  job.encoding = order.encoding;
  job.text = order.text;
  job.numbers = std::move(numbers);
  job.user = order.user;
  // Only a job of exactly one number may be direct, since hand_on() puts numbers[0] alone into the
  // message.
  job.direct = order.direct && job.numbers.size() == 1;
  // add_job() fills in the id and the outbox range that the lines below use. On its error both
  // ends of the range stay 0, which queue_send() reads as no rows made.
  if (auto e = store.add_job(job); !e.empty()) return {e};
  const SendResult made{"", job.first_outbox, job.last_outbox};
  return hand_on(store, job, order.priority, made);
}

SendResult hand_on(Store& store, const Job& job, load_distributor::Priority priority, const SendResult& made) {
  const std::string path = job_path(job.id, job.numbers.size());
  std::string command;
  if (job.direct) {
    command = bench::direct_message(job.id, job.numbers[0], job.encoding, job.text);
  } else {
    command = "api " + path;
    if (auto e = bench::write_file_atomically(path, bench::job_file_bytes(job.encoding, job.text, job.numbers));
        !e.empty()) {
      // The rows exist already, so they are marked failed and their range still goes back to the
      // caller.
      store.job_done(job.id, job_outcome_failed);
      return {"ERROR: " + e, made.first_outbox, made.last_outbox};
    }
  }
  // Where the modems' logs stand before any of them can send for the job:
  // a job sent in part is told apart by the lines after this.
  if (!job.direct) mark_logs(job.id);
  if (auto e = to_load_distributor(load_distributor::job_datagram({job.id, job.modem, priority, command}));
      !e.empty()) {
    // Not queued anywhere: the outbox says so and no file is left behind.
    forget_marks(job.id);
    store.job_done(job.id, job_outcome_failed);
    if (!job.direct) ::unlink(path.c_str());
    return {"ERROR: " + e, made.first_outbox, made.last_outbox};
  }
  // job_id_of() reads the id back out of this text, so no digit may come before it.
  return {std::string(job.direct ? "OK message " : "OK job ") + std::to_string(job.id) + " queued for " +
              (job.modem == 0 ? std::string("any modem") : "modem " + std::to_string(job.modem)),
          made.first_outbox, made.last_outbox};
}

// The first run of digits: "OK job 12 queued for modem 3" gives 12, a text without digits 0.
std::uint32_t job_id_of(const std::string& answer) {
  const std::size_t at = answer.find_first_of("0123456789");
  return at == std::string::npos ? 0 : std::uint32_t(std::strtoul(answer.c_str() + at, nullptr, 10));
}

}  // namespace

SendResult queue_send(Store& store, const SendOrder& order, const std::vector<unsigned>& weights) {
  const bool bulk = order.modem == 0 && !(order.direct && order.numbers.size() == 1) && order.numbers.size() > 1;
  const std::vector<std::size_t> shares =
      bulk ? split_shares(order.numbers.size(), weights) : std::vector<std::size_t>{order.numbers.size()};
  // A job queued here is not marked as a share, so retry_failed_share() leaves it alone.
  if (shares.size() <= 1) return queue_one(store, order, order.numbers);
  SendResult all;
  std::uint32_t first_job = 0, last_job = 0;
  std::size_t from = 0;
  // The shares are consecutive runs of the list: shares of 4, 4 and 2 take positions 0 to 3, 4 to
  // 7 and 8 to 9.
  for (std::size_t share : shares) {
    const SendResult one = queue_one(store, order,
                                     std::vector<std::string>(order.numbers.begin() + std::ptrdiff_t(from),
                                                              order.numbers.begin() + std::ptrdiff_t(from + share)),
                                     true);
    from += share;
    if (all.first_outbox == 0) all.first_outbox = one.first_outbox;
    if (one.last_outbox != 0) all.last_outbox = one.last_outbox;
    // A share not queued: the rest are not queued either, so that the
    // answer can say the send failed from here on.
    if (one.answer.rfind("OK", 0) != 0) {
      // Further down the first word of the error is cut off, so "ERROR: database busy" is quoted
      // as "database busy".
      if (first_job == 0) return {one.answer, all.first_outbox, all.last_outbox};
      // The shares before went out; the outbox shows this one failed.
      all.answer = "ERROR: jobs " + std::to_string(first_job) + " to " + std::to_string(last_job) +
                   " queued for any modem, the rest not: " + one.answer.substr(one.answer.find(' ') + 1);
      return all;
    }
    last_job = job_id_of(one.answer);
    if (first_job == 0) first_job = last_job;
  }
  all.answer = "OK jobs " + std::to_string(first_job) + " to " + std::to_string(last_job) + " queued for any modem";
  return all;
}

std::string retry_failed_share(Store& store, std::uint32_t id, const std::vector<unsigned>& weights) {
  const int failed_modem = store.job_modem(id);
  // The modem most free to take it, the one that failed aside.
  int best = 0;
  unsigned best_weight = 0;
  // Strictly greater, so the first modem wins a tie and a weight of 0 is not chosen: weights 2, 1,
  // 2 with modem 1 failed give modem 3.
  for (std::size_t i = 0; i < weights.size(); ++i)
    if (int(i) + 1 != failed_modem && weights[i] > best_weight) {
      best = int(i) + 1;
      best_weight = weights[i];
    }
  if (best == 0) return "";
  // Counted before the retry, which moves the unsent rows away from this job.
  const std::size_t numbers = store.job_numbers(id).size();
  Job retry;
  retry.modem = best;
  if (!store.retry_failed_share(id, retry)) return "";
  const bool whole = retry.numbers.size() == numbers;
  const SendResult r = hand_on(store, retry, load_distributor::Priority::normal, {});
  const std::string moved =
      whole ? "its " + std::to_string(numbers) + " numbers"
            : "its numbers not sent (" + std::to_string(retry.numbers.size()) + " of " + std::to_string(numbers) + ")";
  return "job " + std::to_string(id) + " was not sent " + (whole ? "" : "whole ") + "by modem " +
         std::to_string(failed_modem) + ": " + moved + " go to modem " + std::to_string(best) + " as job " +
         std::to_string(retry.id) + " (" + r.answer + ")";
}

}  // namespace sms_server
