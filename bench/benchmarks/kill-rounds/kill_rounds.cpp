#include "kill_rounds.h"

#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_rig.h"
#include "bench/modem-sim/client.h"
#include "bench/stand-ins/load-distributor/job_link.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <thread>

namespace kill_rounds {
namespace {

constexpr auto supervise_step = 10ms;
constexpr auto ready_wait = 30s;
constexpr auto reports_wait = 5s;
constexpr std::uint32_t first_job_id = 1001;

std::string job_name(std::uint32_t id, int numbers) {
  return "job-" + std::to_string(id) + "-" + std::to_string(numbers);
}

std::vector<std::string> job_numbers(std::uint32_t id, int count) {
  std::vector<std::string> out;
  out.reserve(std::size_t(std::max(count, 0)));
  for (int k = 0; k < count; ++k) out.push_back("+49" + std::to_string(id) + std::to_string(100 + k));
  return out;
}

// As the SMS server hands a job to the load distributor.
std::string hand_to_load_distributor(std::uint32_t id, const std::string& command) {
  const std::string datagram =
      load_distributor::job_datagram({id, load_distributor::any_modem, load_distributor::Priority::normal, command});
  const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return "socket failed";
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  std::snprintf(to.sun_path, sizeof to.sun_path, "%s", bench::ld_jobs_socket);
  const bool sent = ::sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                             sizeof to) == ssize_t(datagram.size());
  ::close(s);
  return sent ? "" : "the load distributor took no job";
}

// The job ids of the load distributor's results, each with its results in
// order.
std::map<std::uint32_t, std::vector<int>> results_by_job(const bench::Rig& rig) {
  std::map<std::uint32_t, std::vector<int>> out;
  for (const auto& l : rig.ld_lines()) {
    int index = 0, result = 0;
    unsigned long id = 0;
    if (std::sscanf(l.text.c_str(), "Msg_Modem:%d:%d:%lu", &index, &result, &id) == 3)
      out[std::uint32_t(id)].push_back(result);
  }
  return out;
}

std::size_t count_reports(const bench::Rig& rig, std::string_view prefix) {
  std::size_t n = 0;
  for (const auto& r : rig.sms_reports())
    if (r.bytes.rfind(prefix, 0) == 0) ++n;
  return n;
}

class Run {
 public:
  Run(const std::string& build_dir, const Options& o) : o_(o), rig_(build_dir, rig_options(o)) {}

  Figures go();

 private:
  static bench::RigOptions rig_options(const Options& o) {
    bench::RigOptions r;
    r.modems = o.daemons;
    r.time_scale = o.time_scale;
    r.load_distributor_args = {"--distribute"};
    r.restart_interval = 0ms;
    r.ready_timeout = ready_wait;
    return r;
  }
  // Waits for d while the supervisor starts again every daemon that ended.
  void supervise_for(std::chrono::milliseconds d) {
    const auto end = std::chrono::steady_clock::now() + d;
    do {
      f_.restarts += rig_.supervise_daemons();
      std::this_thread::sleep_for(supervise_step);
    } while (std::chrono::steady_clock::now() < end);
  }
  bool supervise_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      supervise_for(supervise_step * 5);
    }
  }
  void kill(int index) {
    rig_.kill_daemon(index);
    ++f_.kills;
    ++kills_of_[std::size_t(index)];
  }
  std::string start_daemons();
  std::string queued_round();
  void random_rounds();
  // The figures from what the modems, the load distributor and the SMS
  // server saw.
  void count();
  std::map<std::string, int> count_sends();
  void count_numbers(const std::map<std::string, int>& sends);
  void count_jobs();

  Options o_;
  bench::Rig rig_;
  std::mt19937 random_;
  std::vector<std::uint32_t> ids_;
  std::map<std::string, std::uint32_t> job_of_number_;
  std::array<int, bench::max_modems> kills_of_{};
  Figures f_;
};

