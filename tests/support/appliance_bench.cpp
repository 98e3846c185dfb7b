#include "appliance_bench.h"

#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_rig.h"
#include "common-corvane/fd/fd.h"
#include "mdmrelay/appliance.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace testsupport {

// Comparing as string_view compares the characters, not the pointers, so changing only one of the
// two constants stops the build.
static_assert(std::string_view(bench::default_job_dir) == mdmrelay::default_job_dir,
              "the bench writes job files where the daemon takes them");

const char* const bench_default_job_dir = bench::default_job_dir;

namespace {

bench::RigOptions rig_options(const BenchOptions& o) {
  bench::RigOptions r;
  r.modems = o.modems;
  r.model = o.model;
  r.write_model_file = o.write_model_file;
  r.create_pid_file = o.create_pid_file;
  r.create_status_segment = o.create_status_segment;
  r.create_hint_segment = o.create_hint_segment;
  r.encoding_hint = o.encoding_hint;
  r.start_sms_listener = o.start_sms_listener;
  r.start_load_distributor = o.start_load_distributor;
  r.start_syslog_listener = o.start_syslog_listener;
  r.start_simulators = o.start_simulators;
  r.simulator_args = o.simulator_args;
  r.time_scale = o.time_scale;
  r.job_dir = o.job_dir;
  r.daemon_command = product_command("mdmrelay");
  return r;
}

SyslogEntry entry_of(const bench::SyslogRecord& r) {
  SyslogEntry e;
  e.time = r.time;
  e.facility = r.facility;
  e.priority = r.priority;
  e.ident = r.ident;
  e.pid = r.pid;
  e.text = r.text;
  e.raw = r.raw;
  return e;
}

}  // namespace

struct ApplianceBench::Impl {
  explicit Impl(const BenchOptions& o) : options(o), rig(std::string(GW_BENCH_DIR), rig_options(o)) {}
  BenchOptions options;
  bench::Rig rig;
  std::array<std::unique_ptr<modem_sim::Client>, bench_max_modems> clients;
};

ApplianceBench::ApplianceBench(BenchOptions options) : impl_(std::make_unique<Impl>(options)) {}

ApplianceBench::~ApplianceBench() = default;

std::string ApplianceBench::start() { return impl_->rig.start(); }

const BenchOptions& ApplianceBench::options() const { return impl_->options; }

std::string ApplianceBench::device(int index) { return bench::device_of(index); }

std::string ApplianceBench::identity(int index) { return bench::identity_of(index); }

int ApplianceBench::command_port(int index) { return bench::command_port(index); }

modem_sim::Client& ApplianceBench::sim(int index) {
  // An index outside 0 to 7 falls back to slot 0, so -1 and 8 both give the client of modem 0 and
  // the array access stays in range. The check is against bench_max_modems, not against the number
  // of modems in the options.
  const std::size_t i = std::size_t(index < 0 || index >= bench_max_modems ? 0 : index);
  auto& c = impl_->clients[i];
  // Created on first use and then kept, so later calls return the same client and the reference
  // stays good as long as the bench lives.
  if (!c) c = std::make_unique<modem_sim::Client>(sim_control_path(int(i)));
  return *c;
}

std::string ApplianceBench::sim_control_path(int index) const { return impl_->rig.sim_control_path(index); }

std::string ApplianceBench::sim_transcript_path(int index) const { return impl_->rig.sim_transcript_path(index); }

std::string ApplianceBench::sim_transcript(int index) const { return read_file(sim_transcript_path(index)); }

bool ApplianceBench::sim_running(int index) { return impl_->rig.sim_running(index); }

bool ApplianceBench::start_daemon(int index, const DaemonLaunch& launch) {
  bench::DaemonStart s;
  s.args = launch.args;
  s.device = launch.device;
  s.env = launch.env;
  s.time_scale = launch.time_scale;
  // The rig reports failure as a text and success as an empty string. The text goes to standard
  // error because the caller gets only a bool.
  const std::string err = impl_->rig.start_daemon(index, s);
  if (!err.empty()) std::fprintf(stderr, "start_daemon(%d): %s\n", index, err.c_str());
  return err.empty();
}

int ApplianceBench::stop_daemon(int index, std::chrono::milliseconds grace) {
  return impl_->rig.stop_daemon(index, grace);
}

void ApplianceBench::kill_daemon(int index) { impl_->rig.kill_daemon(index); }

bool ApplianceBench::restart_daemon(int index, std::chrono::milliseconds grace) {
  return impl_->rig.restart_daemon(index, grace);
}

bool ApplianceBench::signal_daemon(int index, int sig) const { return impl_->rig.signal_daemon(index, sig); }

bool ApplianceBench::daemon_running(int index) { return impl_->rig.daemon_running(index); }

int ApplianceBench::wait_daemon_exit(int index, std::chrono::milliseconds timeout) {
  return impl_->rig.wait_daemon_exit(index, timeout);
}

