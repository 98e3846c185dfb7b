#include "bench/benchmarks/peer-benchmark/peers.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_records.h"
#include "mdmrelay/timing.h"

namespace peerbench {
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr const char* batch_text = "Benchmark message from the appliance";
constexpr const char* number_prefix = "+44712";
constexpr unsigned long first_number = 3456001;  // +447123456001, +447123456002, ...

double table_seconds(mdmrelay::Delay d) {
  for (const auto& e : mdmrelay::delay_table)
    if (e.delay == d) return e.seconds;
  return 0;
}

// gammu-smsd with the files service: its settings file and folders under
// one directory of the box.
class Gammu final : public PeerDaemon {
 public:
  explicit Gammu(std::string program) : program_(std::move(program)) {}

  // Its AT+CFUN=1 is a restart on this modem, which gammu-smsd does not
  // expect: it takes the "+WIND:" lines for replies and stops on a
  // time-out, it asks AT+CPIN? at once, and it does not set the character
  // set again: it chooses "HEX" where offered, and after the restart back
  // in another set its hex digits would arrive as the text. So: no
  // indications, the SIM ready at once after a restart, and "HEX" from
  // power-on.
  std::vector<std::string> simulator_args() const override {
    return {"--wind-mask", "0", "--ready-delay", "0", "--charset", "HEX"};
  }

  std::string start(bench::Rig&) override {
    std::error_code ec;
    for (const char* d : {"inbox", "outbox", "sent", "error", "staging"}) fs::create_directories(dir_ + "/" + d, ec);
    if (ec) return "gammu-smsd folders: " + ec.message();
    const std::string settings =
        "[gammu]\n"
        "device = " +
        bench::device_of(0) +
        "\n"
        "connection = at\n"
        "features = USE_SMSTEXTMODE\n"
        "logformat = nothing\n"
        "\n"
        "[smsd]\n"
        "service = files\n"
        "logfile = " +
        dir_ +
        "/smsd.log\n"
        "debuglevel = 0\n"
        "inboxpath = " +
        dir_ +
        "/inbox/\n"
        "outboxpath = " +
        dir_ +
        "/outbox/\n"
        "sentsmspath = " +
        dir_ +
        "/sent/\n"
        "errorsmspath = " +
        dir_ + "/error/\n";
    if (std::string err = bench::write_file_atomically(dir_ + "/smsdrc", settings); !err.empty()) return err;
    bench::Launch l;
    l.argv = {program_, "--config", dir_ + "/smsdrc"};
    l.stdout_path = dir_ + "/smsd.stdout";
    l.stderr_path = dir_ + "/smsd.stderr";
    return process_.start(l);
  }

  // Its start-up ends with a look at the network; then it waits for the
  // outbox.
  std::string start_up_done_pattern() const override { return "AT+COPS?"; }
  std::chrono::milliseconds start_up_settle() const override { return 3s; }
  std::chrono::milliseconds start_up_timeout() const override { return 60s; }
  pid_t pid() const override { return process_.pid(); }
  bool running() override { return process_.running(); }

  // One outbox file per message, "OUT<number>.txt" holding the text, each
  // written beside the outbox and renamed into it whole.
  std::string hand_over(bench::Rig&, const Batch& batch) override {
    for (const std::string& number : batch.numbers) {
      const std::string name = "OUT" + number + ".txt";
      const std::string staged = dir_ + "/staging/" + name;
      if (std::string err = bench::write_file_atomically(staged, batch.text); !err.empty()) return err;
      if (::rename(staged.c_str(), (dir_ + "/outbox/" + name).c_str()) != 0) return "rename into the outbox failed";
    }
    return "";
  }