std::string Run::start_daemons() {
  for (int i = 0; i < o_.daemons; ++i)
    if (auto e = rig_.start_daemon(i); !e.empty()) return "daemon " + std::to_string(i) + ": " + e;
  const bool free = bench::Rig::wait_until(
      [&] {
        for (int i = 0; i < o_.daemons; ++i)
          if (rig_.count_ld_lines("free:" + std::to_string(i) + "\n") == 0) return false;
        return true;
      },
      ready_wait);
  return free ? "" : "the daemons did not all say free";
}

// Each daemon is stopped, takes a job on its command port and is killed
// before it can read it.
std::string Run::queued_round() {
  for (int i = 0; i < o_.daemons; ++i) rig_.signal_daemon(i, SIGSTOP);
  const std::size_t handed = std::min<std::size_t>(std::size_t(o_.daemons), ids_.size());
  for (std::size_t k = 0; k < handed; ++k)
    if (auto e =
            hand_to_load_distributor(ids_[k], "api " + rig_.job_dir() + "/" + job_name(ids_[k], o_.numbers_per_job));
        !e.empty())
      return e;
  if (!bench::Rig::wait_until([&] { return count_reports(rig_, "LDtaken ") >= handed; }, ready_wait))
    return "the load distributor did not hand out the first jobs";
  for (int i = 0; i < o_.daemons; ++i) {
    kill(i);
    ++f_.kills_with_job_queued;
  }
  for (std::size_t k = handed; k < ids_.size(); ++k)
    if (auto e =
            hand_to_load_distributor(ids_[k], "api " + rig_.job_dir() + "/" + job_name(ids_[k], o_.numbers_per_job));
        !e.empty())
      return e;
  return "";
}

void Run::random_rounds() {
  std::uniform_int_distribution<int> gap(int(o_.gap_min.count()), int(std::max(o_.gap_min, o_.gap_max).count()));
  std::uniform_int_distribution<int> how_many(1, o_.daemons);
  for (int r = 0; r < o_.rounds; ++r) {
    supervise_for(std::chrono::milliseconds(gap(random_)));
    // Kills after the last job's end would show nothing.
    if (results_by_job(rig_).size() >= ids_.size()) break;
    ++f_.rounds;
    std::vector<int> victims(std::size_t(o_.daemons));
    std::iota(victims.begin(), victims.end(), 0);
    std::shuffle(victims.begin(), victims.end(), random_);
    victims.resize(std::size_t(how_many(random_)));
    for (int v : victims) {
      if (!rig_.daemon_running(v)) continue;
      kill(v);
    }
  }
}

// How often each number of the jobs went out, over all modems; also the
// sends beyond one per kill of each daemon.
std::map<std::string, int> Run::count_sends() {
  std::map<std::string, int> sends;
  for (int i = 0; i < o_.daemons; ++i) {
    std::map<std::string, int> here;
    modem_sim::Client sim(rig_.sim_control_path(i));
    if (const auto sent = sim.sent())
      for (const auto& s : *sent) {
        std::string number = s.number;
        std::erase(number, '"');
        if (s.outcome == "sent" && job_of_number_.count(number)) ++here[number];
      }
    int extra = 0;
    for (const auto& [number, c] : here) {
      sends[number] += c;
      extra += c - 1;
    }
    f_.extra_beyond_kills += std::max(0, extra - kills_of_[std::size_t(i)]);
  }
  return sends;
}

void Run::count_numbers(const std::map<std::string, int>& sends) {
  for (const auto& [number, job] : job_of_number_) {
    const int c = sends.count(number) ? sends.at(number) : 0;
    if (c == 0) ++f_.numbers_lost;
    if (c == 1) ++f_.numbers_sent;
    if (c == 2) ++f_.numbers_twice;
    if (c > 2) ++f_.numbers_more;
    if (c > 1) f_.extra_sends += c - 1;
  }
}