int ApplianceBench::daemon_exit_signal(int index) const { return impl_->rig.daemon_exit_signal(index); }

pid_t ApplianceBench::daemon_pid(int index) const { return impl_->rig.daemon_pid(index); }

std::string ApplianceBench::daemon_stderr(int index) const { return read_file(daemon_stderr_path(index)); }

std::string ApplianceBench::daemon_stderr_path(int index) const { return impl_->rig.daemon_stderr_path(index); }

DaemonUsage ApplianceBench::daemon_usage(int index) const {
  DaemonUsage u;
  // Without figures from the rig the result keeps its defaults, so all three values are 0.
  if (const auto p = impl_->rig.daemon_usage(index)) {
    u.user_seconds = p->user_seconds;
    u.system_seconds = p->system_seconds;
    u.peak_rss_kib = p->peak_rss_kib;
  }
  return u;
}

bool ApplianceBench::send_command(int index, std::string_view datagram) const {
  const std::string err = bench::send_command(index, datagram);
  if (!err.empty()) std::fprintf(stderr, "send_command(%d): %s\n", index, err.c_str());
  return err.empty();
}

std::string ApplianceBench::direct_message(std::uint32_t job_id, std::string_view number, int encoding,
                                           std::string_view text, std::optional<std::uint32_t> declared_length) {
  return bench::direct_message(job_id, number, encoding, text, declared_length);
}

std::string ApplianceBench::job_file_bytes(int encoding, std::string_view text, const std::vector<std::string>& numbers,
                                           std::optional<std::uint32_t> declared_length) {
  return bench::job_file_bytes(encoding, text, numbers, declared_length);
}

std::string ApplianceBench::write_job(const std::string& name, int encoding, std::string_view text,
                                      const std::vector<std::string>& numbers,
                                      std::optional<std::uint32_t> declared_length) {
  return impl_->rig.write_job(name, encoding, text, numbers, declared_length);
}

std::string ApplianceBench::job_dir() const { return impl_->rig.job_dir(); }

std::vector<SmsReport> ApplianceBench::sms_reports() const {
  std::vector<SmsReport> out;
  for (auto& r : impl_->rig.sms_reports()) out.push_back({r.time, std::move(r.bytes)});
  return out;
}

std::vector<LdLine> ApplianceBench::ld_lines() const {
  std::vector<LdLine> out;
  for (auto& r : impl_->rig.ld_lines()) out.push_back({r.time, std::move(r.text)});
  return out;
}

std::vector<std::string> ApplianceBench::ld_texts() const {
  std::vector<std::string> out;
  for (auto& r : impl_->rig.ld_lines()) out.push_back(std::move(r.text));
  return out;
}

std::vector<SyslogEntry> ApplianceBench::syslog_entries() const {
  impl_->rig.sync_syslog();
  std::vector<SyslogEntry> out;
  for (const auto& r : impl_->rig.syslog_records()) out.push_back(entry_of(r));
  return out;
}

// Both filters must pass. An empty ident or a negative priority switches its filter off; priority
// 0 is LOG_EMERG and does filter, which is why the test is >= 0. For example, ident "" with
// priority 3 keeps the LOG_ERR entries of every identity.
std::vector<SyslogEntry> ApplianceBench::syslog_entries(std::string_view ident, int priority) const {
  impl_->rig.sync_syslog();
  std::vector<SyslogEntry> out;
  for (const auto& r : impl_->rig.syslog_records()) {
    if (!ident.empty() && r.ident != ident) continue;
    if (priority >= 0 && r.priority != priority) continue;
    out.push_back(entry_of(r));
  }
  return out;
}

std::vector<std::string> ApplianceBench::syslog_texts(std::string_view ident, int priority) const {
  std::vector<std::string> out;
  for (auto& e : syslog_entries(ident, priority)) out.push_back(std::move(e.text));
  return out;
}

void ApplianceBench::clear_records() { impl_->rig.clear_records(); }

bool ApplianceBench::ld_go_away() { return impl_->rig.ld_go_away(); }

bool ApplianceBench::ld_come_back() { return impl_->rig.ld_come_back(); }

std::vector<PidRecord> ApplianceBench::pid_records() const {
  std::vector<PidRecord> out;
  const auto bytes = bench::read_whole_file(bench::pid_file);
  if (!bytes) return out;
  for (auto& r : bench::parse_pid_records(*bytes))
    out.push_back({std::move(r.device), r.pid, r.tail_zero, std::move(r.raw)});
  return out;
}

std::string ApplianceBench::status_bytes() const { return bench::read_status_segment().value_or(""); }

std::optional<int> ApplianceBench::encoding_hint() const { return bench::read_encoding_hint(); }

// An empty error text from the write means success.
bool ApplianceBench::set_encoding_hint(int value) { return bench::write_encoding_hint(value).empty(); }