  bool reported_done(bench::Rig&, std::size_t count) override {
    std::error_code ec;
    std::size_t sent = 0;
    for (auto it = fs::directory_iterator(dir_ + "/sent", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      ++sent;
    return sent >= count;
  }

  void stop(bench::Rig&) override { process_.stop(5s); }

  std::vector<std::string> log_files() const override {
    return {dir_ + "/smsdrc", dir_ + "/smsd.log", dir_ + "/smsd.stdout", dir_ + "/smsd.stderr"};
  }

 private:
  std::string program_;
  std::string dir_ = std::string(bench::bench_dir) + "/gammu";
  bench::Process process_;
};

// mdmrelay on modem 0 at the real timings, in the exchange mode of its
// settings file; the batch is one job.
class Mdmrelay final : public PeerDaemon {
 public:
  explicit Mdmrelay(std::string exchange) : exchange_(std::move(exchange)) {}

  // The SIM turns ready just after the daemon has read the reply to ATE0
  // (the reset command's settle, the driver reset's settle and the init
  // reply's), as with a real modem; see docs/daemon-bench.md.
  std::vector<std::string> simulator_args() const override {
    const double seconds = table_seconds(mdmrelay::Delay::reply_settle) + table_seconds(mdmrelay::Delay::reset_settle) +
                           table_seconds(mdmrelay::Delay::init_reply) + 0.5;
    return {"--ready-delay", std::to_string(long(seconds * 1000))};
  }

  std::string start(bench::Rig& rig) override {
    if (std::string err = bench::write_config_file("mdmrelay.conf", "exchange=" + exchange_ + "\n"); !err.empty())
      return err;
    rig_ = &rig;
    if (std::string err = rig.start_daemon(0); !err.empty()) return err;
    pid_ = rig.daemon_pid(0);
    return "";
  }

  // The signal-strength query is the last command of its start-up.
  std::string start_up_done_pattern() const override { return "AT+CSQ"; }
  std::chrono::milliseconds start_up_settle() const override { return 3s; }
  std::chrono::milliseconds start_up_timeout() const override { return 180s; }
  pid_t pid() const override { return pid_; }
  bool running() override { return rig_ != nullptr && rig_->daemon_running(0); }

  std::string hand_over(bench::Rig& rig, const Batch& batch) override {
    const std::string path = rig.write_job("peer-batch", 0, batch.text, batch.numbers);
    if (path.empty()) return "cannot write the job file";
    handed_over_ = bench::monotonic_seconds();
    return bench::send_command(0, path);
  }

  // The job's end report to the load distributor.
  bool reported_done(bench::Rig& rig, std::size_t) override {
    for (const auto& l : rig.ld_lines())
      if (l.time >= handed_over_ && l.text.rfind("Msg_Modem:0:", 0) == 0) return true;
    return false;
  }

  void stop(bench::Rig& rig) override { rig.stop_daemon(0, 10s); }

  std::vector<std::string> log_files() const override {
    return {std::string(bench::bench_dir) + "/mdmrelay-0.stderr", std::string(bench::syslog_file),
            std::string(bench::ld_lines_file)};
  }

 private:
  std::string exchange_;
  bench::Rig* rig_ = nullptr;
  pid_t pid_ = -1;
  double handed_over_ = 0;
};

}  // namespace

std::string_view peer_word(Peer p) {
  switch (p) {
    case Peer::gammu:
      return "gammu";
    case Peer::mdmrelay_timed:
      return "timed";
    case Peer::mdmrelay_complete:
      return "complete";
  }
  return "";
}

std::string_view peer_title(Peer p) {
  switch (p) {
    case Peer::gammu:
      return "gammu-smsd (files)";
    case Peer::mdmrelay_timed:
      return "mdmrelay timed";
    case Peer::mdmrelay_complete:
      return "mdmrelay complete";
  }
  return "";
}

std::optional<Peer> peer_from_word(std::string_view word) {
  for (Peer p : {Peer::gammu, Peer::mdmrelay_timed, Peer::mdmrelay_complete})
    if (peer_word(p) == word) return p;
  return std::nullopt;
}

std::string find_gammu_smsd() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  while (at <= dirs.size()) {
    const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
    std::string candidate = dirs.substr(at, colon - at) + "/gammu-smsd";
    if (colon > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = colon + 1;
  }
  return "";
}

Batch make_batch(std::size_t count) {
  Batch b;
  b.text = batch_text;
  for (std::size_t i = 0; i < count; ++i) b.numbers.push_back(number_prefix + std::to_string(first_number + i));
  return b;
}

std::unique_ptr<PeerDaemon> make_peer(Peer p, const std::string& gammu_smsd) {
  switch (p) {
    case Peer::gammu:
      return std::make_unique<Gammu>(gammu_smsd);
    case Peer::mdmrelay_timed:
      return std::make_unique<Mdmrelay>("timed");
    case Peer::mdmrelay_complete:
      return std::make_unique<Mdmrelay>("complete");
  }
  return nullptr;
}

}  // namespace peerbench