// The jobs' results at the load distributor and their API reports at the
// SMS server.
void Run::count_jobs() {
  const auto results = results_by_job(rig_);
  std::map<std::string, int> api;
  for (const auto& r : rig_.sms_reports())
    if (r.bytes.rfind("SMSGapi ", 0) == 0) ++api[r.bytes];
  for (std::uint32_t id : ids_) {
    const auto it = results.find(id);
    if (it == results.end()) {
      ++f_.jobs_lost;
    } else {
      ++f_.jobs_ended;
      if (it->second.front() != 1) ++f_.jobs_failed;
      if (it->second.size() > 1) ++f_.results_twice;
    }
    const auto a = api.find("SMSGapi " + std::to_string(id) + " 0");
    if (a == api.end())
      ++f_.api_reports_missing;
    else if (a->second > 1)
      ++f_.api_reports_twice;
  }
}

void Run::count() {
  count_numbers(count_sends());
  count_jobs();
  const std::string ld_stderr =
      bench::read_whole_file(std::string(bench::bench_dir) + "/load-distributor.stderr").value_or("");
  for (std::size_t at = 0; (at = ld_stderr.find("handed again", at)) != std::string::npos; ++at) ++f_.handed_again;
}

Figures Run::go() {
  const auto began = std::chrono::steady_clock::now();
  f_.seed = o_.seed != 0 ? o_.seed : std::uint32_t(std::random_device{}());
  random_.seed(f_.seed);
  if (auto e = rig_.start(); !e.empty()) {
    f_.error = e;
    return f_;
  }
  for (int k = 0; k < o_.jobs; ++k) {
    const std::uint32_t id = first_job_id + std::uint32_t(k);
    const auto numbers = job_numbers(id, o_.numbers_per_job);
    if (rig_.write_job(job_name(id, o_.numbers_per_job), 0, "kill round " + std::to_string(id), numbers).empty()) {
      f_.error = "cannot write job " + std::to_string(id);
      return f_;
    }
    ids_.push_back(id);
    for (const auto& n : numbers) job_of_number_[n] = id;
  }
  f_.jobs = o_.jobs;
  f_.numbers = o_.jobs * o_.numbers_per_job;
  if (auto e = start_daemons(); !e.empty()) {
    f_.error = e;
    return f_;
  }
  if (auto e = queued_round(); !e.empty()) {
    f_.error = e;
    return f_;
  }
  random_rounds();
  supervise_until([&] { return results_by_job(rig_).size() >= ids_.size(); }, o_.deadline);
  // The SMS server's records come from a process of their own.
  bench::Rig::wait_until([&] { return count_reports(rig_, "SMSGapi ") >= ids_.size(); }, reports_wait);
  count();
  f_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  rig_.stop_all();
  return f_;
}

}  // namespace

Figures run(const std::string& build_dir, const Options& options) { return Run(build_dir, options).go(); }

std::string figures_line(const Figures& f, const std::string& label) {
  char line[1024];
  std::snprintf(line, sizeof line,
                "%s: jobs %d, numbers %d, rounds %d, kills %d (%d with a job queued), restarts %d, "
                "handed again %d, sent once %d, twice %d, more %d, lost %d, extra sends %d (beyond one per kill %d), "
                "jobs ended %d, lost %d, failed %d, "
                "reported twice %d, API reports missing %d, twice %d, %.1f s",
                label.c_str(), f.jobs, f.numbers, f.rounds, f.kills, f.kills_with_job_queued, f.restarts,
                f.handed_again, f.numbers_sent, f.numbers_twice, f.numbers_more, f.numbers_lost, f.extra_sends,
                f.extra_beyond_kills, f.jobs_ended, f.jobs_lost, f.jobs_failed, f.results_twice, f.api_reports_missing,
                f.api_reports_twice, f.seconds);
  return line;
}

std::string figures_line(const Figures& f) {
  return figures_line(f, "kill rounds (seed " + std::to_string(f.seed) + ")");
}

}  // namespace kill_rounds