void ApplianceBench::write_initstrings(int index, const std::string& content) {
  bench::write_config_file("mdm" + std::to_string(index) + "_initstrings", content);
}

void ApplianceBench::write_international_dialing(const std::string& content) {
  bench::write_config_file("international_dialing", content);
}

void ApplianceBench::write_mung_conf(const std::string& content) { bench::write_config_file("mung.conf", content); }

void ApplianceBench::write_http_server_conf(const std::string& content) {
  bench::write_config_file("http_server_conf", content);
}

std::string ApplianceBench::stats_file(int index) const {
  return read_file("/var/run/sms_stats_modem" + std::to_string(index));
}

bool ApplianceBench::wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout,
                                std::chrono::milliseconds poll) {
  return bench::Rig::wait_until(pred, timeout, poll);
}

// Counts the matching lines recorded so far, not just new ones. Waiting again for a text that was
// already seen returns at once, so a test that expects a second "free:1\n" passes count 2 or calls
// clear_records() first.
bool ApplianceBench::wait_for_ld_line(std::string_view text, std::size_t count,
                                      std::chrono::milliseconds timeout) const {
  return wait_until([&] { return impl_->rig.count_ld_lines(text) >= count; }, timeout);
}

bool ApplianceBench::wait_for_file_gone(const std::string& path, std::chrono::milliseconds timeout) {
  return wait_until([&] { return !testsupport::file_exists(path); }, timeout);
}

bool ApplianceBench::wait_for_sms_reports(std::size_t count, std::chrono::milliseconds timeout) const {
  return wait_until([&] { return impl_->rig.sms_reports().size() >= count; }, timeout);
}

// Does without sync_syslog() because a late entry is picked up by a later poll. Entries recorded
// before the call match too, and an empty part matches any text.
bool ApplianceBench::wait_for_syslog(std::string_view ident, std::string_view part,
                                     std::chrono::milliseconds timeout) const {
  return wait_until(
      [&] {
        for (const auto& r : impl_->rig.syslog_records())
          if ((ident.empty() || r.ident == ident) && r.text.find(part) != std::string::npos) return true;
        return false;
      },
      timeout);
}

std::string ApplianceBench::diagnostics() const { return impl_->rig.diagnostics(); }

std::string ApplianceBench::fill_file_system(const std::string& filler) {
  const corvane::Fd fd(::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd.valid()) return "open " + filler + ": " + std::strerror(errno);
  static const std::string chunk(std::size_t{64} * 1024, 'f');
  // Large pieces first, then single bytes, until the last page is used.
  for (std::size_t size = chunk.size(); size > 0; size /= 2) {
    for (;;) {
      const ssize_t n = ::write(fd.get(), chunk.data(), size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
    }
  }
  const int why = errno;
  if (why != ENOSPC) return "filling " + filler + " ended without ENOSPC: " + std::strerror(why);
  return "";
}

void ApplianceBench::free_filler(const std::string& filler) { ::unlink(filler.c_str()); }

namespace {
constexpr const char* run_dir = "/var/run";
}

void ApplianceBenchTest::SetUp() {
  BoxTest::SetUp();
  // A skip or fatal failure in BoxTest::SetUp() returns only from that function. Without this
  // check the mount and the bench would go ahead without a prepared box.
  if (IsSkipped() || HasFatalFailure()) return;
  const BenchOptions options = bench_options();
  if (options.run_fs_kib > 0) {
    // For example, run_fs_kib 256 gives "size=256k,mode=0755".
    const std::string data = "size=" + std::to_string(options.run_fs_kib) + "k,mode=0755";
    // Mounted before the bench starts, since a later mount would hide the files and sockets
    // already made in /var/run. If it fails, the assertion leaves SetUp with run_mounted_ still
    // false, so TearDown does not unmount.
    ASSERT_EQ(::mount("bench-run", run_dir, "tmpfs", MS_NOSUID, data.c_str()), 0)
        << "a tmpfs on /var/run: " << std::strerror(errno);
    run_mounted_ = true;
  }
  // Stored before start() so that diagnostics() can be read, and TearDown can clean up, when
  // starting fails.
  bench_ = std::make_unique<ApplianceBench>(options);
  const std::string err = bench_->start();
  ASSERT_EQ(err, "") << "starting the appliance bench\n" << bench_->diagnostics();
}

// GoogleTest calls this even when SetUp failed or skipped, so bench_ may be null here. The
// diagnostics come first because they need the live rig.
void ApplianceBenchTest::TearDown() {
  if (bench_ && HasFailure())
    std::fprintf(stderr, "===== appliance bench diagnostics =====\n%s", bench_->diagnostics().c_str());
  bench_.reset();
  // MNT_DETACH takes the mount out of the tree even if something still has a file open there.
  if (run_mounted_) {
    ::umount2(run_dir, MNT_DETACH);
    std::error_code ec;
    std::filesystem::create_directories(run_dir, ec);
    run_mounted_ = false;
  }
}

}  // namespace testsupport
